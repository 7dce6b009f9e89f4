/*
 * Checks the seeded value producers and their helpers in two ways: fixed tables of expected
 * output, and rules tested over many rows or inputs. Requests are built by at and limited, which
 * give a producer its coordinate and length limit; row numbers are varied to reach different
 * draws. Producers that write into an out parameter are called through testing::Written, so their
 * outcome reads as a Result like that of Password and Sku. For addresses, Lists stands in for the
 * registry's name lists and records the requests it receives. The draws are deterministic, so a
 * run over hundreds of rows gives the same values each time and no test is flaky.
 */
#include "adapter/values/composed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "adapter/values/testing.h"
#include "adapter/values/typed.h"
#include "domain/provider/agreement.h"
#include "fault/error.h"

namespace rvane::values {
namespace {

// A request at a coordinate; the texts it views are literals.
generate::ValueSpec at(std::string_view entity, std::int64_t row, std::string_view field,
                     std::string_view purpose = "value") {
  // The coordinate is aggregate-initialized in the order entity, row, field, purpose. The field
  // matters beyond the draw: refusal texts quote it, as in "and email accepts 12".
  generate::ValueSpec spec;
  spec.At = seed::Coordinate{entity, row, field, purpose};
  spec.Unit = recipe::kCharacters;
  return spec;
}

// Takes the request by value, so the caller's copy keeps its own limit and can be drawn again
// without one. The flag is separate from the number, which makes 0 and -2 real limits rather than
// a sign for none.
generate::ValueSpec limited(generate::ValueSpec spec, std::int64_t maxLength) {
  spec.MaxLength = maxLength;
  spec.HasMaxLength = true;
  return spec;
}

// The address table further down is computed for this seed and for the entity customer, so
// changing the text here changes those expected addresses.
const seed::Draws kDemo("demo");

// Plain membership by search. The alphabets passed in are short, so a linear find is enough.
bool inClass(char c, std::string_view members) { return members.find(c) != std::string_view::npos; }

// ---------------------------------------------------------------------------------------------
// Pinned draws. tests/values/producers_reference.py recomputes every row of this table from the
// seed's definition in Python and fails when one differs, so a change here is a change of output.

struct Pin {
  // Chooses the producer: birth_date, password and sku have branches of their own, and any other
  // text is read as a field type.
  const char* kind;
  // The pattern setting for a sku. When empty, no setting is added to the request, so Sku falls
  // back to its own pattern.
  const char* setting;
  const char* seed;
  const char* entity;
  std::int64_t row;
  const char* field;
  const char* purpose;
  std::int64_t maxLength;  // -1: none
  // Bounds as text, used by the numeric rows. They are assigned even when empty, and an empty
  // bound leaves that side open, as in the row with 1000 as minimum and no maximum.
  const char* minValue;
  const char* maxValue;
  const char* expected;
};

// clang-format off
// reference:begin
constexpr Pin kPins[] = {
    {"birth_date", "", "0", "customer", 1, "born", "value", -1, "", "", "2006-12-13"},
    {"birth_date", "", "demo", "person", 12345, "dob", "value:key#3", -1, "", "", "1933-11-14"},
    {"birth_date", "", "zażółć", "", -7, "born", "", -1, "", "", "1933-02-23"},
    {"password", "", "0", "account", 1, "password", "value", -1, "", "", "k4gzAYm8nn6_U5"},
    {"password", "", "demo", "account", 99, "secret", "value", 4, "", "", "Hp=1"},
    {"password", "", "demo", "account", 100, "secret", "value", 13, "", "", "n4k^c-cOgswX"},
    {"password", "", "x", "", 0, "", "", -1, "", "", "G6q#8$4ERlS7o"},
    {"sku", "", "0", "product", 1, "code", "value", -1, "", "", "NFP-62245"},
    {"sku", "PL-\?\?-####", "demo", "product", 42, "code", "value", -1, "", "", "PL-OV-6222"},
    {"sku", "**#\?", "demo", "product", -1, "code", "value", -1, "", "", "Y27J"},
    {"integer", "", "0", "order", 1, "quantity", "value", -1, "", "", "870930"},
    {"integer", "", "demo", "order", 7, "quantity", "value", 3, "", "", "304"},
    {"integer", "", "demo", "order", 8, "quantity", "value", -1, "-50", "5", "-35"},
    {"integer", "", "demo", "order", 9, "quantity", "value", -1, "1000", "", "814789"},
    {"decimal", "", "0", "order", 1, "price", "value", -1, "", "", "94.62"},
    {"decimal", "", "demo", "order", 2, "price", "value", 5, "", "", "35.92"},
    {"decimal", "", "demo", "order", 3, "price", "value", -1, "-1.5", "2.25", "0.38"},
    {"decimal", "", "demo", "order", 4, "price", "value", 4, "", "", "5.26"},
    {"uuid", "", "0", "customer", 1, "id", "value", -1, "", "", "d97fa7fa-7247-4373-8727-9d04e55ed689"},
    {"uuid", "", "demo", "customer", 2, "id", "value", -1, "", "", "b286ac98-702f-4e3e-8f73-1392a84d022b"},
};
// reference:end
// clang-format on

TEST(Pinned, EveryProducerGivesTheValueComputedApart) {
  // A failed production ends the test at that row because of the ASSERT, while a differing value
  // is reported and the remaining rows still run. The trace names kind, seed, entity and row,
  // since the loop shares its assertion lines between all rows.
  for (const Pin& pin : kPins) {
    SCOPED_TRACE(std::string(pin.kind) + " " + pin.seed + " " + pin.entity + "/" + std::to_string(pin.row));
    generate::ValueSpec spec = at(pin.entity, pin.row, pin.field, pin.purpose);
    // The sign decides whether a limit exists at all, so a negative limit cannot be pinned in this
    // table; the password refusal test covers one.
    if (pin.maxLength >= 0) spec = limited(spec, pin.maxLength);
    spec.MinValue = pin.minValue;
    spec.MaxValue = pin.maxValue;
    if (*pin.setting != '\0') spec.Settings.push_back({std::string(kPatternSetting), pin.setting});
    const seed::Draws seed(pin.seed);
    const std::string_view kind = pin.kind;
    // Starts as an empty success so that the branches below can assign to it; each of them
    // overwrites it before it is read.
    fault::Result<std::string> got = std::string();
    if (kind == "birth_date") {
      got = testing::Written(BirthDate, seed, spec);
    } else if (kind == "password") {
      got = Password(seed, spec);
    } else if (kind == "sku") {
      got = Sku(seed, spec);
    } else {
      // The kind doubles as the name of a field type, for example "decimal", so a new row of
      // another type needs no new branch as long as ReadType knows its name.
      spec.Type = recipe::ReadType(kind);
      got = testing::Written(FromType, seed, spec);
    }
    ASSERT_TRUE(got.ok()) << got.error().Text();
    EXPECT_EQ(*got, pin.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Birth dates

TEST(BirthDate, StaysWithinTheRangeAndTheCalendar) {
  // Collects the years drawn. With 3000 rows over 78 years there are about 38 draws to a year,
  // enough for the first, the last and every year between to turn up.
  std::set<int> years;
  for (std::int64_t row = 0; row < 3000; ++row) {
    fault::Result<std::string> date = testing::Written(BirthDate, kDemo, at("person", row, "born"));
    ASSERT_TRUE(date.ok());
    EXPECT_TRUE(CalendarDate(*date)) << *date;
    // Comparing text is enough for the range: with four-digit years and two-digit months and days,
    // alphabetical order is date order.
    EXPECT_GE(*date, "1930-01-01");
    EXPECT_LE(*date, "2007-12-31");
    years.insert(std::stoi(date->substr(0, 4)));
  }
  EXPECT_EQ(*years.begin(), 1930);
  EXPECT_EQ(*years.rbegin(), 2007);
  // 2007 - 1930 + 1 = 78, so a gap in the years fails here even when both ends were reached.
  EXPECT_EQ(years.size(), 78u);
}

// The limit of 3 is shorter than the ten characters of a date, and the agreed date differs from
// the drawn one. Equal results show that neither changes the draw nor causes a refusal.
TEST(BirthDate, ReadsNoAgreementAndNoLimit) {
  generate::ValueSpec plain = at("person", 5, "born");
  generate::ValueSpec agreed = limited(plain, 3);
  agreed.Agrees = provider::NewAgreement({{"birth_date", "1999-09-09"}});
  EXPECT_EQ(*testing::Written(BirthDate, kDemo, plain), *testing::Written(BirthDate, kDemo, agreed));
}

// The cases cover each branch of the leap rule: 1931 is not divisible by 4, 1932 is, 1900 and 2100
// are divisible by 100 but not by 400, and 2000, 2400 and year 0 are divisible by 400.
TEST(Calendar, LeapYearsOfTheGregorianCalendar) {
  struct Case {
    std::int64_t year;
    int february;
  } const cases[] = {{1900, 28}, {1931, 28}, {1932, 29}, {2000, 29}, {2004, 29}, {2100, 28}, {2400, 29}, {0, 29}};
  for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.year, 2), c.february) << c.year;
  EXPECT_EQ(DaysInMonth(2001, 4), 30);
  EXPECT_EQ(DaysInMonth(2001, 12), 31);
}

// The fixed counts can be checked by hand. From 1930 to 1970 there are 40 × 365 = 14600 days and
// 10 leap days, which gives -14610. The birth range has 78 × 365 = 28470 days and 19 leap days, so
// 28489 dates. The step from 28 February to 1 March 2000 is 2 because of the 29th.
TEST(Calendar, DayCountsRoundTripAndKnowTheEpoch) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1930, 1, 1), -14610);
  EXPECT_EQ(DaysFromCivil(2008, 1, 1) - DaysFromCivil(1930, 1, 1), 28489);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1) - DaysFromCivil(2000, 2, 28), 2);
  EXPECT_EQ(DaysFromCivil(1, 1, 1), -719162);
  // Every day of four centuries, crossing the years a wrong leap rule breaks.
  std::int64_t year = 1600;
  // Together with year this is a calendar kept by hand, advanced one day per turn and compared
  // with CivilFromDays. It starts on the same date as the day count of the loop, and the two must
  // move in step.
  int month = 1, day = 1;
  for (std::int64_t days = DaysFromCivil(1600, 1, 1); days < DaysFromCivil(2401, 1, 1); ++days) {
    std::int64_t y = 0;
    int m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    // Asserted rather than expected: once the two calendars part, each later day would fail as
    // well and bury the first wrong date.
    ASSERT_EQ(std::make_tuple(y, m, d), std::make_tuple(year, month, day)) << days;
    ASSERT_EQ(DaysFromCivil(y, m, d), days);
    // Carries from day to month to year. After 31 December the day becomes 32, so it returns to 1,
    // the month becomes 13 and returns to 1, and the year goes up. The length of February comes
    // from DaysInMonth, whose leap rule is tested separately above.
    if (++day > DaysInMonth(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Plain names

// The plain spellings below are recomputed with Python's unicodedata by
// tests/values/producers_reference.py.
TEST(AsciiName, SpellsNamesInPlainLetters) {
  // An empty plain spelling is a valid result, not a failure: names in other scripts or of blanks
  // alone leave nothing. The byte \xff is not valid UTF-8 and is dropped while the letters after
  // it stay; its literal is split because a, b and c would otherwise be read as more hex digits.
  struct Case {
    std::string_view name, plain;
  } const cases[] = {
      // names:begin
      {"Łucja", "lucja"},     {"Nowak-Żak", "nowakzak"}, {"Zoë", "zoe"},        {"O'Brien", "obrien"},
      {"José María", "josemaria"}, {"Ørsted", "orsted"},  {"Þór", "thor"},      {"Straße", "strasse"},
      {"Æsa Œuvre", "aesaoeuvre"}, {"İlkay", "ilkay"},     {"Işık", "isik"},     {"Đorđe", "dorde"},
      {"STRASSE", "strasse"}, {"ẞ", "ss"},               {"Anna2", "anna2"},   {"Αλέξης", ""},
      {"李", ""},              {"", ""},                  {"   ", ""},
      {"Å\u0301sa", "asa"},   {"e\u0301", "e"},          {"\xff" "abc", "abc"},    {"Müller", "muller"},
      {"Dvořák", "dvorak"},   {"Ñúñez", "nunez"},        {"Ǆemal", "emal"},  // a compatibility ligature: no canonical parts
      // names:end
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiName(c.name), c.plain) << c.name;
}

// An ASCII name keeps its letters, lower-cased, and its digits, and drops every other byte:
// every byte at every place of names of every length up to 20, around the word-wide steps.
TEST(AsciiName, KeepsTheLettersAndDigitsOfAnAsciiNameAtEveryPlace) {
  // Capitals and small letters alternate, so neighbouring places need different treatment. The
  // text has 22 characters, which leaves room for the longest base of 20.
  const std::string_view letters = "aZbYcXdWeVfUgThSiRjQkP";
  // A byte-at-a-time model of the expected result, kept simple so it can be trusted by reading it.
  // The two conditions exclude each other, as the second looks at the original character and not
  // at the lowered one, so nothing is added twice.
  const auto plain = [](std::string_view name) {
    std::string out;
    for (const char c : name) {
      if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
    }
    return out;
  };
  for (std::size_t length = 1; length <= 20; ++length) {
    const std::string base(letters.substr(0, length));
    EXPECT_EQ(AsciiName(base), plain(base));
    for (std::size_t at = 0; at < length; ++at) {
      // Covers the ASCII range except NUL. With 210 places over the twenty lengths and 127 bytes
      // at each, this makes 26670 names.
      for (int byte = 1; byte < 0x80; ++byte) {
        // Starts again from the base for each byte, so exactly one place differs from plain
        // letters.
        std::string name = base;
        name[at] = static_cast<char>(byte);
        ASSERT_EQ(AsciiName(name), plain(name)) << "byte " << byte << " at " << at << " of " << length;
      }
    }
  }
}

// A name ending in a combining mark, which is dropped, is spelled by ICU as a whole; without
// the mark a name of ASCII and letters below U+0250 is spelled letter by letter. Both agree
// for every such letter, alone and between others.
TEST(AsciiName, SpellsLatinLettersOneByOneAsICUSpellsTheWholeName) {
  // Writes the two-byte form of UTF-8, which is right from U+0080 to U+07FF and so for every
  // letter used here. For "ł", U+0142, the first byte is 0xC0 | 5 = 0xC5 and the second 0x80 | 2 =
  // 0x82.
  const auto utf8 = [](char32_t c) {
    return std::string{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  };
  // Appending the mark must leave the spelling unchanged, so each pair of calls differs in the way
  // taken and not in the expected answer.
  const std::string mark = "\u0301";
  for (char32_t c = 0x80; c < 0x250; ++c) {
    const std::string letter = utf8(c);
    EXPECT_EQ(AsciiName(letter), AsciiName(letter + mark)) << "U+" << std::hex << static_cast<int>(c);
    // Steps by 13 to keep the pairs few: 36 second letters for each of the 464 first ones, instead
    // of 464.
    for (char32_t d = 0x80; d < 0x250; d += 13) {
      // Puts the letter after ASCII, next to another non-ASCII letter, and at the very end, with a
      // dropped hyphen, a capital and a digit between.
      const std::string name = "Ab" + letter + utf8(d) + "-Z9" + letter;
      EXPECT_EQ(AsciiName(name), AsciiName(name + mark)) << "U+" << std::hex << static_cast<int>(c) << " U+"
                                                         << static_cast<int>(d);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// E-mail addresses

// List functions that hand out fixed names and record what they were asked.
struct Lists {
  std::vector<std::string> given = {"Anna"};
  std::vector<std::string> surnames = {"Kowalski"};
  // Filled in call order by every function made with of, whichever list it serves.
  std::vector<generate::ValueSpec> asked;
  bool fail = false;

  // The returned function holds this object and the names by reference, so both must outlive it.
  // Names and the fail flag are read when it is called, so a test may set them after construction.
  // The request is recorded before the failure is decided, which means a failing call is recorded
  // too.
  NameEntries of(const std::vector<std::string>& names) {
    return [this, &names](const generate::ValueSpec& bare) -> fault::Result<corpus::Held> {
      asked.push_back(bare);
      if (fail) return fault::Error::New(fault::Kind::kConfig, "this build has no first-names-female for xx-XX");
      return corpus::Held(std::make_shared<const corpus::List>(names));
    };
  }
};

// Splits at the first at sign. If there were none, both this and domainOf would return the whole
// text: substr up to npos takes everything, and npos + 1 wraps to 0.
std::string localOf(std::string_view address) { return std::string(address.substr(0, address.find('@'))); }
std::string domainOf(std::string_view address) { return std::string(address.substr(address.find('@') + 1)); }

// Gathers the local parts over 400 rows, after removing the number, and compares the set as a
// whole. That fails both on a shape that never appears and on one not listed.
TEST(Email, BuildsEveryShapeFromTheAgreedNames) {
  Lists lists;
  std::set<std::string> locals, domains;
  for (std::int64_t row = 0; row < 400; ++row) {
    generate::ValueSpec spec = at("customer", row, "email");
    spec.Agrees = provider::NewAgreement({{"given_name", "Łucja"}, {"surname", "Nowak-Żak"}});
    fault::Result<std::string> address = testing::Written(Email, kDemo, spec, lists.of(lists.given), lists.of(lists.surnames));
    ASSERT_TRUE(address.ok());
    std::string local = localOf(*address);
    // The agreed names hold no digits, so a final digit must belong to the added number. Two
    // characters are then removed, turning "lucja.nowakzak55" into "lucja.nowakzak"; the size
    // check keeps the index of the last but one in range.
    if (local.size() >= 2 && std::isdigit(static_cast<unsigned char>(local.back()))) {
      ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(local[local.size() - 2]))) << *address;
      local.resize(local.size() - 2);
    }
    locals.insert(local);
    domains.insert(domainOf(*address));
  }
  EXPECT_TRUE(lists.asked.empty());  // agreed names need no list
  EXPECT_EQ(locals, (std::set<std::string>{"lucja.nowakzak", "lnowakzak", "lucjanowakzak", "lucja_nowakzak",
                                            "nowakzak.lucja"}));
  EXPECT_EQ(domains, (std::set<std::string>{"example.com", "example.net", "example.org"}));
}

// Whole addresses, recomputed from the seed's definition and unicodedata by
// tests/values/producers_reference.py: every shape, names that fold to other letters or to
// none, agreed empty names, cuts at the point, the underline and inside the number, and names
// picked from the lists (the given names Anna, Łucja, Zoë; the surnames Kowalski, Nowak-Żak,
// Ørsted) when the row agrees on none.
TEST(Email, GivesTheAddressesComputedApart) {
  struct Case {
    // With picked false, the names are agreed even when both are empty, and row 0 then gives
    // "user". With picked true, the row has no agreement and the same coordinate gives
    // "anna_kowalski" from the lists. The room for the local part is the limit less 12, the at
    // sign and the domain: a limit of 20 leaves 8, so "akowalski48" becomes "akowalsk".
    std::string_view given, surname;
    bool picked;
    std::int64_t row, maxLength;  // -1: no limit
    std::string_view expected;
  } const cases[] = {
      // emails:begin
      {"Anna", "Kowalski", false, 1, -1, "anna.kowalski@example.org"},
      {"Anna", "Kowalski", false, 2, -1, "akowalski48@example.net"},
      {"Anna", "Kowalski", false, 13, -1, "annakowalski@example.com"},
      {"Anna", "Kowalski", false, 0, -1, "anna_kowalski@example.org"},
      {"Anna", "Kowalski", false, 3, -1, "kowalski.anna39@example.org"},
      {"Anna", "Kowalski", false, 9, -1, "anna.kowalski55@example.com"},
      {"Łucja", "Nowak-Żak", false, 9, -1, "lucja.nowakzak55@example.com"},
      {"Łucja", "Nowak-Żak", false, 14, -1, "lucjanowakzak@example.com"},
      {"Zoë", "Straße", false, 3, -1, "strasse.zoe39@example.org"},
      {"İlkay", "Ørsted", false, 2, -1, "iorsted48@example.net"},
      {"Þór", "Dvořák", false, 0, -1, "thor_dvorak@example.org"},
      {"Æsa", "Œuvre", false, 25, -1, "aesaoeuvre@example.net"},
      {"李", "Αλέξης", false, 5, -1, "user70@example.com"},
      {"", "Nowak", false, 1, -1, "nowak@example.org"},
      {"Zoë", "-", false, 2, -1, "zoe48@example.net"},
      {"", "", false, 0, -1, "user@example.org"},
      {"Anna", "Kowalski", false, 3, 13, "k@example.org"},
      {"Anna", "Kowalski", false, 1, 17, "anna@example.org"},
      {"Anna", "Kowalski", false, 0, 17, "anna@example.org"},
      {"Anna", "Kowalski", false, 2, 20, "akowalsk@example.net"},
      {"Anna", "Kowalski", false, 5, 26, "anna_kowalski7@example.com"},
      {"Anna", "Kowalski", false, 3, 27, "kowalski.anna39@example.org"},
      {"Łucja", "Nowak-Żak", false, 3, 17, "nowak@example.org"},
      {"李", "Αλέξης", false, 5, 13, "u@example.com"},
      {"Anna", "Kowalski", false, 13, 200, "annakowalski@example.com"},
      {"", "", true, 0, -1, "anna_kowalski@example.org"},
      {"", "", true, 1, -1, "anna.orsted@example.org"},
      {"", "", true, 2, -1, "aorsted48@example.net"},
      {"", "", true, 3, -1, "orsted.lucja39@example.org"},
      {"", "", true, 4, -1, "zoe.kowalski@example.net"},
      {"", "", true, 6, 22, "anna_kowal@example.com"},
      // emails:end
      // Names longer together than an address builds from on the stack, in the shape of row 13
      // above: joined, with no number, at example.com.
      {"Abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefgh", "Kowalski", false, 13, -1,
       "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghkowalski@example.com"},
  };
  Lists lists;
  // The expected addresses of the picked rows hold for these entries in this order.
  lists.given = {"Anna", "Łucja", "Zoë"};
  lists.surnames = {"Kowalski", "Nowak-Żak", "Ørsted"};
  for (const Case& c : cases) {
    generate::ValueSpec spec = at("customer", c.row, "email");
    if (c.maxLength >= 0) spec = limited(spec, c.maxLength);
    // Agreeing on an empty name is not the same as agreeing on none, so the choice rests on the
    // flag and not on whether the texts are empty.
    if (!c.picked) {
      spec.Agrees =
          provider::NewAgreement({{"given_name", std::string(c.given)}, {"surname", std::string(c.surname)}});
    }
    fault::Result<std::string> address = testing::Written(Email, kDemo, spec, lists.of(lists.given), lists.of(lists.surnames));
    ASSERT_TRUE(address.ok()) << address.error().Text();
    EXPECT_EQ(*address, c.expected) << c.given << " " << c.surname << " row " << c.row << " limit " << c.maxLength;
  }
}

// The agreement on gender, the limit and the values are set so that their absence from the
// recorded requests means something. A request to a list keeps the coordinate and drops the rest,
// as a limit of 40 concerns the address and not a name.
TEST(Email, PicksNamesWithABareRequestWhenTheRowHasNone) {
  Lists lists;
  generate::ValueSpec spec = limited(at("customer", 3, "email"), 40);
  spec.Agrees = provider::NewAgreement({{"gender", "female"}});
  spec.Values = {"x"};
  fault::Result<std::string> address = testing::Written(Email, kDemo, spec, lists.of(lists.given), lists.of(lists.surnames));
  ASSERT_TRUE(address.ok());
  // Row 3 draws the shape "kowalski.anna" with a number, which holds the whole given name; a row
  // that draws the initial alone would not satisfy this.
  EXPECT_NE(address->find("anna"), std::string::npos);
  // One request for each of the two lists, so neither is asked twice.
  ASSERT_EQ(lists.asked.size(), 2u);
  for (const generate::ValueSpec& bare : lists.asked) {
    EXPECT_EQ(bare.At.Entity, "customer");
    EXPECT_EQ(bare.At.Row, 3);
    EXPECT_EQ(bare.At.Field, "email");
    EXPECT_EQ(bare.At.Purpose, "value");
    EXPECT_EQ(bare.Agrees, provider::Agreement());
    EXPECT_FALSE(bare.HasMaxLength);
    EXPECT_TRUE(bare.Values.empty());
  }
}

// The text must arrive exactly as the list gave it, with nothing added around it, because it
// already tells the user what is wrong.
TEST(Email, PassesOnAFailureOfTheLists) {
  Lists lists;
  lists.fail = true;
  fault::Result<std::string> address =
      testing::Written(Email, kDemo, at("customer", 1, "email"), lists.of(lists.given), lists.of(lists.surnames));
  ASSERT_FALSE(address.ok());
  EXPECT_EQ(address.error().Text(), "this build has no first-names-female for xx-XX");
}

// When one name folds to nothing, the other stands alone without a separator; when both do, "user"
// takes their place. Twenty rows are tried so that this is seen under different shapes.
TEST(Email, NamesWithoutPlainLettersStillMakeAnAddress) {
  struct Case {
    std::string_view given, surname, local;
  } const cases[] = {{"李", "Αλέξης", "user"}, {"'", "Nowak", "nowak"}, {"Zoë", "-", "zoe"}};
  Lists lists;
  for (const Case& c : cases) {
    for (std::int64_t row = 0; row < 20; ++row) {
      generate::ValueSpec spec = at("customer", row, "email");
      spec.Agrees = provider::NewAgreement({{"given_name", std::string(c.given)}, {"surname", std::string(c.surname)}});
      fault::Result<std::string> address = testing::Written(Email, kDemo, spec, lists.of(lists.given), lists.of(lists.surnames));
      ASSERT_TRUE(address.ok());
      std::string local = localOf(*address);
      // Shortens only a longer local part. Without the check, resize would pad a shorter one with
      // NUL characters and blur the failure message.
      if (local.size() > c.local.size()) local.resize(c.local.size());  // a two-digit number may follow
      EXPECT_EQ(local, c.local) << *address;
    }
  }
}

// A limit of 13 leaves one character for the local part, so the at sign must stand at index 1 in
// every shape. A limit of 12 is the first one refused, and the refusal names the field and the
// smallest limit that works.
TEST(Email, FitsTheLimitAndRefusesOneBelowTheShortest) {
  Lists lists;
  for (std::int64_t row = 0; row < 50; ++row) {
    fault::Result<std::string> address =
        testing::Written(Email, kDemo, limited(at("customer", row, "email"), 13), lists.of(lists.given), lists.of(lists.surnames));
    ASSERT_TRUE(address.ok());
    EXPECT_EQ(address->size(), 13u) << *address;
    EXPECT_EQ(address->find('@'), 1u) << *address;
  }
  fault::Result<std::string> refused =
      testing::Written(Email, kDemo, limited(at("customer", 0, "email"), 12), lists.of(lists.given), lists.of(lists.surnames));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(fault::KindOf(refused.error()), fault::Kind::kConfig);
  EXPECT_EQ(refused.error().Text(),
            "an email address here is at least 13 characters, one letter, the at sign and a domain such as "
            "example.com, and email accepts 12");
  EXPECT_EQ(refused.error().Instead(), "raise max_length to 13 or more");
}

// The limit of 17 leaves five characters, which ends the dotted shape exactly on its separator.
// Other shapes are cut inside a name, as "akowalski" to "akowa", so for them the test asks only
// that no separator is left at the end.
TEST(Email, ACutJustAfterThePointDropsThePoint) {
  Lists lists;
  int seen = 0;
  for (std::int64_t row = 0; row < 300; ++row) {
    const generate::ValueSpec spec = at("customer", row, "email");
    // The same request is drawn without and with the limit, so the uncut address tells which shape
    // the cut one came from.
    const std::string whole = *testing::Written(Email, kDemo, spec, lists.of(lists.given), lists.of(lists.surnames));
    // Room for five characters: "anna." of the dotted shape is cut to "anna".
    const std::string cut = *testing::Written(Email, kDemo, limited(spec, 17), lists.of(lists.given), lists.of(lists.surnames));
    EXPECT_LE(cut.size(), 17u);
    // Shortening takes characters from the local part alone; the domain stays the one drawn
    // without a limit.
    EXPECT_EQ(domainOf(cut), domainOf(whole));
    const char last = localOf(cut).back();
    EXPECT_TRUE(last != '.' && last != '_') << cut;
    if (whole.rfind("anna.kowalski", 0) == 0) {
      EXPECT_EQ(localOf(cut), "anna") << whole;
      ++seen;
    }
  }
  // Guards the conditional check above: if no row drew the dotted shape, the test would otherwise
  // pass without having looked at it.
  EXPECT_GT(seen, 0);
}

// ---------------------------------------------------------------------------------------------
// Passwords

TEST(Password, HoldsEveryClassWithinItsLengthAndNeverStartsAFormula) {
  // Four alphabets with no character in common, so a match in one class cannot count for another.
  // The symbols include =, +, - and @, which may stand anywhere but first.
  const std::string_view lower = "abcdefghijklmnopqrstuvwxyz", upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                         digits = "0123456789", symbols = "!#$%&*+-=?@^_";
  struct Case {
    // A limit below 12 fixes the length at the limit itself, one between 12 and 16 lowers the
    // upper end, and one above 16 changes nothing: 5 gives 5, 14 gives 12 to 14, and 200 gives 12
    // to 16.
    std::int64_t maxLength;  // -1: none
    std::size_t shortest, longest;
  } const cases[] = {{-1, 12, 16}, {4, 4, 4}, {5, 5, 5}, {12, 12, 12}, {14, 12, 14}, {16, 12, 16}, {200, 12, 16}};
  for (const Case& c : cases) {
    std::set<std::size_t> lengths;
    for (std::int64_t row = 0; row < 400; ++row) {
      generate::ValueSpec spec = at("account", row, "password");
      if (c.maxLength >= 0) spec = limited(spec, c.maxLength);
      fault::Result<std::string> made = Password(kDemo, spec);
      ASSERT_TRUE(made.ok());
      const std::string& p = *made;
      lengths.insert(p.size());
      EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](char ch) { return inClass(ch, lower); })) << p;
      EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](char ch) { return inClass(ch, upper); })) << p;
      EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](char ch) { return inClass(ch, digits); })) << p;
      EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](char ch) { return inClass(ch, symbols); })) << p;
      EXPECT_TRUE(std::all_of(p.begin(), p.end(), [&](char ch) {
        return inClass(ch, lower) || inClass(ch, upper) || inClass(ch, digits) || inClass(ch, symbols);
      })) << p;
      EXPECT_FALSE(inClass(p.front(), "=+-@")) << p;
    }
    // The set is ordered, so its first and last entries are the shortest and longest seen.
    // Requiring equality shows that both ends of the range are reached, not just respected.
    EXPECT_EQ(*lengths.begin(), c.shortest) << c.maxLength;
    EXPECT_EQ(*lengths.rbegin(), c.longest) << c.maxLength;
  }
}

