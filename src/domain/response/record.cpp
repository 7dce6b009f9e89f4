#include "domain/response/record.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "domain/provider/show.h"
#include "fault/bug.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::response {

namespace {

// The two verdicts as the verdict reason quotes them.
constexpr std::string_view kBothVerdicts = "\"accepted\" and \"rejected\"";

// "of orders " for a row that names its entity, nothing otherwise.
std::string ofEntity(const Row& row) {
  if (row.Entity.empty()) return {};
  std::string of;
  of.reserve(row.Entity.size() + 4);
  of.append("of ").append(row.Entity).append(" ");
  return of;
}

shared::Reason twice(const Row& row) {
  const std::string of = ofEntity(row);
  shared::Reason why{of + "is answered twice, and the two answers cannot both be what happened",
                    of + "are each answered twice, and two answers about one row cannot both be "
                         "what happened"};
  if (row.Entity.empty()) {
    constexpr std::string_view kName = ". Rows of different entities each name their entity";
    why.One.append(kName);
    why.Many.append(kName);
  }
  return why;
}

shared::Reason oddVerdict(const Row& row) {
  const std::string of = ofEntity(row);
  std::string said = provider::Show(row.Verdict);
  said.append(", and the two a row can have are ").append(kBothVerdicts);
  std::string one = of + "has the verdict " + said;
  if (row.Number <= 0) {
    // A row without a usable number cannot be named by it, so the number goes into the text.
    std::string text = "a row numbered " + shared::Decimal(row.Number) + " " + one;
    return {text, text};
  }
  return {std::move(one), of + "have the verdict " + said};
}

// The positions of the rows numbered above 0 that repeat an earlier row's entity text and
// number, ascending. Rows are keyed by small entity numbers and sorted once, so a record of
// any length costs one sort (none when it is already in order) and no look-up per row beyond
// the entity's, which is skipped while consecutive rows name the same entity.
std::vector<std::uint32_t> repeated(const std::vector<Row>& rows) {
  if (rows.size() > UINT32_MAX) throw fault::Bug("a response record of more rows than it can hold");
  struct Key {
    std::int64_t number;
    std::uint32_t entity;
    std::uint32_t at;
  };
  const auto before = [](const Key& a, const Key& b) {
    if (a.entity != b.entity) return a.entity < b.entity;
    if (a.number != b.number) return a.number < b.number;
    return a.at < b.at;
  };
  std::vector<Key> keys;
  keys.reserve(rows.size());
  std::map<std::string_view, std::uint32_t> entities;
  std::string_view lastName;
  std::uint32_t lastEntity = 0;
  bool any = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (row.Number <= 0) continue;
    if (!any || row.Entity != lastName) {
      const auto [it, fresh] =
          entities.try_emplace(row.Entity, static_cast<std::uint32_t>(entities.size()));
      lastName = row.Entity;
      lastEntity = it->second;
      any = true;
    }
    keys.push_back({row.Number, lastEntity, static_cast<std::uint32_t>(i)});
  }
  if (!std::is_sorted(keys.begin(), keys.end(), before)) std::sort(keys.begin(), keys.end(), before);
  std::vector<std::uint32_t> found;
  for (std::size_t k = 1; k < keys.size(); ++k) {
    if (keys[k].entity == keys[k - 1].entity && keys[k].number == keys[k - 1].number)
      found.push_back(keys[k].at);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

void Checks::Add(const Row& row) {
  if (!row.HasNumber) {
    ++numberless_;
  } else if (row.Number <= 0) {
    ++unnumbered_[row.Number];
  }
  if (row.Verdict != kAccepted && row.Verdict != kRejected) grouped_.Add(oddVerdict(row), row.Number);
}

void Checks::Twice(const Row& row) { grouped_.Add(twice(row), row.Number); }

std::vector<std::string> Checks::Said(std::string_view specVersion, bool hasRows) const {
  std::vector<std::string> problems;
  if (shared::Blank(specVersion))
    problems.emplace_back(
        "the record does not say which version of the format it is written to, so nothing can "
        "tell it from a later one");
  if (!hasRows)
    problems.emplace_back(
        "the record carries no list of rows, and the format asks for one. A run where the "
        "application reacted to nothing is written as an empty list, so that leaving the list "
        "out is never read as every row going missing");

  // Reasons are grouped by their wording, and within one wording the rows keep file order;
  // which wording is added first does not matter, as the wordings are sorted when said.
  for (std::string& said : grouped_.Said()) problems.push_back(std::move(said));

  for (const auto& [number, count] : unnumbered_) {
    std::string text = count == 1 ? "a row is numbered " + shared::Decimal(number)
                                  : shared::Decimal(count) + " rows are numbered " + shared::Decimal(number);
    text += ", and rows count from one because the header is not a record";
    problems.push_back(std::move(text));
  }
  if (numberless_ > 0) {
    problems.push_back((numberless_ == 1 ? std::string("a row does not say which row it is")
                                         : shared::Decimal(numberless_) + " rows do not say which row they are") +
                       ", and each names its number under \"row\", the first record after the header being 1");
  }

  std::sort(problems.begin(), problems.end());
  return problems;
}

std::vector<std::string> Record::Problems() const {
  Checks checks;
  for (const Row& row : Rows) checks.Add(row);
  for (std::uint32_t at : repeated(Rows)) checks.Twice(Rows[at]);
  return checks.Said(SpecVersion, HasRows);
}

}  // namespace rvane::response
