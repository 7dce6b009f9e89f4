/*
 * Keeps, for each entity that is some other entity's first parent, the text its child rows use to
 * point at its rows. The constructor fixes the set of parents, recording ties a table to one of
 * them, record adds a key text or only a count, and a reference reads the result back by row
 * number. Key texts lie end to end in one string beside a list of end offsets, and the set that
 * finds duplicates orders row numbers by reading both. Rows have to be recorded before a reference
 * to them gives any text.
 */
#include "adapter/format/parents.h"

#include <charconv>

#include "domain/provider/show.h"

namespace rvane::format {

const fault::Sentinel kErrKeyCollision("two parent rows have the same key text");

void Identify(std::string& out, const std::vector<std::size_t>& at,
              const std::vector<std::string>& values) {
  const std::size_t start = out.size();
  for (const std::size_t column : at) {
    // npos is above every possible size, so this one test skips a key field without a column as
    // well as a record too short to reach it.
    if (column >= values.size()) continue;
    // The comparison is with start because out may already hold the caller's text, which must not
    // bring a dash.
    if (out.size() != start) out += '-';
    out += values[column];
  }
}

std::vector<std::size_t> KeyColumns(const recipe::Entity& entity,
                                    const dataset::Table& planned) {
  std::vector<std::size_t> at;
  at.reserve(entity.PrimaryKey.size());
  for (const std::string& field : entity.PrimaryKey) {
    std::size_t column = std::string::npos;
    for (std::size_t i = 0; i < planned.Columns.size(); ++i) {
      if (planned.Columns[i] == field) {
        column = i;
        break;
      }
    }
    at.push_back(column);
  }
  return at;
}

std::string_view Keys::rows::text(std::size_t row) const {
  // Keys C1 and C2 are held as C1C2 with ends 2 and 4, so row 1 begins at 2 and is 4 - 2 = 2 long.
  const std::size_t begin = row == 0 ? 0 : ends_[row - 1];
  return std::string_view(texts_).substr(begin, ends_[row] - begin);
}

Keys::Keys(const recipe::Recipe& rec) {
  for (const recipe::Entity& entity : rec.Entities) {
    // A parent shared by several children keeps its first entry.
    if (!entity.Parents.empty()) parents_.try_emplace(entity.Parents.front().Entity);
  }
}

Keys::recorder Keys::recording(const recipe::Entity& entity, const dataset::Table& planned) {
  recorder table;
  const auto it = parents_.find(std::string_view(planned.Entity));
  if (it == parents_.end()) return table;
  table.into = &it->second;
  table.entity = entity.Name;
  table.at = KeyColumns(entity, planned);
  // Set before the first row is recorded, since record and reference::of both choose their path by
  // it.
  it->second.keyed_ = !entity.PrimaryKey.empty();
  return table;
}

Keys::reference Keys::referencing(std::string_view parent) const {
  const auto it = parents_.find(parent);
  return reference(it == parents_.end() ? nullptr : &it->second);
}

fault::Status Keys::record(recorder& table, const std::vector<std::string>& values) {
  rows* into = table.into;
  if (into == nullptr) return fault::Ok();
  if (into->keyed_) {
    scratch_.clear();
    Identify(scratch_, table.at, values);
    // The search comes before anything is stored, so a refused row leaves texts, ends and count as
    // they were.
    if (into->seen_.find(std::string_view(scratch_)) != into->seen_.end()) {
      return fault::Error::New(fault::Kind::kRuntime,
                               "entities." + table.entity + ": two rows have the key " +
                                   provider::Quote(scratch_) +
                                   " once its parts are joined by \"-\", so a row that "
                                   "belongs to one of them could not say which")
          .DoInstead("keep \"-\" out of the values of the key fields, or key the entity on "
                     "one field")
          .Marked(kErrKeyCollision);
    }
    into->texts_ += scratch_;
    into->ends_.push_back(into->texts_.size());
    // The set compares row numbers through texts_ and ends_, so both must hold the new row before
    // it goes in.
    into->seen_.insert(into->ends_.size() - 1);
  }
  ++into->counted_;
  return fault::Ok();
}

fault::Status Keys::record(const recipe::Entity& entity, const dataset::Table& planned,
                           const std::vector<std::string>& values) {
  recorder table = recording(entity, planned);
  return record(table, values);
}

std::string_view Keys::reference::of(std::int64_t row) {
  if (of_ == nullptr || row < 0 || row >= of_->counted()) return {};
  if (of_->keyed()) return of_->text(static_cast<std::size_t>(row));
  const auto [end, code] = std::to_chars(digits_, digits_ + sizeof digits_, row);
  (void)code;  // 24 places hold every 64-bit number
  return std::string_view(digits_, static_cast<std::size_t>(end - digits_));
}

std::string Keys::of(std::string_view entity, std::int64_t row) const {
  reference ref = referencing(entity);
  return std::string(ref.of(row));
}

}  // namespace rvane::format