// 3 is the largest limit refused. 0 and -2 show that a limit which is set is taken literally and
// quoted as given, not read as having none.
TEST(Password, RefusesALimitBelowOneOfEachClass) {
  for (std::int64_t maxLength : {3, 0, -2}) {
    fault::Result<std::string> made = Password(kDemo, limited(at("account", 1, "secret"), maxLength));
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(fault::KindOf(made.error()), fault::Kind::kConfig);
    EXPECT_EQ(made.error().Text(),
              "a password holds a lowercase letter, an uppercase letter, a digit and a symbol, so it needs at "
              "least 4 characters, and secret accepts " +
                  std::to_string(maxLength));
    EXPECT_EQ(made.error().Instead(), "raise max_length to 4 or more");
  }
}

// ---------------------------------------------------------------------------------------------
// Patterns and article codes

TEST(CheckPattern, RefusesWhatAPatternCannotBe) {
  // One character over the limit. The case of 64 letters and "ł" is also 65 characters, though 66
  // bytes, so length is counted in characters. It is refused for its length although "ł" is not
  // allowed either, which fixes the order of the two checks.
  const std::string tooLong(65, '#');
  struct Case {
    // The patterns with an empty message mark the edges of what is accepted: exactly 64
    // characters, a single placeholder, and a space or a tilde, the first and last printable ASCII
    // characters. Refused characters appear escaped in the message, so a tab is shown as \t and a
    // backslash is doubled.
    std::string pattern;
    std::string message;  // empty: accepted
    std::string hint;
  } const cases[] = {
      {"", "the pattern is empty",
       "write a pattern such as \"?\?\?-#####\", in quotes. Unquoted in a recipe, a # after a space starts a "
       "comment, so pattern: ### is read as nothing"},
      {tooLong, "the pattern is 65 characters long, and a pattern takes at most 64",
       "shorten it to 64 characters or fewer"},
      {std::string(64, '#'), "", ""},
      {std::string(64, 'l') + "ł", "the pattern is 65 characters long, and a pattern takes at most 64",
       "shorten it to 64 characters or fewer"},
      {"AB\\#", "the pattern \"AB\\\\#\" holds a backslash, which a pattern does not take",
       "leave the backslash out. A pattern takes # for a digit, ? for a capital letter, * for either, and any "
       "other printable ASCII character as it is written"},
      {"ŁÓ-##", "the pattern \"ŁÓ-##\" holds 'Ł', which a pattern does not take",
       "write it with # for a digit, ? for a capital letter, * for either, and any other printable ASCII "
       "character as it is written"},
      {"A\t#", "the pattern \"A\\t#\" holds '\\t', which a pattern does not take",
       "write it with # for a digit, ? for a capital letter, * for either, and any other printable ASCII "
       "character as it is written"},
      {"A\xff#", "the pattern \"A\\xff#\" holds '\\xff', which a pattern does not take",
       "write it with # for a digit, ? for a capital letter, * for either, and any other printable ASCII "
       "character as it is written"},
      {"ABC-123", "the pattern \"ABC-123\" has no #, ? or *, so every value would be \"ABC-123\"",
       "put # for a digit, ? for a capital letter or * for either where the value should change"},
      {"=##", "the pattern \"=##\" begins with \"=\", and a spreadsheet opening the data reads a value beginning "
              "with = + - or @ as a formula",
       "begin the pattern with a letter, a digit, #, ? or *"},
      {"-??", "the pattern \"-?\?\" begins with \"-\", and a spreadsheet opening the data reads a value beginning "
              "with = + - or @ as a formula",
       "begin the pattern with a letter, a digit, #, ? or *"},
      {"PL-?\?-####", "", ""},
      {"*", "", ""},
      {" #~", "", ""},
  };
  for (const Case& c : cases) {
    const fault::Status checked = CheckPattern(c.pattern);
    if (c.message.empty()) {
      EXPECT_TRUE(checked.ok()) << c.pattern << ": " << checked.error().Text();
      // An accepted pattern has no error to compare, so the checks below must be skipped.
      continue;
    }
    ASSERT_FALSE(checked.ok()) << c.pattern;
    EXPECT_EQ(fault::KindOf(checked.error()), fault::Kind::kConfig);
    EXPECT_EQ(checked.error().Text(), c.message);
    EXPECT_EQ(checked.error().Instead(), c.hint);
  }
}

