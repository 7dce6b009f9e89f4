#include "app/damage/selector.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <system_error>
#include <utility>

#include "domain/catalog/vocabulary.h"
#include "domain/provider/show.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::damage {

namespace {

constexpr std::string_view kRows = "policy.rows";
constexpr std::string_view kLayers = "policy.layers";
constexpr std::string_view kExcluded = "policy.exclude_fields";

struct share {
  double percent = kDefaultShare;
  bool all = false;
};

// Whether a decimal number the reader found out of range is too small for it rather than too
// large: its first significant digit, moved by the exponent, stands below the units place.
bool belowRange(std::string_view number) {
  if (!number.empty() && number.front() == '-') number.remove_prefix(1);
  const std::size_t e = number.find_first_of("eE");
  const std::string_view digits = number.substr(0, e);
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view written = number.substr(e + 1);
    const bool negative = !written.empty() && written.front() == '-';
    if (!written.empty() && (written.front() == '-' || written.front() == '+')) written.remove_prefix(1);
    // A wider exponent than this is past either end of the range whatever the digits are.
    for (const char c : written) exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  const std::size_t point = std::min(digits.find('.'), digits.size());
  const std::size_t first = digits.find_first_of("123456789");
  if (first == std::string_view::npos) return true;
  const auto place = first < point ? static_cast<std::int64_t>(point - first) - 1
                                   : -static_cast<std::int64_t>(first - point);
  return place + exponent < 0;
}

// Why a rows share as written cannot be used.
enum class shareFault : std::uint8_t {
  kNone,
  kNoPercentSign,  // no percent sign at its end
  kUnreadable,     // no number before the percent sign
  kUncountable,    // infinity or not a number before it, which no rows can be counted with
  kOutOfRange,     // a number followed by a percent sign, below 0% or above 100%
};

// The rows share as written, or why it cannot be used.
std::pair<share, shareFault> readShare(std::string_view written) {
  const std::string_view text = shared::Trimmed(written);
  if (text.empty()) return {share{}, shareFault::kNone};
  if (text.back() != '%') return {share{}, shareFault::kNoPercentSign};
  std::string_view number = text.substr(0, text.size() - 1);
  // A leading plus is a sign like any other; the standard reader takes only the minus.
  const bool plus = !number.empty() && number.front() == '+';
  if (plus) number.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A share too small for the number type is as good as none.
  if (ec == std::errc::result_out_of_range && end == number.data() + number.size() && belowRange(number)) {
    value = 0;
    ec = std::errc();
  }
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() ||
      (plus && (number.front() == '-' || number.front() == '+'))) {
    return {share{}, shareFault::kUnreadable};
  }
  if (std::isinf(value) || std::isnan(value)) return {share{}, shareFault::kUncountable};
  if (value < 0 || value > 100) return {share{}, shareFault::kOutOfRange};
  return {share{value, value >= 100}, shareFault::kNone};
}

// The rows share as written, or the refusal of it under the name it was written under.
fault::Result<share> shareOf(std::string_view written, std::string_view name) {
  const auto [read, why] = readShare(written);
  if (why == shareFault::kNone) return read;
  const std::string said = std::string(name) + " says " + provider::Quote(written);
  const std::string_view text = shared::Trimmed(written);
  const std::string allowed = "a percentage from 0% to 100%, such as 5%";
  const std::string plain = "write a plain number between 0 and 100 followed by a percent sign";
  auto refusal = [&](std::string what, std::string instead) {
    return fault::Error::Refusal(fault::Kind::kConfig, std::move(what), "", allowed, std::move(instead));
  };
  switch (why) {
    case shareFault::kNone:
      break;
    case shareFault::kNoPercentSign:
      // A number alone that would be a usable share with its percent sign most likely lost it,
      // though it could as well be a count of rows: say which share it could mean.
      if (readShare(std::string(text) + "%").second == shareFault::kNone) {
        return refusal(said + ", which has no percent sign and could mean " + std::string(text) +
                           "%, or a count of rows, which this build does not read yet",
                       "write " + std::string(text) + "% if that is the share meant");
      }
      return refusal(said + ", and this build reads a percentage such as 5%. Particular row numbers are not read yet",
                     "write a percentage, or leave " + std::string(name) + " out for the default of " + DefaultShare());
    case shareFault::kUnreadable:
      return refusal(said + ", which is not a number followed by a percent sign", plain);
    case shareFault::kUncountable:
      return refusal(said + ", which is not a number this build can count rows with", plain);
    case shareFault::kOutOfRange:
      // The advice is the end of the range nearest what was asked.
      return refusal(said + ", and a share of rows runs from 0% to 100%",
                     text.starts_with('-') ? "write a share from 0% up, such as 5%" : "write 100% to damage every row");
  }
  return read;  // not reached: every fault is answered above
}

