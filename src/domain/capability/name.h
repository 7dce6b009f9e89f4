#pragma once
// What a run can do, named so that a corruption-catalog entry's requirements can be matched
// against it: capability names, who supplies each, sets of them, and their wording for users.
//
// This package knows nothing of recipes or schemas. The dependency runs the other way: recipe
// derives the names a schema view offers (recipe/capabilities.h) and depends on this package.

#include <compare>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rvane::capability {

// A capability identifier: an area, a point and a name ("schema.max-length"). Any text can be
// held, so that a catalog document naming an unknown capability can be read and refused.
class Name {
 public:
  Name() = default;
  Name(std::string text) : text_(std::move(text)) {}  // NOLINT: implicit, a name is its text
  Name(std::string_view text) : text_(text) {}        // NOLINT
  Name(const char* text) : text_(text) {}             // NOLINT

  const std::string& Text() const { return text_; }

  // "a column " and the column words for a column-scoped name, the run words for the other
  // known names, and the name itself for an unknown one.
  std::string Words() const;
  // The column words of a column-scoped name ("declared as unique"); empty for any other.
  std::string ColumnWords() const;

  friend bool operator==(const Name&, const Name&) = default;
  friend std::strong_ordering operator<=>(const Name& a, const Name& b) {
    return a.text_.compare(b.text_) <=> 0;  // byte order
  }

 private:
  std::string text_;
};

// The 30 known names, in the order of the capability table.
inline constexpr std::string_view kOutputCharsetControl = "output.charset-control";
inline constexpr std::string_view kOutputLineEndingControl = "output.line-ending-control";
inline constexpr std::string_view kOutputByteLevelWrite = "output.byte-level-write";
inline constexpr std::string_view kOutputBOMControl = "output.bom-control";
inline constexpr std::string_view kFormatCSV = "format.csv";
inline constexpr std::string_view kFormatJSON = "format.json";
inline constexpr std::string_view kSchemaFieldType = "schema.field-type";
inline constexpr std::string_view kSchemaMaxLength = "schema.max-length";
inline constexpr std::string_view kSchemaEnumValues = "schema.enum-values";
inline constexpr std::string_view kSchemaRequiredFields = "schema.required-fields";
inline constexpr std::string_view kSchemaFieldRelations = "schema.field-relations";
inline constexpr std::string_view kSchemaPersonName = "schema.person-name";
inline constexpr std::string_view kSchemaSurname = "schema.surname";
inline constexpr std::string_view kRelationForeignKey = "relation.foreign-key";
inline constexpr std::string_view kKeyPrimary = "key.primary";
inline constexpr std::string_view kKeyUnique = "key.unique";
inline constexpr std::string_view kIdentifierCheckDigit = "identifier.check-digit";
inline constexpr std::string_view kIdentifierEncodesDate = "identifier.encodes-date";
inline constexpr std::string_view kIdentifierEncodesGender = "identifier.encodes-gender";
inline constexpr std::string_view kIdentifierReservedRange = "identifier.reserved-range";
inline constexpr std::string_view kIdentifierUnassignedTarget = "identifier.unassigned-target";
inline constexpr std::string_view kReferencePostalToPlace = "reference.postal-to-place";
inline constexpr std::string_view kProviderEmail = "provider.email";
inline constexpr std::string_view kCurrencyMinorUnits = "currency.minor-units";
inline constexpr std::string_view kDateArithmetic = "date.arithmetic";
inline constexpr std::string_view kCorpusUnicode = "corpus.unicode";
inline constexpr std::string_view kCorpusCoercibleValues = "corpus.coercible-values";
inline constexpr std::string_view kCorpusSentinelValues = "corpus.sentinel-values";
inline constexpr std::string_view kCorpusNamesInternational = "corpus.names-international";
inline constexpr std::string_view kUnicodeNormalization = "unicode.normalization";

// Every known name, in table order.
std::vector<Name> KnownNames();

// Whether the name is one of the 30 known ones.
bool Known(const Name& name);

// The names, in the given order and duplicates kept, that are column-scoped: they must hold
// for the damaged column itself, not merely somewhere in the run.
std::vector<Name> FieldScoped(const std::vector<Name>& names);

// A set of capability names. Values are never changed in place: With gives a new set.
class Set {
 public:
  Set() = default;

  // Whether the set holds the name.
  bool Has(const Name& name) const;
  // A new set with this set's names and the given ones; this set stays as it is.
  Set With(const std::vector<Name>& names) const;
  // The required names this set does not hold, in byte order, duplicates in required kept.
  std::vector<Name> Missing(const std::vector<Name>& required) const;

 private:
  std::map<Name, bool> present_;
};

// A set holding the names.
Set NewSet(const std::vector<Name>& names);

}  // namespace rvane::capability
