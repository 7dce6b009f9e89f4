/*
 * Holds the table of known capability names with their wording for users, and answers questions
 * about names and sets of names from it. Lookups go through find, a binary search over pointers to
 * the rows sorted by name, while KnownNames walks the table itself and so keeps its order. Words,
 * ColumnWords, Known and FieldScoped all rest on find, so a new row reaches them without further
 * code. Set is independent of the table and can hold unknown names too.
 */
#include "domain/capability/name.h"

#include <algorithm>
#include <array>

namespace rvane::capability {

namespace {

// The trailing space is part of the lead, as the column words are appended directly.
constexpr std::string_view kColumnLead = "a column ";

// One row of the capability table. For a column-scoped name, words holds only the column
// words; Words puts "a column " in front.
struct Row {
  std::string_view name;
  // True when the capability must hold for the damaged column itself; this also selects how words
  // is read.
  bool fieldScoped;
  std::string_view words;
};

// The size has to match the rows. One row too many does not compile, but one too few leaves a
// blank row whose empty name would count as known.
constexpr std::array<Row, 30> kTable{{
    // Brought by the output format and writer.
    {kOutputCharsetControl, false,
     "a way to write the file in a character encoding other than the one it declares"},
    {kOutputLineEndingControl, false, "a way to choose the line ending of each line"},
    {kOutputByteLevelWrite, false, "a way to write bytes that are not valid text"},
    {kOutputBOMControl, false, "a way to add or remove a byte order mark"},
    {kFormatCSV, false, "output written as CSV"},
    {kFormatJSON, false, "output written as JSON"},
    // Brought by the recipe or the inferred schema.
    {kSchemaFieldType, false, "a declared type for every column"},
    {kSchemaMaxLength, true, "with a declared maximum length"},
    {kSchemaEnumValues, true, "with a declared list of allowed values"},
    {kSchemaRequiredFields, true, "declared as required"},
    {kSchemaFieldRelations, false, "columns bound by a rule (such as two dates in order)"},
    {kSchemaPersonName, true, "known to hold people's names"},
    {kSchemaSurname, true, "known to hold surnames"},
    {kRelationForeignKey, false, "a table that points at another table"},
    {kKeyPrimary, false, "a table with a declared primary key"},
    {kKeyUnique, true, "declared as unique"},
    // Brought by an identifier scheme or value generator.
    {kIdentifierCheckDigit, false, "an identifier with a check digit (such as a PESEL)"},
    {kIdentifierEncodesDate, false, "an identifier that encodes a date (such as a PESEL)"},
    {kIdentifierEncodesGender, false, "an identifier that encodes a gender (such as a PESEL)"},
    {kIdentifierReservedRange, false,
     "an identifier with a block that is never issued (such as an EAN barcode number)"},
    {kIdentifierUnassignedTarget, false,
     "an identifier with a block nobody is assigned (such as an ABA routing number)"},
    {kReferencePostalToPlace, false, "a list of which postal codes belong to which places"},
    {kProviderEmail, false, "e-mail addresses made by this tool"},
    {kCurrencyMinorUnits, false, "amounts of money in a currency this tool knows"},
    {kDateArithmetic, false, "dates worked out from a reference point (such as business days and leap days)"},
    // Brought by built-in sets of values.
    {kCorpusUnicode, false, "a set of Unicode characters (such as emoji and invisible characters)"},
    {kCorpusCoercibleValues, false, "a set of values that spreadsheets turn into another type on sight"},
    {kCorpusSentinelValues, false, "a set of placeholder values (such as an all nines postal code)"},
    {kCorpusNamesInternational, false, "a set of real names from many scripts"},
    // Brought by the damage engine itself.
    {kUnicodeNormalization, false, "a way to write text in another Unicode normalisation form"},
}};

// The table's rows in byte order of their names, built once, for lookups by binary search.
const std::array<const Row*, kTable.size()>& byName() {
  // A local static is initialised once, on the first call, even when several threads arrive
  // together. The pointers stay valid because kTable lives as long as the program.
  static const auto kSorted = [] {
    std::array<const Row*, kTable.size()> rows{};
    for (std::size_t i = 0; i < kTable.size(); ++i) rows[i] = &kTable[i];
    std::sort(rows.begin(), rows.end(),
              [](const Row* a, const Row* b) { return a->name < b->name; });
    return rows;
  }();
  return kSorted;
}

// Returns a row of the static table, or null for an unknown name. The search must compare in the
// same way as the sort in byName, or rows would be missed.
const Row* find(std::string_view name) {
  const auto& rows = byName();
  const auto it =
      std::lower_bound(rows.begin(), rows.end(), name,
                       [](const Row* row, std::string_view n) { return row->name < n; });
  // The search stops at the first name not below the one sought, which need not be equal:
  // "schema.max" lands on "schema.max-length" and is turned down here.
  if (it == rows.end() || (*it)->name != name) return nullptr;
  return *it;
}

}  // namespace

std::string Name::Words() const {
  const Row* row = find(text_);
  // An unknown name is shown as it stands, so a message can still quote it.
  if (row == nullptr) return text_;
  if (!row->fieldScoped) return std::string(row->words);
  // For "key.unique" this gives "a column declared as unique".
  std::string words(kColumnLead);
  words += row->words;
  return words;
}

std::string Name::ColumnWords() const {
  const Row* row = find(text_);
  // Empty stands for two cases, an unknown name and one that is not column-scoped; Known tells
  // them apart.
  if (row == nullptr || !row->fieldScoped) return {};
  return std::string(row->words);
}

std::vector<Name> KnownNames() {
  std::vector<Name> names;
  names.reserve(kTable.size());
  for (const Row& row : kTable) names.emplace_back(row.name);
  return names;
}

bool Known(const Name& name) { return find(name.Text()) != nullptr; }

std::vector<Name> FieldScoped(const std::vector<Name>& names) {
  std::vector<Name> scoped;
  for (const Name& name : names) {
    const Row* row = find(name.Text());
    // Unknown names are dropped silently, since they have no row to say whether they are
    // column-scoped.
    if (row != nullptr && row->fieldScoped) scoped.push_back(name);
  }
  return scoped;
}

bool Set::Has(const Name& name) const {
  // Looked up with find because operator[] would insert the name, which a const method cannot do.
  const auto it = present_.find(name);
  return it != present_.end() && it->second;
}

Set Set::With(const std::vector<Name>& names) const {
  // The copy is what gets changed, so sets already handed out keep their contents. A name given
  // twice, or already held, ends up in the set once.
  Set wider = *this;
  for (const Name& name : names) wider.present_[name] = true;
  return wider;
}

std::vector<Name> Set::Missing(const std::vector<Name>& required) const {
  std::vector<Name> missing;
  for (const Name& name : required) {
    if (!Has(name)) missing.push_back(name);
  }
  // Sorting makes the result independent of the order of required. For an empty set, key.unique,
  // format.csv, key.unique gives format.csv, key.unique, key.unique.
  std::stable_sort(missing.begin(), missing.end());
  return missing;
}

Set NewSet(const std::vector<Name>& names) { return Set().With(names); }

}  // namespace rvane::capability