std::int64_t perRowOf(recipe::PerRow perRow) {
  switch (perRow) {
    case recipe::PerRow::kExactlyOne:
      return 1;
    case recipe::PerRow::kAny:
      return kPerRowManyCount;
  }
  return 1;  // not reached: every enumerator is answered above
}

bool spans(const catalog::Entry& entry) { return catalog::ReachOf(entry.Layer) == catalog::Reach::kRows; }

bool aimsAtAField(const catalog::Entry& entry) {
  const auto& types = entry.AppliesTo.FieldTypes;
  return !types.empty() && std::none_of(types.begin(), types.end(), [](const catalog::Covered& covered) {
           return covered.Is == catalog::Cover::kNone;
         });
}

bool named(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether an exclusion list names the field. Names are compared trimmed of white space: the
// command line trims what it is given, a header may keep blanks around a name, and no two
// names of one table are alike once trimmed.
bool excludes(const std::vector<std::string>& excluded, std::string_view field) {
  const std::string_view name = shared::Trimmed(field);
  return std::any_of(excluded.begin(), excluded.end(),
                     [&](const std::string& e) { return shared::Trimmed(e) == name; });
}

std::int64_t drawStart(const seed::Draws& draws, std::size_t walk) {
  if (walk == 0) return 0;
  return draws.IntN({"", 0, "", "corrupt:walk"}, static_cast<std::int64_t>(walk));
}

seed::Share shareFor(const seed::Draws& draws, std::string_view entity, double percent) {
  return draws.Share({entity, 0, "", "corrupt:block"}, percent);
}

}  // namespace

std::vector<const catalog::Entry*> Walk(const std::vector<std::string>& layers, const catalog::Catalog& catalog) {
  struct keyed {
    const catalog::Entry* entry;
    std::int64_t over, under;
    std::size_t layer;
  };
  std::vector<keyed> all;
  const auto n = static_cast<std::int64_t>(layers.size());
  for (std::size_t l = 0; l < layers.size(); ++l) {
    const auto entries = catalog.InLayer(layers[l]);
    const auto m = static_cast<std::int64_t>(entries.size());
    for (std::int64_t j = 0; j < m; ++j) {
      all.push_back({&entries[static_cast<std::size_t>(j)], (n + 1) * j + static_cast<std::int64_t>(l) + 1,
                     (n + 1) * m, l});
    }
  }
  // over/under compared as fractions without dividing; the products stay far below 2^63 with
  // at most a few dozen layers and entries.
  std::stable_sort(all.begin(), all.end(), [](const keyed& a, const keyed& b) {
    const std::int64_t left = a.over * b.under, right = a.under * b.over;
    if (left != right) return left < right;
    return a.layer < b.layer;
  });
  std::vector<const catalog::Entry*> out;
  out.reserve(all.size());
  for (const keyed& k : all) out.push_back(k.entry);
  return out;
}

