#include "app/damage/writer.h"

#include <algorithm>

#include "shared/text.h"

namespace rvane::damage {

namespace {

// What each refusal kind means, as the summary of a run says it.
std::string_view explanationOf(manifest::FailureKind kind) {
  using manifest::FailureKind;
  switch (kind) {
    case FailureKind::kUnimplemented:
      return "this build has no implementation of them yet";
    case FailureKind::kRunLacksCapability:
      return "this run lacks something they need, and the manifest says what for each one";
    case FailureKind::kFieldTypeNotCovered:
      return "the dataset has no column of the kind they apply to";
    case FailureKind::kSchemeNotCovered:
      return "no column follows a numbering scheme they apply to";
    case FailureKind::kDeclinedByMutator:
      return "the values in those rows did not suit them";
    case FailureKind::kUndescribed:
      return "nothing in the catalog describes them, which is a fault in this tool";
  }
  return {};  // not reached: every kind is explained above
}

}  // namespace

fault::Status Tee::Add(const manifest::Defect& defect) {
  for (manifest::Sink* e : to_)
    if (fault::Status added = e->Add(defect); !added.ok()) return added;
  return fault::Ok();
}

// The cells of the damaged copy, found by column name in the sorted places.
class DamagingWriter::cells final : public Cells {
 public:
  cells(const DamagingWriter& w) : w_(w) {}
  bool Find(std::string_view column, damage::Cell& cell) const override {
    const auto at = std::lower_bound(w_.places_.begin(), w_.places_.end(), column,
                                     [](const place& p, std::string_view name) { return p.name < name; });
    const bool found = at != w_.places_.end() && at->name == column;
    const Column* described = found ? at->column : w_.columns_.Find(column);
    cell.Column = described != nullptr ? described : &damage::Undescribed();
    if (!found || at->index >= w_.copy_.Values.size()) return false;
    cell.Value = w_.copy_.Values[at->index];
    cell.At = {w_.table_.Entity, w_.row_ - 1, at->name, "corrupt"};
    return true;
  }

 private:
  const DamagingWriter& w_;
};

DamagingWriter::DamagingWriter(dataset::Sink& next, const Engine& engine, Selector& selector,
                               manifest::Sink& entries, const recipe::SchemaView& view)
    : next_(next), engine_(engine), selector_(selector), entries_(entries), view_(view) {}

fault::Status DamagingWriter::Begin(const dataset::Table& table) {
  table_ = table;
  row_ = 0;
  ordersOf_ = -1;
  columns_ = Columns(view_, table.Entity);
  places_.clear();
  places_.reserve(table.Columns.size());
  for (std::size_t i = 0; i < table.Columns.size(); ++i) places_.push_back({table.Columns[i], i, nullptr});
  // Sorted by name, places in order among equal names, so that a repeated name keeps its last
  // place; a file of thousands of columns is indexed without comparing every pair.
  std::stable_sort(places_.begin(), places_.end(), [](const place& a, const place& b) { return a.name < b.name; });
  // Walked from the end, unique keeps the last of each name and packs the kept ones at the back.
  const auto kept = std::unique(places_.rbegin(), places_.rend(),
                                [](const place& a, const place& b) { return a.name == b.name; });
  places_.erase(places_.begin(), kept.base());
  for (place& p : places_) p.column = columns_.Find(p.name);
  return next_.Begin(table);
}

fault::Status DamagingWriter::Write(const dataset::Record& record) {
  const std::int64_t r = row_++;
  if (ordersOf_ != r) selector_.Orders(table_.Entity, r, table_.Rows, orders_);
  if (orders_.empty()) return next_.Write(record);

  copy_ = record;
  copy_.Line = {};  // its values are about to change
  damage_.Clear();
  const cells found(*this);
  bool mutated = false;
  for (const Order& order : orders_) {
    damage::Applied a = engine_.ApplyInRow(order, found, damage_);
    if (fault::Status added = entries_.Add(a.Entry); !added.ok()) return added;
    ++requested_;
    if (a.Entry.Applied) {
      ++applied_;
      mutated = true;
      // A catalog identifier begins with its layer: "L3.checksum.off_by_one".
      const std::string_view id = order.Mutator;
      const std::string_view layer = id.substr(0, id.find('.'));
      if (std::find(appliedLayers_.begin(), appliedLayers_.end(), layer) == appliedLayers_.end()) {
        appliedLayers_.emplace_back(layer);
      }
    } else {
      // The engine gives every entry it does not apply a kind.
      if (a.Entry.FailureKind) ++refusals_[static_cast<std::size_t>(*a.Entry.FailureKind)];
    }
    if (!a.Write) continue;
    const auto at = std::lower_bound(places_.begin(), places_.end(), a.Change.Field,
                                     [](const place& p, std::string_view name) { return p.name < name; });
    copy_.Values[at->index] = std::move(a.Change.Value);
    // A value generation left out is written now: the damaged value must reach the file.
    if (at->index < copy_.Absent.size()) copy_.Absent[at->index] = false;
    // And in this tool's quoting, whatever the source's quotation marks were, where an empty
    // value alone on its line is written "": damage never makes a line with nothing on it, which
    // a loader may pass over, and only a source's own empty lines stay empty in its copy.
    if (copy_.Values.size() == 1 && copy_.Values.front().empty()) {
      copy_.QuotedEmpty.assign(1, true);
    } else if (at->index < copy_.QuotedEmpty.size()) {
      copy_.QuotedEmpty[at->index] = false;
    }
  }
  if (mutated) ++rowsMutated_;
  return next_.Write(copy_);
}

bool DamagingWriter::NextIsCopied() {
  // Past the table's rows no record comes, and the selector counts what it orders, so it is
  // not asked about a row that does not exist.
  if (row_ >= table_.Rows) return false;
  selector_.Orders(table_.Entity, row_, table_.Rows, orders_);
  ordersOf_ = row_;
  return orders_.empty();
}

std::int64_t DamagingWriter::CopiedAhead() { return selector_.Unchosen(table_.Entity, row_, table_.Rows); }

fault::Status DamagingWriter::WriteCopied(std::string_view lines, std::int64_t records) {
  row_ += records;
  return next_.WriteCopied(lines, records);
}

fault::Status DamagingWriter::End(const dataset::Table& table) { return next_.End(table); }

fault::Status DamagingWriter::Finish() { return next_.Finish(); }

std::vector<std::string> DamagingWriter::ByKind() const {
  std::vector<std::string> out;
  for (std::size_t kind = 0; kind < refusals_.size(); ++kind) {
    if (refusals_[kind] == 0) continue;
    std::string line = "  ";
    shared::AppendDecimal(line, refusals_[kind]);
    line += " because ";
    line += explanationOf(static_cast<manifest::FailureKind>(kind));
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace rvane::damage
