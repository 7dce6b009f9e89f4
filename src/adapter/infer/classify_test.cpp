// Classifying one column: a table of small samples and the classification each gives, the folding of
// headers, and the values a column was taken by held to python-stdnum.

#include "adapter/infer/classify.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "adapter/infer/testing.h"
#include "testkit/oracle.h"

namespace rvane::infer {
namespace {

using testing::Made;
using testing::SampleOf;
using testing::SchemeNamed;

// Narrows the schemes of the shared test value source through Classifiers, the same step Classify
// expects its caller to have taken, so the cases below run against the list that
// OnlyCheckDigitSchemesClassify pins.
std::vector<const provider::Scheme*> classifiers() {
  return Classifiers(testing::Values().Schemes());
}

// The value with its last character moved to the next digit: a check digit that no longer holds.
std::string broken(std::string value) {
  // The value must be non-empty and end in a decimal digit. The remainder wraps 9 round to 0, so
  // the result is one digit again: a value ending in 4 now ends in 5, and one ending in 9 ends in
  // 0.
  value.back() = static_cast<char>('0' + (value.back() - '0' + 1) % 10);
  return value;
}

// The American Express test numbers the card networks publish, fifteen digits each.
const std::vector<std::string> kAmex = {"378282246310005", "371449635398431"};

// Fourteen-digit REGON numbers of local units, which the scheme recognises and does not judge.
std::vector<std::string> localUnits(std::size_t n) {
  std::vector<std::string> out;
  // Nine digits from Made and the five appended here give the fourteen of a local unit.
  for (const std::string& regon : Made("regon", n)) out.push_back(regon + "00012");
  return out;
}

// Cycles through the given values until there are n of them, which lets a short list reach the
// eight values the classification needs. The list must not be empty when n is above zero, as its
// size is the divisor. Five zip codes stretched to 9 give the first four twice and the fifth once.
std::vector<std::string> repeated(const std::vector<std::string>& values, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(values[i % values.size()]);
  return out;
}

std::vector<std::string> oneBrokenAmong(std::size_t n) {
  std::vector<std::string> out = Made("pesel", n);
  // Breaks the value in the middle, index 500 of 1000, so that 999 still pass. n must be at least
  // 1 for that index to exist.
  out[n / 2] = broken(out[n / 2]);
  return out;
}

std::vector<std::string> mostlyIban() {
  std::vector<std::string> out = Made("iban", 7);
  // The three strays go in at positions 2 to 4, among the good values and not after them. That
  // leaves 7 of 10 passing: a majority, but not the whole column.
  out.insert(out.begin() + 2, {"n/a", "PL00", "unknown"});
  return out;
}

// Five values of one scheme followed by five of another: exactly half is not a majority, so the
// expected basis names neither scheme.
std::vector<std::string> halfIban() {
  std::vector<std::string> out = Made("iban", 5);
  for (const std::string& pesel : Made("pesel", 5)) out.push_back(pesel);
  return out;
}

// One column and the whole classification expected of it. An empty scheme stands for a column read
// as text, and an empty namePart for a header that gave no name part to the result.
struct Case {
  std::string name;
  std::string header;
  std::vector<std::string> values;
  std::int64_t nonEmpty;  // -1: every value was sampled
  std::string type;
  std::string scheme;
  std::string basis;
  std::string namePart;
};

// Follows "it holds only N values". The table holds both sides of the limit: seven PESEL numbers
// are refused with this sentence, eight are accepted.
const std::string kOnly = ", and recognising a numbering scheme takes at least 8, since a few "
                          "values can pass a check digit by chance";
// The amount goes between this and kNoneTakesMost, as in "not every one of 10 values of this
// column passes the check of any one numbering scheme".
const std::string kNoScheme = "not every one of ";
const std::string kNoneTakesMost =
    " of this column passes the check of any one numbering scheme, and none takes most of them, so the column "
    "is read as text";
// An empty column has its own sentence and does not fall under the one about too few values.
const std::string kNoValue =
    "the column holds no value at all, so nothing in it could confirm a numbering scheme";

// The basis expected when exactly one scheme accepted the sample. The amount is passed in as text
// because a partial sample is worded differently, "the first 20 of 5231 values".
std::string single(const std::string& amount, const std::string& id) {
  return "every one of " + amount + " of this column was accepted by the " + id +
         " validator, and by no other scheme carrying a check digit";
}

// Besides plain matches, the rows pin the order in which the rules win. Two schemes accepting the
// same values cancel out (card and imei), unless one lies wholly inside the other (isbn in ean). A
// name header counts when no scheme was chosen, even with two values or none, and then adds its
// clause to the end of the basis; over a NIP column it leaves no trace.
std::vector<Case> cases() {
  return {
      {"pesel", "id", Made("pesel", 8), -1, "identifier", "PL.pesel", single("8 values", "PL.pesel"), ""},
      {"pesel seven", "id", Made("pesel", 7), -1, "string", "", "it holds only 7 values" + kOnly, ""},
      {"pesel one", "id", Made("pesel", 1), -1, "string", "", "it holds only 1 value" + kOnly, ""},
      {"nip", "nip", Made("nip", 12), -1, "identifier", "PL.nip", single("12 values", "PL.nip"), ""},
      {"regon", "regon", Made("regon", 10), -1, "identifier", "PL.regon", single("10 values", "PL.regon"), ""},
      {"iban", "account", Made("iban", 9), -1, "identifier", "iban", single("9 values", "iban"), ""},
      {"ean", "ean", Made("ean", 8), -1, "identifier", "ean", single("8 values", "ean"), ""},
      {"isbn", "book", Made("isbn", 8), -1, "identifier", "isbn",
       "every one of 8 values of this column was accepted by the isbn validator and by ean, and the "
       "definition of isbn puts every one of its values inside ean as well, so the narrower isbn "
       "was chosen",
       ""},
      {"amex", "card", repeated(kAmex, 8), -1, "string", "",
       "8 values of this column were accepted by card and by imei alike, so no scheme was chosen", ""},
      {"sampled part", "id", Made("pesel", 20), 5231, "identifier", "PL.pesel",
       single("the first 20 of 5231 values", "PL.pesel"), ""},
      {"one broken of a thousand", "id", oneBrokenAmong(1000), -1, "string", "",
       "999 of 1000 values of this column pass the PL.pesel check; the rest do not, so the column is read as "
       "text",
       ""},
      {"most of a sampled part", "account", mostlyIban(), 4000, "string", "",
       "7 of the first 10 of 4000 values of this column pass the iban check; the rest do not, so the column is "
       "read as text",
       ""},
      {"half is not most", "account", halfIban(), -1, "string", "", kNoScheme + "10 values" + kNoneTakesMost, ""},
      {"regon of local units", "regon", localUnits(8), -1, "string", "",
       kNoScheme + "8 values" + kNoneTakesMost, ""},
      {"e-mail", "email", Made("email", 10), -1, "string", "", kNoScheme + "10 values" + kNoneTakesMost, ""},
      {"dates year first", "born", Made("birth_date", 8), -1, "string", "",
       kNoScheme + "8 values" + kNoneTakesMost, ""},
      {"dates with points", "born",
       {"15.03.1990", "01.01.2000", "29.02.1996", "31.12.1985", "07.07.1977", "10.10.2010",
        "11.11.1911", "30.04.1966"},
       -1, "string", "", kNoScheme + "8 values" + kNoneTakesMost, ""},
      {"dates in eight digits", "born",
       repeated({"19900315", "20000101", "19960229", "19851231"}, 8), -1, "string", "",
       kNoScheme + "8 values" + kNoneTakesMost, ""},
      {"postal codes", "kod",
       {"00-950", "31-042", "80-180", "61-701", "50-077", "90-001", "15-950", "70-001"},
       -1, "string", "", kNoScheme + "8 values" + kNoneTakesMost, ""},
      {"zip codes", "zip", repeated({"10001", "94105", "60601", "02108", "73301"}, 9), -1, "string", "",
       kNoScheme + "9 values" + kNoneTakesMost, ""},
      {"integers", "qty", {"1", "2", "3", "40", "500", "6000", "70000", "800000", "12"}, -1, "string", "",
       kNoScheme + "9 values" + kNoneTakesMost, ""},
      {"decimals", "price", repeated({"3.14", "0.50", "12.00", "999.99", "-1.5"}, 8), -1, "string", "",
       kNoScheme + "8 values" + kNoneTakesMost, ""},
      {"free text", "note",
       repeated({"Ala ma kota", "the quick brown fox", "zażółć gęślą jaźń", "n/a"}, 8), -1, "string", "",
       kNoScheme + "8 values" + kNoneTakesMost, ""},
      {"listed values", "colour", repeated({"red", "green", "blue"}, 12), -1, "string", "",
       kNoScheme + "12 values" + kNoneTakesMost, ""},
      {"surnames", "Nazwisko", Made("last_name", 10), -1, "string", "",
       kNoScheme + "10 values" + kNoneTakesMost + ", and its header is one this build reads as naming surnames",
       "surname"},
      {"given names", "First Name", Made("first_name", 8), -1, "string", "",
       kNoScheme + "8 values" + kNoneTakesMost + ", and its header is one this build reads as naming given names",
       "given"},
      {"few full names", "imię i nazwisko", {"Jan Kowalski", "Anna Nowak"}, -1, "string", "",
       "it holds only 2 values" + kOnly + ", and its header is one this build reads as naming full names",
       "full"},
      {"a name header over NIP", "first_name", Made("nip", 8), -1, "identifier", "PL.nip",
       single("8 values", "PL.nip"), ""},
      {"empty", "notes", {}, 0, "string", "", kNoValue, ""},
      {"empty full name", "full_name", {}, 0, "string", "",
       kNoValue + ", and its header is one this build reads as naming full names", "full"},
  };
}

TEST(Classify, EachSampleGivesItsClassification) {
  const auto schemes = classifiers();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    dataset::Sample sample = SampleOf(c.header, c.values);
    // Claims a larger column than the sample holds: 20 values with nonEmpty at 5231 make a sample
    // that stopped short. Zero is a real count here, so the test is for negative values alone.
    if (c.nonEmpty >= 0) sample.NonEmpty = c.nonEmpty;
    const Classification got = Classify(c.header, sample, schemes);
    // Compares the whole result at once, the basis word for word, so rewording a sentence in the
    // classifier has to be matched in this table.
    EXPECT_EQ(got, (Classification{c.header, recipe::ReadType(c.type).Kind, c.scheme, c.basis, c.namePart}));
    // Text() is checked apart from the fields: it must be true exactly when no scheme was chosen,
    // which includes empty columns and those with a name part.
    EXPECT_EQ(got.Text(), c.scheme.empty());
  }
}

// The schemes that can classify a column are the check-digit ones of the value source, by ID.
TEST(Classify, OnlyCheckDigitSchemesClassify) {
  std::vector<std::string> ids;
  for (const provider::Scheme* scheme : classifiers()) ids.push_back(scheme->ID());
  // The comparison depends on order as well as content. In byte order capitals come before lower
  // case, so the PL and US schemes stand ahead of card. A new scheme with a check digit must be
  // added here at its sorted place.
  EXPECT_EQ(ids, (std::vector<std::string>{"PL.id_card", "PL.nip", "PL.pesel", "PL.regon", "US.aba",
                                           "card", "ean", "iban", "imei", "isbn", "vin"}));
}

TEST(Classify, HeadersFoldToOneKey) {
  struct Folding {
    std::string header;
    std::string folded;
    std::optional<std::string> part;
  };
  // The rows cover separators, letter case, composed and decomposed letters, and white space
  // beyond ASCII (U+00A0, U+3000). The ones without a part show that a name word inside a longer
  // header is not enough: last_name is a surname, while customer_name and last name nothing.
  const Folding table[] = {
      {"First_Name", "firstname", "given"},
      {"first name", "firstname", "given"},
      {"FIRST-NAME", "firstname", "given"},
      {"first.name", "firstname", "given"},
      {" Last/Name,\t", "lastname", "surname"},
      {"imię i nazwisko", "imi\u0119inazwisko", "full"},
      {"imie\u0328 i nazwisko", "imi\u0119inazwisko", "full"},  // decomposed ę
      {"IMIĘ", "imi\u0119", "given"},
      {"Nazwisko\u00a0i\u3000imię", "nazwiskoiimi\u0119", "full"},
      {"drugie_imie", "drugieimie", "given"},
      {"Family Name", "familyname", "surname"},
      {"Nachname", "nachname", "surname"},
      {"Vorname", "vorname", "given"},
      {"apellidos", "apellidos", "surname"},
      {"FName", "fname", "given"},
      {"l_name", "lname", "surname"},
      // A header that names no part, or names what may be no person, names none: the values
      // decide whether such a column is free text.
      {"name", "name", std::nullopt},
      {"customer_name", "customername", std::nullopt},
      {"last", "last", std::nullopt},
      {"nickname", "nickname", std::nullopt},
      {"e-mail", "email", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const Folding& f : table) {
    SCOPED_TRACE(f.header);
    EXPECT_EQ(Fold(f.header), f.folded);
    // NamedBy gets the raw header, not the folded one, so this also holds it to treating
    // First_Name and FIRST-NAME alike.
    EXPECT_EQ(NamedBy(f.header), f.part);
  }
}

// stdnum's module for each scheme a column can be taken by.
const char* moduleOf(const std::string& scheme) {
  if (scheme == "PL.pesel") return "pl.pesel";
  if (scheme == "PL.nip") return "pl.nip";
  if (scheme == "PL.regon") return "pl.regon";
  // Null tells the caller that the scheme's ID already serves as the module name, as with iban,
  // isbn and ean.
  return nullptr;
}

// Every column the table takes for an identifier holds values stdnum calls valid for that
// scheme (and, for ISBN, for the wider EAN too).
TEST(Classify, StdnumAgreesWithEveryIdentifierColumn) {
  // Without the Python modules the test is reported as skipped and ends here, so a machine lacking
  // them does not fail the suite.
  if (!testkit::PythonImports("stdnum.pl.pesel, stdnum.iban, stdnum.isbn, stdnum.ean"))
    GTEST_SKIP() << "no python3-stdnum to judge the values with";
  std::vector<std::string> lines;
  for (const Case& c : cases()) {
    // Columns read as text have no scheme whose module could judge their values.
    if (c.type != "identifier") continue;
    for (const std::string& value : c.values) {
      const char* module = moduleOf(c.scheme);
      // One request a line: module, tab, value. The ID's characters stay valid while the line is
      // built, because the loop keeps the vector returned by cases() alive.
      lines.push_back((module != nullptr ? module : c.scheme.c_str()) + std::string("\t") + value);
      // An ISBN is sent twice, since its expected basis claims that ean accepted it as well.
      if (c.scheme == "isbn") lines.push_back("ean\t" + value);
    }
  }
  // Guards against passing with hardly anything judged. The table gives 91 lines: 75 values, of
  // which the 8 ISBNs count twice, and 8 more from the NIP column under a name header.
  ASSERT_GT(lines.size(), 80u);
  const std::vector<std::string> judged =
      testkit::ScriptLines(RVANE_SOURCE_DIR "/tests/infer/stdnum_judge.py", lines, "infer_judge");
  // This has to stop the test, not just record a failure: the loop below indexes judged by the
  // positions of lines and would read past its end if answers were missing.
  ASSERT_EQ(judged.size(), lines.size()) << "stdnum did not judge every value";
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(judged[i], "1") << lines[i];
}

}  // namespace
}  // namespace rvane::infer