namespace {

// The layers policy.layers names twice, or that hold no damage in the catalog.
void layerProblems(const recipe::Policy& policy, const catalog::Catalog& catalog, std::vector<recipe::Problem>& out) {
  std::vector<std::string> described;  // the layers that hold damage, in byte order
  for (const catalog::Entry& entry : catalog.Entries())
    if (!named(described, entry.Layer)) described.push_back(entry.Layer);
  std::sort(described.begin(), described.end());
  std::vector<std::string> seen, repeated;
  for (const std::string& layer : policy.Layers) {
    if (named(seen, layer)) {
      if (!named(repeated, layer)) {
        repeated.push_back(layer);
        out.push_back({std::string(kLayers),
                       "policy.layers names " + provider::Quote(layer) +
                           " more than once, and each layer is walked once, so a repeat would order the "
                           "same damage twice on one row",
                       {}, "name each layer once", 0});
      }
      continue;
    }
    seen.push_back(layer);
    if (catalog.InLayer(layer).empty()) {
      out.push_back({std::string(kLayers),
                     "policy.layers names " + provider::Quote(layer) +
                         ", and this build describes no damage in that layer, so the policy would order "
                         "nothing there",
                     shared::Joined(described),
                     shared::MeantOr(layer, described, "name only layers that hold damage, or remove this one"), 0});
    }
  }
}

// The names in policy.exclude_fields that no table has, and the tables it leaves nothing to damage.
void excludedProblems(const recipe::Policy& policy, const recipe::SchemaView& view,
                      std::vector<recipe::Problem>& out) {
  // Every column name of every table, each once, in schema order: the fields, and the column a
  // child table's parent adds, named after the parent. That column is never damaged, so naming
  // it spares nothing more, and is no mistake either.
  std::vector<std::string> fields;
  // The same names, trimmed and sorted: a source may have thousands of columns, too many to look
  // through for each.
  std::set<std::string, std::less<>> known;
  const auto add = [&](std::string_view name) {
    const std::string_view trimmed = shared::Trimmed(name);
    if (known.emplace(trimmed).second) fields.emplace_back(trimmed);
  };
  const std::vector<std::string> entities = view.EntityNames();
  std::vector<std::vector<recipe::FieldInfo>> fieldsOf;
  fieldsOf.reserve(entities.size());
  for (const std::string& entity : entities) {
    fieldsOf.push_back(view.FieldsOf(entity));
    for (const recipe::FieldInfo& f : fieldsOf.back()) add(f.Name);
    for (const recipe::ParentInfo& parent : view.ParentsOf(entity)) add(parent.Entity);
  }
  std::vector<std::string> unknown;
  for (const std::string& name : policy.ExcludeFields) {
    if (known.contains(shared::Trimmed(name)) || named(unknown, name)) continue;
    unknown.push_back(name);
    const std::optional<std::string> near = shared::Meant(name, fields);
    out.push_back({std::string(kExcluded),
                   "policy.exclude_fields names " + provider::Quote(name) +
                       ", and no table has a field of that name, so the column it was meant to spare would "
                       "be damaged",
                   {},
                   near ? "write " + provider::Quote(*near) + ", as the field is spelled"
                        : std::string("name fields as the tables spell them, or remove the name from the list"),
                   0});
  }
  std::vector<std::string> bare;  // tables all of whose fields are excluded
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const auto& fs = fieldsOf[i];
    if (fs.empty()) continue;
    if (std::all_of(fs.begin(), fs.end(),
                    [&](const recipe::FieldInfo& f) { return excludes(policy.ExcludeFields, f.Name); }))
      bare.push_back(entities[i]);
  }
  if (!bare.empty()) {
    out.push_back({std::string(kExcluded),
                   "policy.exclude_fields leaves nothing to damage in " + shared::Joined(bare) +
                       ", because it names every field " +
                       (bare.size() == 1 ? "the entity has" : "those entities have"),
                   {}, std::string(kEmptiedTableHint), 0});
  }
}

}  // namespace

std::vector<recipe::Problem> PolicyProblems(const recipe::Policy& policy, const catalog::Catalog& catalog,
                                            const recipe::SchemaView& view) {
  std::vector<recipe::Problem> out;
  if (std::optional<recipe::Problem> rows = ShareProblem(policy.Rows, kRows)) out.push_back(std::move(*rows));

  layerProblems(policy, catalog, out);
  excludedProblems(policy, view, out);
  return out;
}

