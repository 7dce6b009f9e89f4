/*
 * Finds the columns of a table that repeat the gender or the date encoded in an identifier column,
 * and turns them into matching rules. NeighbourhoodOf indexes the sampled columns by their first
 * records, so that RelationsOf compares an identifier with likely partners only. For each partner
 * the two samples are walked by row number, and a claim falls at the first record that contradicts
 * it. A claim that survives is reported only if Ways finds that chance agreement would be unlikely
 * enough. RulesFrom then gathers the relations by field.
 */
#include "adapter/infer/relations.h"

#include <algorithm>
#include <bitset>
#include <optional>
#include <tuple>
#include <utility>

#include "adapter/infer/classify.h"
#include "adapter/values/composed.h"
#include "shared/prose.h"

namespace rvane::infer {

namespace {

// The written forms of a date a column is tried against, in the order they are tried.
enum Layout : std::size_t {
  // The order must match the list in writtenIn, since a layout is the index into Written; a layout
  // added here but not there would silently be an empty string. kLayouts stays last because it is
  // their count.
  kYearMonthDayHyphens,  // 1990-03-15
  kYearMonthDaySlashes,  // 1990/03/15
  kDayMonthYearPoints,   // 15.03.1990
  kDayMonthYearHyphens,  // 15-03-1990
  kDayMonthYearSlashes,  // 15/03/1990
  kYearMonthDayDigits,   // 19900315
  kLayouts,
};

using Written = std::array<std::string, kLayouts>;

// The date in every layout, the year in four digits.
Written writtenIn(const provider::Date& date) {
  // The pieces are cut at fixed places, which needs a year of exactly four digits; encode drops
  // other years first. 1990-03-15 gives 1990, 03 and 15.
  const std::string ymd =
      values::WriteDate(date.Year, static_cast<int>(date.Month), static_cast<int>(date.Day));
  const std::string y = ymd.substr(0, 4), m = ymd.substr(5, 2), d = ymd.substr(8, 2);
  return {ymd, y + '/' + m + '/' + d, d + '.' + m + '.' + y,
          d + '-' + m + '-' + y, d + '/' + m + '/' + y, y + m + d};
}

// Writes for each of the first records the index of the first equal item: M, F, F, M begins 0, 1,
// 1, 0, and so does any column that repeats in the same places, whatever its values. The items
// must number at least kIndexedRecords; the inner search ends at i at the latest.
template <typename T>
Pattern patternOf(const std::vector<T>& items) {
  Pattern out{};
  for (std::size_t i = 0; i < kIndexedRecords; ++i) {
    std::size_t first = 0;
    while (!(items[first] == items[i])) ++first;
    out[i] = static_cast<std::uint8_t>(first);
  }
  return out;
}

// What each sampled value of the identifier column encodes.
struct Encoded {
  std::vector<std::int64_t> rows;
  std::vector<std::optional<provider::Gender>> genders;  // none: unknown
  // Holds a real date only where dated is true.
  std::vector<provider::Date> dates;
  std::vector<Written> written;  // the date in every layout, where dated
  std::vector<bool> dated;
};

Encoded encode(const dataset::Sample& sample, const provider::GenderEncoder* gender,
               const provider::DateEncoder* date) {
  Encoded out;
  const std::size_t n = sample.Values.size();
  out.rows = sample.Rows;
  out.genders.resize(n);
  out.dates.resize(n);
  out.written.resize(n);
  out.dated.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (gender != nullptr) out.genders[i] = gender->EncodedGender(sample.Values[i]);
    // Skips the date but keeps the gender already read.
    if (date == nullptr) continue;
    const std::optional<provider::Date> read = date->EncodedDate(sample.Values[i]);
    // A year that four digits cannot hold matches no layout, so it counts as unread.
    if (!read || read->Year < 0 || read->Year > 9999) continue;
    out.dates[i] = *read;
    out.written[i] = writtenIn(*read);
    out.dated[i] = true;
  }
  return out;
}

// Comparing the identifier with one other column; emptied for each.
struct Pairing {
  // Stays true until a shared record contradicts it, and is not set again before the next start.
  bool gender = false;
  std::bitset<kLayouts> layouts;
  std::vector<provider::Gender> genders;
  std::vector<std::string> stands;  // the written value each gender was seen with
  std::vector<std::int64_t> counts;
  std::vector<std::size_t> shared;  // the identifier's sample indices of the shared records

