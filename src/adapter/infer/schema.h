#pragma once
// The schema a corrupt run works out from a CSV file the tool did not make: what each column
// holds, as far as its sampled values prove it, and which columns carry the date or gender an
// identifier column encodes. From makes it once per run; it is only read afterwards, by the
// damage engine through SchemaView and by the manifest and the command line through Classifications
// and Relations. It holds copies of everything it was made from.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/generate/halt.h"
#include "domain/dataset/table.h"
#include "domain/provider/scheme.h"
#include "domain/recipe/field_type.h"
#include "domain/recipe/length_unit.h"
#include "domain/recipe/rule.h"
#include "domain/recipe/schema_view.h"
#include "fault/result.h"

namespace rvane::infer {

// The fewest sampled values that can confirm a numbering scheme: fewer pass a check digit by
// chance too often.
inline constexpr std::size_t kMinimumEvidence = 8;

// What was decided about one column, and why.
struct Classification {
  std::string Field{};    // the column's header
  recipe::FieldType Type = recipe::FieldType::kNone;  // identifier or string once classified
  std::string Scheme{};   // the chosen scheme's ID; empty for a "string" column
  std::string Basis{};    // the reason, written to follow the word "because"
  recipe::NamePart NamePart{};  // from the header, only for a column no scheme took

  // Whether the column is left as plain text (no scheme was chosen).
  bool Text() const { return Scheme.empty(); }

  friend bool operator==(const Classification&, const Classification&) = default;
};

enum class RelationKind {
  kGender,  // "gender"
  kDate,    // "date"
};

// "gender" or "date".
std::string_view String(RelationKind kind);

// A column that carries what an identifier column encodes.
struct Relation {
  std::string Field{};  // the identifier column
  std::string With{};   // the column carrying its gender or date
  RelationKind Kind = RelationKind::kGender;
  std::string Basis{};  // the reason, written to follow the word "because"

  friend bool operator==(const Relation&, const Relation&) = default;
};

class Schema;

// The schema of the table from its survey: one classification per column in header order (a column
// without a sample is taken as empty), then the relations of each identifier column. The stop
// check is polled before each column and before each identifier column's relation search; its
// failure is the only one.
fault::Result<Schema> From(const dataset::Table& table, const std::vector<dataset::Sample>& samples,
                           const std::vector<const provider::Scheme*>& schemes,
                           const generate::Halt& stop);

class Schema final : public recipe::SchemaView {
 public:
  // A new list holding the entity name.
  std::vector<std::string> EntityNames() const override;
  // One field per column for the schema's own entity, a column a relation found carrying the
  // date or the gender it agrees on; empty for any other name.
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view entity) const override;
  // Always empty: one file is one table, and nothing in it names a key.
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view entity) const override;
  std::vector<std::string> PrimaryKeyOf(std::string_view entity) const override;
  // One "matches" rule per related identifier column for the schema's own entity.
  std::vector<recipe::Rule> RulesOf(std::string_view entity) const override;

  const std::string& Entity() const { return entity_; }
  const std::vector<Classification>& Classifications() const { return classifications_; }
  const std::vector<Relation>& Relations() const { return relations_; }

 private:
  friend fault::Result<Schema> From(const dataset::Table&, const std::vector<dataset::Sample>&,
                                    const std::vector<const provider::Scheme*>&,
                                    const generate::Halt&);
  Schema() = default;

  std::string entity_;
  std::vector<recipe::FieldInfo> fields_;
  std::vector<Classification> classifications_;
  std::vector<Relation> relations_;
  std::vector<recipe::Rule> rules_;
};

// The rule by which a column is closed to damage an importer is expected to take although it
// changes the value, in one sentence; the corrupt run says it beside its account of the columns.
std::string_view FreeTextRule();

// What inference from one file never works out, nine sentences in a fixed order; the corrupt
// run writes them into every manifest it makes.
const std::vector<std::string>& NotInferred();

}  // namespace rvane::infer