fault::Error Refusal(const recipe::Problem& problem, fault::Kind kind) {
  return fault::Error::Refusal(kind, problem.What, "", problem.Allowed, problem.Hint);
}

bool Covers(const catalog::Entry& entry, const Column& column) {
  const recipe::FieldInfo& f = column.Field;
  return entry.CoversFieldType(recipe::Text(f.Type)) && entry.CoversScheme(f.Scheme) && ColumnLacks(entry, column).empty();
}

bool LandsIn(const catalog::Entry& entry, const Columns& table, const std::vector<std::string>& excluded) {
  if (!aimsAtAField(entry)) return false;
  return std::any_of(table.All().begin(), table.All().end(),
                     [&](const Column& c) { return !named(excluded, c.Field.Name) && Covers(entry, c); });
}

// Where one walk entry lands in one table: the covered columns to draw from, or the column a
// refusal names when none is covered.
struct Selector::aim {
  std::vector<std::string> covered;
  std::string nearest;  // the first typed column, else the first available one, else none
  // When none is covered: the typed columns after nearest that lack what the damage needs.
  std::vector<std::string> passed;
};

struct Selector::table {
  std::string entity;
  seed::Share share;
  std::vector<aim> aims;  // one per walk entry
};

Selector::Selector(Selector&&) noexcept = default;
Selector& Selector::operator=(Selector&&) noexcept = default;
Selector::~Selector() = default;

Selector::Selector(const recipe::Policy& policy, const recipe::SchemaView& view, seed::Draws draws)
    : view_(&view), draws_(std::move(draws)), excluded_(policy.ExcludeFields), perRow_(perRowOf(policy.PerRow)) {}

fault::Result<Selector> NewSelector(const recipe::Policy& policy, const catalog::Catalog& catalog,
                                    const recipe::SchemaView& view, const seed::Draws& draws) {
  const std::vector<recipe::Problem> problems = PolicyProblems(policy, catalog, view);
  if (!problems.empty()) return Refusal(problems.front());
  Selector selector(policy, view, draws);
  const share s = readShare(policy.Rows).first;
  selector.percent_ = s.percent;
  selector.all_ = s.all;
  selector.entries_ = Walk(policy.Layers, catalog);
  selector.start_ = drawStart(draws, selector.entries_.size());
  return selector;
}

Selector::table& Selector::tableOf(std::string_view entity) {
  if (last_ != nullptr && last_->entity == entity) return *last_;
  for (auto& t : tables_) {
    if (t->entity == entity) return *(last_ = t.get());
  }
  auto t = std::make_unique<table>(table{std::string(entity), shareFor(draws_, entity, percent_), {}});
  const Columns columns(*view_, entity);
  t->aims.reserve(entries_.size());
  for (const catalog::Entry* entry : entries_) {
    aim a;
    if (aimsAtAField(*entry)) {
      std::string typed, available;
      for (const Column& column : columns.All()) {
        const recipe::FieldInfo& f = column.Field;
        if (excludes(excluded_, f.Name)) continue;
        if (available.empty()) available = f.Name;
        if (!entry->CoversFieldType(recipe::Text(f.Type))) continue;
        if (typed.empty()) typed = f.Name;
        if (Covers(*entry, column)) {
          a.covered.push_back(f.Name);
        } else if (typed != f.Name && entry->CoversScheme(f.Scheme) && !ColumnLacks(*entry, column).empty()) {
          a.passed.push_back(f.Name);
        }
      }
      a.nearest = !typed.empty() ? typed : available;
      if (!a.covered.empty()) a.passed.clear();
    }
    t->aims.push_back(std::move(a));
  }
  tables_.push_back(std::move(t));
  return *(last_ = tables_.back().get());
}

bool Selector::chosen(table& t, std::int64_t row) const {
  if (row < 0) return false;
  return all_ || t.share.Takes(row);
}

