#include "adapter/infer/schema.h"

#include <map>
#include <optional>
#include <utility>

#include "adapter/infer/classify.h"
#include "adapter/infer/closed.h"
#include "adapter/infer/relations.h"

namespace rvane::infer {

namespace {

// Why a column no scheme took is closed, written to follow "and"; none when it is free text. A
// column carrying what an identifier encodes holds the identifier's genders or dates; a column
// whose header names people's names stays free text whatever its values, as names are.
std::optional<std::string> closedBecause(const Finding& finding, const std::vector<Relation>& relations,
                                         const dataset::Sample* sample) {
  for (const Relation& relation : relations) {
    if (relation.With != finding.Field) continue;
    if (relation.Kind == RelationKind::kGender)
      return "it carries the gender encoded in " + relation.Field + ", so it is read as a closed set of values";
    return "it carries the date encoded in " + relation.Field + ", so it is read as values of one fixed shape";
  }
  if (!finding.NamePart.empty() || sample == nullptr) return std::nullopt;
  return ClosedBy(*sample);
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
    Finding finding = Classify(header, sample == nullptr ? none : *sample, classifiers);
    recipe::FieldInfo field;
    field.Name = finding.Field;
    field.Type = finding.Type;
    field.Scheme = finding.Scheme;
    field.NamePart = finding.NamePart;
    // A column a numbering scheme was recognised in has that scheme's fixed shape; the others
    // are judged once the relations are known.
    field.Closed = finding.Type == "identifier";
    out.fields_.push_back(std::move(field));
    out.findings_.push_back(std::move(finding));
  }

  const Neighbourhood around = NeighbourhoodOf(table, columns);
  for (std::size_t p = 0; p < out.findings_.size(); ++p) {
    const Finding& finding = out.findings_[p];
    if (finding.Scheme.empty()) continue;
    if (fault::Status stopped = stop.Stopped(); !stopped) return std::move(stopped).error();
    for (const provider::Scheme* scheme : classifiers) {
      if (scheme->ID() != finding.Scheme) continue;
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
  for (std::size_t p = 0; p < out.findings_.size(); ++p) {
    Finding& finding = out.findings_[p];
    if (!finding.Scheme.empty()) continue;
    const std::optional<std::string> reason = closedBecause(finding, out.relations_, columns[p]);
    if (!reason) continue;
    out.fields_[p].Closed = true;
    finding.Basis += ", and " + *reason +
                     "; damage an importer is expected to take although it changes the value is aimed at other "
                     "columns";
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
      "people's names, except in a column whose header is a common English or Polish word for a "
      "given name, a surname or a full name, such as first_name, nazwisko or full_name",
      "numeric, date and postal column types, because a column of digits is not a column of numbers",
  };
  return kSentences;
}

}  // namespace rvane::infer