// Checks the fixed and the drawn places separately, by index, over 200 rows that differ in the row
// number alone.
TEST(Sku, FollowsThePatternPlaceByPlace) {
  generate::ValueSpec spec = at("product", 0, "code");
  // Settings of other names are passed over, and the first entry named pattern wins. Had the last
  // one counted, the code would be a single digit and the size check would fail.
  spec.Settings = {{"other", "x"}, {std::string(kPatternSetting), "PL-?\?-####"}, {"pattern", "#"}};
  for (std::int64_t row = 0; row < 200; ++row) {
    spec.At.Row = row;
    const std::string code = *Sku(kDemo, spec);
    // Three characters of "PL-", two letters, a hyphen and four digits make 10. Asserted first,
    // because the indexes up to 9 below rely on it.
    ASSERT_EQ(code.size(), 10u);
    EXPECT_EQ(code.substr(0, 3), "PL-");
    EXPECT_EQ(code[5], '-');
    for (int i : {3, 4}) EXPECT_TRUE(inClass(code[static_cast<std::size_t>(i)], kPatternLetters)) << code;
    for (int i : {6, 7, 8, 9}) EXPECT_TRUE(inClass(code[static_cast<std::size_t>(i)], kPatternDigits)) << code;
  }
  // With no pattern setting the fallback applies: three letters, a hyphen at index 3 and five
  // digits, 9 characters in all.
  const std::string fallback = *Sku(kDemo, at("product", 1, "code"));
  ASSERT_EQ(fallback.size(), 9u);
  EXPECT_EQ(fallback[3], '-');
}

// Limits of 8 and 9 stand on either side of the fallback's length, so an exact fit must be
// accepted.
TEST(Sku, RefusesABadPatternAndATooShortField) {
  generate::ValueSpec spec = limited(at("product", 0, "code"), 8);
  fault::Result<std::string> refused = Sku(kDemo, spec);  // the fallback has 9 characters
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().Text(), "every value of the pattern \"?\?\?-#####\" is 9 characters long, and code accepts 8");
  EXPECT_EQ(refused.error().Instead(), "raise max_length to 9 or more, or write a shorter pattern");
  EXPECT_TRUE(Sku(kDemo, limited(at("product", 0, "code"), 9)).ok());

  // A pattern that is given but empty is refused and not replaced by the fallback, which serves
  // only when the setting is absent.
  spec.Settings = {{"pattern", ""}};
  refused = Sku(kDemo, spec);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().Text(), "the pattern is empty");
}

}  // namespace
}  // namespace rvane::values
