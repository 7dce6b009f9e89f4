// The values of every generator at fixed coordinates, pinned as literals: a change to any draw,
// list, suffix or scheme shows here. tests/values/registry_reference.py recomputes the rows of
// the list-backed generators and gender from the word lists and the definition of a draw.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "adapter/values/maker.h"
#include "domain/provider/agreement.h"

namespace rvane::values {
namespace {

// Runs each row of a constant table through a newly built Maker and compares the text it produces
// with the literal stored in that row. Locale and seed build the Maker, while entity, row, field
// and purpose form the coordinate of the value. The agrees text is parsed into the Agreement that
// goes into the same spec. Generator names are gathered along the way, and their number must match
// the Maker's own list at the end, so a generator without a row fails the test. In print mode the
// same loop writes out table rows instead of comparing them.
struct Pinned {
  // Part of what fixes the result: gender is pinned as "female" under en-US and as "mężczyzna"
  // under pl-PL. An expected value therefore holds only for the locale beside it.
  std::string_view locale;
  // The seed is text, not a number, so "0" is a one-character string. One set of rows uses a seed
  // of more than sixteen bytes to pin long seeds too.
  std::string_view seed;
  std::string_view entity;
  // Signed, because negative rows are pinned as well: one set of rows uses -3.
  std::int64_t row;
  // Need not match the generator's name: "col" and "x" are used with many different generators.
  std::string_view field;
  std::string_view purpose;
  // Empty when the value has nothing to agree with. Otherwise it must follow the form that
  // agreementOf splits.
  std::string_view agrees;  // "role=value;role=value"
  std::string_view generator;
  // Compared exactly, so a difference in case, punctuation or an accented letter fails the row.
  std::string_view expected;
};

// clang-format off
// reference:begin
constexpr Pinned kPinned[] = {
    {"en-US", "0", "people", 0, "aba", "value", "", "aba", "017804008"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "aba", "121689407"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "aba", "035910042"},
    {"en-US", "0", "people", 0, "bic", "value", "", "bic", "DTNMUSE0XXX"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "bic", "LELPPLB0"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "bic", "BMHIUSK0"},
    {"en-US", "0", "people", 0, "birth_date", "value", "", "birth_date", "1930-07-17"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "birth_date", "2001-10-13"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "birth_date", "1938-01-26"},
    {"en-US", "0", "people", 0, "card", "value", "", "card", "4111111111111111"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "card", "378282246310005"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "card", "4242424242424242"},
    {"en-US", "0", "people", 0, "city", "value", "", "city", "Tahoe Vista"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "city", "Pniewy"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "city", "Toledo"},
    {"en-US", "0", "people", 0, "currency", "value", "", "currency", "PKR"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "currency", "LRD"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "currency", "AMD"},
    {"en-US", "0", "people", 0, "ean", "value", "", "ean", "9524014231720"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "ean", "9524500365359"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "ean", "9522159673412"},
    {"en-US", "0", "people", 0, "email", "value", "", "email", "freichel@example.org"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "email", "tomasz_niemiec@example.org"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "email", "clayton_cole@example.org"},
    {"en-US", "0", "people", 0, "first_name", "value", "", "first_name", "Beatrice"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "first_name", "Paula"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "first_name", "Noelia"},
    {"en-US", "0", "people", 0, "gender", "value", "", "gender", "female"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "gender", "mężczyzna"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "gender", "female"},
    {"en-US", "0", "people", 0, "iban", "value", "", "iban", "PL80916794285702413106264076"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "iban", "PL65765404849290734400400204"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "iban", "PL25169407162314210296020933"},
    {"en-US", "0", "people", 0, "imei", "value", "", "imei", "000558056308056"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "imei", "004368802060530"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "imei", "003004313826249"},
    {"en-US", "0", "people", 0, "isbn", "value", "", "isbn", "9786876289893"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "isbn", "9786908684290"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "isbn", "9786783983600"},
    {"en-US", "0", "people", 0, "last_name", "value", "", "last_name", "Hegmann"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "last_name", "Adamowicz"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "last_name", "Kulas"},
    {"en-US", "0", "people", 0, "nip", "value", "", "nip", "6849783090"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "nip", "5270382592"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "nip", "5554256098"},
    {"en-US", "0", "people", 0, "password", "value", "", "password", "A1Vv-q8Er@gtNEe"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "password", "9Jp8m8kom?zXB-"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "password", "B=I6DrF&!uJOlTPM"},
    {"en-US", "0", "people", 0, "pesel", "value", "", "pesel", "88020485328"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "pesel", "98100810160"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "pesel", "70082547263"},
    {"en-US", "0", "people", 0, "pl_id_card", "value", "", "pl_id_card", "DNA175342"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "pl_id_card", "TYO623226"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "pl_id_card", "MFB334701"},
    {"en-US", "0", "people", 0, "postal_code", "value", "", "postal_code", "57118"},
    {"de-DE", "pinned", "customers", 41, "col", "value", "", "postal_code", "40390"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "postal_code", "68814"},
    {"en-US", "0", "people", 0, "region", "value", "", "region", "CA"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "region", "lubuskie"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "region", "OH"},
    {"en-US", "0", "people", 0, "regon", "value", "", "regon", "421375895"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "regon", "175165277"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "regon", "522593237"},
    {"en-US", "0", "people", 0, "sku", "value", "", "sku", "YEX-02616"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "sku", "VYD-35693"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "sku", "THG-24781"},
    {"en-US", "0", "people", 0, "ssn", "value", "", "ssn", "666-74-7180"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "ssn", "666-82-2139"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "ssn", "666-03-2431"},
    {"en-US", "0", "people", 0, "uuid", "value", "", "uuid", "ca6c1cb4-b26b-4222-a8d7-ee997cb9ab44"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "uuid", "4a3541c3-b74f-4448-86e9-6ccfce4153d3"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "uuid", "5dc55457-9ab0-40b2-9417-74b256bc1b0a"},
    {"en-US", "0", "people", 0, "vin", "value", "", "vin", "AEAJPB42675K63861"},
    {"pl-PL", "pinned", "customers", 41, "col", "value", "", "vin", "RA4P3D586PE058764"},
    {"en-US", "a seed text longer than sixteen bytes", "orders", -3, "x", "value:extra", "", "vin", "LLZM66NY7S6S84033"},
    {"en-US", "0", "people", 5, "given", "value", "gender=female", "first_name", "Eugenia"},
    {"pl-PL", "0", "people", 5, "given", "value", "gender=M", "first_name", "Eustracjusz"},
    {"pl-PL", "0", "people", 6, "surname", "value", "gender=K", "last_name", "Duda"},
    {"pl-PL", "0", "people", 6, "surname", "value", "gender=male", "last_name", "Głogowski"},
    {"en-US", "0", "people", 7, "region", "value", "city=Springfield", "region", "IL"},
    {"en-US", "0", "people", 7, "zip", "value", "city=Springfield;region=IL", "postal_code", "62765"},
    {"pl-PL", "0", "people", 8, "pesel", "value", "birth_date=1985-07-14;gender=K", "pesel", "85071497920"},
    {"pl-PL", "0", "people", 8, "mail", "value", "given_name=Łucja;surname=Nowak-Żak", "email", "lucjanowakzak@example.com"},
    {"en-US", "0", "people", 9, "city", "value", "", "city", "Harcourt"},
    {"en-US", "0", "people", 10, "sex", "value", "", "gender", "female"},
    {"en-US", "7", "people", 11, "money", "value", "", "currency", "MOP"},
    {"pl-PL", "7", "people", 12, "card", "value", "", "card", "6011111111111117"},
};
// reference:end
// clang-format on

provider::Agreement agreementOf(std::string_view text) {
  // Keyed by role, so the order of pairs in the text does not matter, and a role given twice keeps
  // its last value. Empty text skips the loop and yields an Agreement built from an empty map.
  std::map<std::string, std::string> values;
  while (!text.empty()) {
    // For "city=Springfield;region=IL" the semicolon is at 16, so the first pair is the 16
    // characters before it and the text becomes "region=IL". The next search gives npos, which
    // substr takes as the whole remainder, so the last pair needs no closing semicolon.
    const auto semicolon = text.find(';');
    const std::string_view pair = text.substr(0, semicolon);
    // Splits at the first equals sign, so a value may itself contain one, but a role may not. In
    // "birth_date=1985-07-14" it is at 10, which gives the role "birth_date" and the value from
    // index 11 on. Each pair in the table must have an equals sign.
    const auto equals = pair.find('=');
    values[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
    // The npos case has to be handled apart: npos + 1 wraps to 0, so substr would return the same
    // text and the loop would never end.
    text = semicolon == std::string_view::npos ? std::string_view{} : text.substr(semicolon + 1);
  }
  return provider::NewAgreement(values);
}

// Set RVANE_PIN_PRINT to print the table with the values this build makes, to pin them anew
// after a deliberate change.
TEST(Pinned, EveryGeneratorGivesItsPinnedValues) {
  // Only the variable's presence counts, so setting it to an empty string or to 0 also turns
  // printing on.
  const bool print = std::getenv("RVANE_PIN_PRINT") != nullptr;
  // Holds views into the literals of kPinned, which live as long as the program. Being a set, it
  // counts a generator once however many rows use it.
  std::set<std::string_view> covered;
  for (const Pinned& p : kPinned) {
    // Built anew for each row, since locale and seed change from row to row.
    const Maker maker = Maker::New(p.locale, std::string(p.seed));
    generate::ValueSpec spec;
    spec.Generator = std::string(p.generator);
    spec.At = seed::Coordinate{.Entity = p.entity, .Row = p.row, .Field = p.field, .Purpose = p.purpose};
    spec.Agrees = agreementOf(p.agrees);
    // The same unit for every row, so it has no column in the table. The expected values are
    // pinned with lengths measured in characters.
    spec.Unit = recipe::LengthUnit(recipe::kCharacters);
    const fault::Result<std::string> made = maker.Produce(spec);
    // An assertion rather than an expectation, because the value is dereferenced below and a
    // failed result has none. The first failure ends the whole test, in print mode too, so later
    // rows are neither checked nor printed.
    ASSERT_TRUE(made.ok()) << p.generator << ": " << made.error().Text();
    // Recorded before the print branch, so that the count at the end holds in both modes.
    covered.insert(p.generator);
    if (print) {
      // Follows the layout of the kPinned rows, indentation and trailing comma included, so the
      // output can replace the lines of the table. The inputs are repeated as they stand and only
      // the last column is taken from this run. A new field in Pinned has to be added here in the
      // same position.
      std::cout << "    {\"" << p.locale << "\", \"" << p.seed << "\", \"" << p.entity << "\", "
                << p.row << ", \"" << p.field << "\", \"" << p.purpose << "\", \"" << p.agrees
                << "\", \"" << p.generator << "\", \"" << *made << "\"},\n";
      // Skips the comparison, so changed values do not fail a print run. A generator that returns
      // an error, or one that has no row, still does.
      continue;
    }
    // Lets the loop go on after a mismatch, so one run reports every row that changed.
    EXPECT_EQ(*made, p.expected) << p.generator << " at row " << p.row << " of seed " << p.seed;
  }
  // Fails when a generator is registered without a pinned row. First_name has five rows but adds
  // one to the count. The locale and seed here serve only to build a Maker that can list its
  // names.
  EXPECT_EQ(covered.size(), Maker::New("en-US", "0").Names().size());
}

}  // namespace
}  // namespace rvane::values