void Selector::Orders(std::string_view entity, std::int64_t row, std::int64_t ofRows, std::vector<Order>& out) {
  out.clear();
  if (entries_.empty()) return;
  table& t = tableOf(entity);
  if (!chosen(t, row)) return;
  const std::int64_t k = taken_++;
  const auto length = static_cast<std::int64_t>(entries_.size());
  for (std::int64_t i = 0; i < perRow_ && i < length; ++i) {
    const auto at = static_cast<std::size_t>((start_ + k + i) % length);
    const catalog::Entry& entry = *entries_[at];
    std::int64_t partner = 0;
    if (spans(entry)) {
      if (ofRows < 2) {
        ++unpartnered_;
        continue;
      }
      partner = (row + 1) % ofRows + 1;
    }
    Order order;
    order.Mutator = entry.ID;
    order.Entity = std::string(entity);
    order.Row = row + 1;
    const aim& a = t.aims[at];
    if (!a.covered.empty()) {
      const auto d = static_cast<std::size_t>(draws_.IntN(
          {entity, row, entry.ID, "corrupt:field"}, static_cast<std::int64_t>(a.covered.size())));
      order.Field = a.covered[d];
      order.Instead.reserve(a.covered.size() - 1);
      for (std::size_t c = 0; c < a.covered.size(); ++c)
        if (c != d) order.Instead.push_back(a.covered[c]);
    } else {
      order.Field = a.nearest;
      order.Passed = a.passed;
    }
    order.ID = order.Entity;
    order.ID += '-';
    shared::AppendDecimal(order.ID, order.Row);
    order.ID += '-';
    order.ID += entry.ID;
    order.Partner = partner;
    out.push_back(std::move(order));
  }
}

std::int64_t Selector::Unchosen(std::string_view entity, std::int64_t row, std::int64_t ofRows) {
  if (row < 0 || row >= ofRows) return 0;
  if (entries_.empty()) return ofRows - row;
  if (all_) return 0;
  const std::int64_t next = tableOf(entity).share.NextTaken(row);
  return (next < 0 || next > ofRows ? ofRows : next) - row;
}

std::vector<Order> Selector::Orders(std::string_view entity, std::int64_t row, std::int64_t ofRows) {
  std::vector<Order> out;
  Orders(entity, row, ofRows, out);
  return out;
}

fault::Result<Expected> Expect(const recipe::Policy& policy, const catalog::Catalog& catalog,
                               const seed::Draws& draws, std::string_view entity, std::int64_t rows) {
  const auto parsed = shareOf(policy.Rows, kRows);
  if (!parsed.ok()) return parsed.error();
  const share s = *parsed;
  Expected out;
  out.Rows = rows;
  const std::vector<const catalog::Entry*> walk = Walk(policy.Layers, catalog);
  if (walk.empty()) return out;
  out.Chosen = shareFor(draws, entity, s.all ? 100 : s.percent).Within(rows);
  const std::int64_t start = drawStart(draws, walk.size());
  const auto length = static_cast<std::int64_t>(walk.size());
  const std::int64_t c = std::min(perRowOf(policy.PerRow), length);
  // The window of the walk moves by one per chosen row, so after a full turn of the walk every
  // further turn counts the same; the loop still runs per row, as the counts are small sums.
  for (std::int64_t k = 0; k < out.Chosen; ++k) {
    for (std::int64_t i = 0; i < c; ++i) {
      const catalog::Entry& entry = *walk[static_cast<std::size_t>((start + k + i) % length)];
      if (spans(entry) && rows < 2) {
        ++out.Unpartnered;
      } else {
        ++out.Defects;
      }
    }
  }
  return out;
}

std::optional<recipe::Problem> ShareProblem(std::string_view written, std::string_view name) {
  const auto read = shareOf(written, name);
  if (read.ok()) return std::nullopt;
  const fault::Error& refused = read.error();
  return recipe::Problem{std::string(name), refused.Message(), refused.Allowed(), refused.Instead(), 0};
}

std::string DefaultShare() { return "5%"; }

}  // namespace rvane::damage