  void start(bool encodesGender, bool encodesDate) {
    gender = encodesGender;
    if (encodesDate) layouts.set(); else layouts.reset();
    genders.clear();
    stands.clear();
    counts.clear();
    shared.clear();
  }

  // Keeps gender and value one to one. After female with F and male with M, a female with M ends
  // the claim, as does a male with F. An unknown gender ends it too.
  void seeGender(std::optional<provider::Gender> seen, const std::string& value) {
    if (!seen) {
      gender = false;
      return;
    }
    for (std::size_t g = 0; g < genders.size(); ++g) {
      const bool sameGender = genders[g] == *seen, sameValue = stands[g] == value;
      if (sameGender && sameValue) {
        ++counts[g];
        return;
      }
      if (sameGender || sameValue) {
        gender = false;
        return;
      }
    }
    genders.push_back(*seen);
    stands.push_back(value);
    counts.push_back(1);
  }

  // The six layouts of a date all differ, so at most one survives the first shared record, and
  // later ones must keep to it.
  void seeDate(bool dated, const Written& written, const std::string& value) {
    if (!dated) {
      layouts.reset();
      return;
    }
    for (std::size_t l = 0; l < kLayouts; ++l)
      if (layouts[l] && written[l] != value) layouts.reset(l);
  }
};

// A merge over two lists of row numbers, which must both ascend. It stops early once no claim is
// left, and shared is then incomplete, but nothing is reported from it.
void compare(const Encoded& id, const dataset::Sample& other, Pairing& pairing) {
  std::size_t i = 0, j = 0;
  while (i < id.rows.size() && j < other.Rows.size() && (pairing.gender || pairing.layouts.any())) {
    if (id.rows[i] < other.Rows[j]) {
      ++i;
      continue;
    }
    if (other.Rows[j] < id.rows[i]) {
      ++j;
      continue;
    }
    const std::string& value = other.Values[j];
    pairing.shared.push_back(i);
    if (pairing.gender) pairing.seeGender(id.genders[i], value);
    if (pairing.layouts.any()) pairing.seeDate(id.dated[i], id.written[i], value);
    ++i;
    ++j;
  }
}

// Needs every shared record to be dated, which holds while a layout survives.
std::vector<std::int64_t> dateGroups(const Encoded& id, const std::vector<std::size_t>& shared) {
  std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::int64_t> perDate;
  for (const std::size_t i : shared) ++perDate[{id.dates[i].Year, id.dates[i].Month, id.dates[i].Day}];
  std::vector<std::int64_t> out;
  for (const auto& [date, count] : perDate) out.push_back(count);
  return out;
}

// The candidates of an indexed identifier column: the columns that cannot be indexed, those
// whose first eight values fall as its genders do, and those that begin with its first date.
std::vector<std::size_t> candidatesOf(const Neighbourhood& around, const Encoded& id,
                                      bool encodesGender, bool encodesDate) {
  std::vector<std::size_t> out = around.ragged;
  const auto known = [](const auto& g) { return g.has_value(); };
  // One unknown gender among these records would end the claim in any indexed column, so the
  // lookup is skipped.
  if (encodesGender && std::all_of(id.genders.begin(), id.genders.begin() + kIndexedRecords, known)) {
    const auto found = around.byPattern.find(patternOf(id.genders));
    if (found != around.byPattern.end()) out.insert(out.end(), found->second.begin(), found->second.end());
  }
  if (encodesDate && id.dated[0]) {
    for (const std::string& first : id.written[0]) {
      const auto found = around.byFirst.find(first);
      if (found != around.byFirst.end()) out.insert(out.end(), found->second.begin(), found->second.end());
    }
  }
  // A column can be found by more than one route; unique drops only neighbours, so the sort must
  // come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Words for kEnoughWays, not derived from it: change both together.
const std::string kDealt = "more than a hundred million";

}  // namespace

// With ascending rows, first 1 and eighth 8 mean that none is missing between, so indexed columns
// can be compared place by place.
bool Indexed(const dataset::Sample& sample) {
  return sample.Values.size() >= kIndexedRecords && sample.Rows.size() >= kIndexedRecords &&
         sample.Rows[0] == 1 && sample.Rows[kIndexedRecords - 1] == static_cast<std::int64_t>(kIndexedRecords);
}

Neighbourhood NeighbourhoodOf(const dataset::Table& table,
                              const std::vector<const dataset::Sample*>& samples) {
  Neighbourhood out;
  for (std::size_t p = 0; p < table.Columns.size(); ++p) {
    // A column without a sample keeps its position but enters no index, and RelationsOf passes
    // over it.
    const dataset::Sample* sample = p < samples.size() ? samples[p] : nullptr;
    out.columns.push_back({table.Columns[p], sample});
    out.everyone.push_back(p);
    if (sample == nullptr) continue;
    if (!Indexed(*sample)) {
      out.ragged.push_back(p);
      continue;
    }
    out.byPattern[patternOf(sample->Values)].push_back(p);
    out.byFirst[sample->Values[0]].push_back(p);
  }
  return out;
}

std::vector<Relation> RelationsOf(const Neighbourhood& around, std::size_t position,
                                  const provider::Scheme& scheme) {
  const Neighbourhood::Column& self = around.columns[position];
  const auto* genderEncoder = provider::As<provider::GenderEncoder>(scheme);
  const auto* dateEncoder = provider::As<provider::DateEncoder>(scheme);
  if (self.sample == nullptr || (genderEncoder == nullptr && dateEncoder == nullptr)) return {};
  const bool encodesGender = genderEncoder != nullptr, encodesDate = dateEncoder != nullptr;
  const Encoded id = encode(*self.sample, genderEncoder, dateEncoder);

  // An identifier with gaps at the start has no comparable pattern, so it is tried against all
  // columns.
  const std::vector<std::size_t> candidates =
      Indexed(*self.sample) ? candidatesOf(around, id, encodesGender, encodesDate) : around.everyone;

  std::vector<Relation> out;
  Pairing pairing;
  for (const std::size_t c : candidates) {
    const Neighbourhood::Column& other = around.columns[c];
    if (other.name == self.name || other.sample == nullptr) continue;
    pairing.start(encodesGender, encodesDate);
    compare(id, *other.sample, pairing);
    if (pairing.shared.empty()) continue;
    const std::string records = shared::Counted(static_cast<std::int64_t>(pairing.shared.size()), "record");
    // A single gender gives one way and fails here. Genders split 15 and 15 give 155,117,520 ways,
    // 14 and 14 only 40,116,600.
    if (pairing.gender && Ways(pairing.counts) >= kEnoughWays)
      out.push_back({self.name, other.name, RelationKind::kGender,
                     "every one of " + records + " holding both columns has the gender encoded in " +
                         self.name + " standing for the same value of " + other.name +
                         ", both genders appear, and the values could have been dealt out " + kDealt +
                         " ways"});
    // Twelve distinct dates give 479,001,600 ways, eleven only 39,916,800.
    if (pairing.layouts.any() && Ways(dateGroups(id, pairing.shared)) >= kEnoughWays)
      out.push_back({self.name, other.name, RelationKind::kDate,
                     "every one of " + records + " holding both columns has the date encoded in " +
                         self.name + " written in " + other.name +
                         ", and the dates could have been dealt out " + kDealt + " ways"});
  }
  return out;
}

// Counts the distinct orders of items in groups of these sizes, as a product of binomials: 2 and 2
// give 4 / 1 * 3 / 2 = 6. No groups give 1.
double Ways(std::vector<std::int64_t> sizes) {
  std::sort(sizes.begin(), sizes.end());
  std::int64_t left = 0;
  for (const std::int64_t size : sizes) left += size;
  double ways = 1;
  for (const std::int64_t size : sizes) {
    // Taking the smaller side gives the same binomial and keeps each factor at 1 or more, so the
    // product cannot fall back once it reaches the limit below.
    const std::int64_t k = std::min(size, left - size);
    for (std::int64_t i = 1; i <= k; ++i) {
      ways = ways * static_cast<double>(left - i + 1) / static_cast<double>(i);
      if (ways >= kEnoughWays) return kEnoughWays;
    }
    left -= size;
  }
  return ways;
}

std::vector<recipe::Rule> RulesFrom(const std::vector<Relation>& relations) {
  std::vector<recipe::Rule> out;
  for (const Relation& relation : relations) {
    auto rule = std::find_if(out.begin(), out.end(),
                             [&](const recipe::Rule& r) { return r.Field == relation.Field; });
    if (rule == out.end()) {
      out.push_back({relation.Field, recipe::RuleKind::kMatches, {}});
      // push_back may move the elements, so the iterator is taken anew.
      rule = out.end() - 1;
    }
    rule->With.push_back(relation.With);
  }
  for (recipe::Rule& rule : out) std::sort(rule.With.begin(), rule.With.end());
  return out;
}

}  // namespace rvane::infer
