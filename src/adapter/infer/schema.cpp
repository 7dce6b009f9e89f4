#include "adapter/infer/schema.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "adapter/infer/classify.h"
#include "adapter/infer/closed.h"
#include "adapter/infer/relations.h"
#include "shared/text.h"

namespace rvane::infer {

namespace {

// Why a column no scheme took is closed, written to follow "and"; none when it is free text. A
// column carrying what an identifier encodes holds the identifier's genders or dates; a column
// whose header names people's names stays free text whatever its values, as names are.
std::optional<std::string> closedBecause(const Classification& classification, const std::vector<Relation>& relations,
                                         const dataset::Sample* sample) {
  for (const Relation& relation : relations) {
    if (relation.With != classification.Field) continue;
    if (relation.Kind == RelationKind::kGender)
      return "it carries the gender encoded in " + relation.Field + ", so it is read as a closed set of values";
    return "it carries the date encoded in " + relation.Field + ", so it is read as values of one fixed shape";
  }
  if (!classification.NamePart.empty() || sample == nullptr) return std::nullopt;
  return ClosedBy(*sample);
}

// Where each sampled value stands: (value, column), sorted and each pair once.
std::vector<std::pair<std::string_view, std::size_t>> standings(const std::vector<const dataset::Sample*>& columns) {
  std::vector<std::pair<std::string_view, std::size_t>> out;
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (columns[c] != nullptr)
      for (const std::string& value : columns[c]->Values) out.emplace_back(value, c);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The most columns one value of a key is looked for in, its own included.
constexpr std::size_t kMostReferences = 9;

// The key column c's sampled values point at: another column whose sampled values are all
// distinct and hold every distinct sampled value of c, when neither column's values read as words
// (a key is a number, a code or a UUID; two columns of names or addresses that share their values,
// as from and to or billing and shipping do, are free text both). None when c has fewer than
// kMinimumEvidence distinct values, which meet in two columns by chance, as yes and no do.
struct pointsAt {
  std::size_t key = 0;
  std::size_t distinct = 0;  // of the reference
};

std::optional<pointsAt> keyOf(const std::vector<std::pair<std::string_view, std::size_t>>& all,
                              const std::vector<const dataset::Sample*>& columns, std::size_t c,
                              const std::vector<bool>& keyShaped, std::vector<std::size_t>& count) {
  if (!keyShaped[c]) return std::nullopt;
  std::vector<std::string_view> own(columns[c]->Values.begin(), columns[c]->Values.end());
  std::sort(own.begin(), own.end());
  own.erase(std::unique(own.begin(), own.end()), own.end());
  if (own.size() < kMinimumEvidence) return std::nullopt;
  std::fill(count.begin(), count.end(), 0);
  for (const std::string_view value : own) {
    const auto [from, to] = std::equal_range(
        all.begin(), all.end(), std::pair<std::string_view, std::size_t>{value, 0},
        [](const auto& a, const auto& b) { return a.first < b.first; });
    // A value standing in more columns than a key has references is a common word or a number of
    // a wide table, which ties no two columns; passing it over bounds the work on such a table.
    if (to - from > static_cast<std::ptrdiff_t>(kMostReferences)) return std::nullopt;
    for (auto at = from; at != to; ++at)
      if (at->second != c) ++count[at->second];
  }
  for (std::size_t other = 0; other < count.size(); ++other) {
    if (count[other] != own.size() || !keyShaped[other]) continue;
    if (DistinctOf(*columns[other]) != columns[other]->Values.size()) continue;
    return pointsAt{other, own.size()};
  }
  return std::nullopt;
}

}  // namespace

std::string_view String(RelationKind kind) {
  return kind == RelationKind::kGender ? "gender" : "date";
}

fault::Result<Schema> From(const dataset::Table& table, const std::vector<dataset::Sample>& samples,
                           const std::vector<const provider::Scheme*>& schemes,
                           const generate::Halt& stop) {
  const std::vector<const provider::Scheme*> classifiers = Classifiers(schemes);
  std::map<std::string_view, const dataset::Sample*, std::less<>> byField;
  for (const dataset::Sample& sample : samples) byField.emplace(sample.Field, &sample);

  Schema out;
  out.entity_ = table.Entity;
  std::vector<const dataset::Sample*> columns;
  for (const std::string& header : table.Columns) {
    if (fault::Status stopped = stop.Stopped(); !stopped) return std::move(stopped).error();
    const auto found = byField.find(header);
    const dataset::Sample* sample = found == byField.end() ? nullptr : found->second;
    columns.push_back(sample);
    // A column the survey kept nothing of is judged as an empty one.
    const dataset::Sample none{.Field = header};
    Classification classification = Classify(header, sample == nullptr ? none : *sample, classifiers);
    recipe::FieldInfo field;
    field.Name = classification.Field;
    field.Type = recipe::DeclaredType{classification.Type, {}};
    field.Scheme = classification.Scheme;
    field.NamePart = classification.NamePart;
    // A column a numbering scheme was recognised in has that scheme's fixed shape; the others
    // are judged once the relations are known.
    field.Closed = classification.Type == recipe::FieldType::kIdentifier;
    out.fields_.push_back(std::move(field));
    out.classifications_.push_back(std::move(classification));
  }

  const Neighbourhood around = NeighbourhoodOf(table, columns);
  for (std::size_t p = 0; p < out.classifications_.size(); ++p) {
    const Classification& classification = out.classifications_[p];
    if (classification.Scheme.empty()) continue;
    if (fault::Status stopped = stop.Stopped(); !stopped) return std::move(stopped).error();
    for (const provider::Scheme* scheme : classifiers) {
      if (scheme->ID() != classification.Scheme) continue;
      for (Relation& relation : RelationsOf(around, p, *scheme))
        out.relations_.push_back(std::move(relation));
      break;
    }
  }
  out.rules_ = RulesFrom(out.relations_);
  // The rules tie each related column to its identifier; what it carries says for which damage.
  std::map<std::string_view, recipe::FieldInfo*, std::less<>> fieldNamed;
  if (!out.relations_.empty())
    for (recipe::FieldInfo& field : out.fields_) fieldNamed.emplace(field.Name, &field);
  for (const Relation& relation : out.relations_) {
    const auto found = fieldNamed.find(relation.With);
    if (found == fieldNamed.end()) continue;
    found->second->Carries = relation.Kind == RelationKind::kDate ? recipe::Carried::kDate : recipe::Carried::kGender;
  }
  std::vector<std::optional<std::string>> reasons(out.classifications_.size());
  for (std::size_t p = 0; p < out.classifications_.size(); ++p) {
    const Classification& classification = out.classifications_[p];
    if (classification.Scheme.empty()) reasons[p] = closedBecause(classification, out.relations_, columns[p]);
  }
  // A text column may hold the values of a key: the reference and the key are both closed,
  // whichever of the two another rule closed already, since a reference damaged into another value
  // points at no row.
  const auto open = [&](std::size_t p) { return out.classifications_[p].Scheme.empty() && !reasons[p]; };
  if (std::any_of(columns.begin(), columns.end(), [&](const dataset::Sample* s) { return s != nullptr; })) {
    const auto all = standings(columns);
    std::vector<std::size_t> count(columns.size());
    std::vector<bool> keyShaped(columns.size());
    for (std::size_t p = 0; p < columns.size(); ++p)
      keyShaped[p] = columns[p] != nullptr && out.classifications_[p].NamePart.empty() && !HoldsWords(*columns[p]);
    for (std::size_t p = 0; p < out.classifications_.size(); ++p) {
      if (!out.classifications_[p].Scheme.empty()) continue;
      const std::optional<pointsAt> at = keyOf(all, columns, p, keyShaped, count);
      if (!at) continue;
      const std::string n = shared::Decimal(static_cast<std::int64_t>(at->distinct));
      const std::string& key = out.classifications_[at->key].Field;
      if (open(p))
        reasons[p] = "each of its " + n + " distinct sampled values stands in " + key +
                     ", whose sampled values are all distinct, as a reference to a key does, so it is read as a "
                     "closed set of values";
      if (open(at->key))
        reasons[at->key] = "its sampled values are all distinct and hold each of the " + n +
                           " distinct sampled values of " + out.classifications_[p].Field +
                           ", as a key a reference points at does, so it is read as a closed set of values";
    }
  }
  for (std::size_t p = 0; p < out.classifications_.size(); ++p) {
    if (!reasons[p]) continue;
    out.fields_[p].Closed = true;
    out.classifications_[p].Basis += ", and " + *reasons[p] +
                                     "; damage an importer is expected to take although it changes the value is "
                                     "aimed at other columns";
  }
  return out;
}

std::vector<std::string> Schema::EntityNames() const { return {entity_}; }

std::vector<recipe::FieldInfo> Schema::FieldsOf(std::string_view entity) const {
  return entity == entity_ ? fields_ : std::vector<recipe::FieldInfo>{};
}

std::vector<recipe::ParentInfo> Schema::ParentsOf(std::string_view) const { return {}; }

std::vector<std::string> Schema::PrimaryKeyOf(std::string_view) const { return {}; }

std::vector<recipe::Rule> Schema::RulesOf(std::string_view entity) const {
  return entity == entity_ ? rules_ : std::vector<recipe::Rule>{};
}

std::string_view FreeTextRule() {
  return "damage an importer is expected to take although it changes the value lands on every column of names, "
         "places or prose, whatever its header and whether or not its values hold a blank. A column is closed to it "
         "for what its values are: e-mail addresses, UUIDs, numbers, hexadecimal digits, numbers with a unit "
         "(129 lb), codes in capitals or in a few shapes of capitals and digits (IW3R 6HA), values of one shape or "
         "one length, a set of values that repeat far more than words of free text do (50 states over 1,000 rows), "
         "and a key with a column of references to it, both of numbers or codes";
}

const std::vector<std::string>& NotInferred() {
  static const std::vector<std::string> kSentences = {
      "maximum length, because the longest value in a file is not a declared limit",
      "required columns, because a column with no blanks in it was not declared to need one",
      "uniqueness, because values that happen not to repeat were not declared unique",
      "the set of allowed values of an enumerated column, which a file never carries",
      "the primary key, and with it every defect about the identity of a record",
      "relations between columns beyond the date and the gender a numbering scheme encodes, which "
      "are the only two a value can prove without being told",
      "relations between tables, because one file is one table",
      "people's names, except in a column whose header is a common English, Polish, German or Spanish "
      "word for a given name, a surname or a full name, such as first_name, nazwisko, Nachname or full_name",
      "numeric, date and postal column types, because a column of digits is not a column of numbers",
  };
  return kSentences;
}

}  // namespace rvane::infer
