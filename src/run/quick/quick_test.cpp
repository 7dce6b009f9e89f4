/*
 * Tests the quick engine from a request's checks to its values, along with the reading of counts
 * and the drawing of seeds. Requests are built by asking, which fixes the seed so that results
 * repeat, and valuesOf collects what Each hands to its callback. Check is held to the exact
 * refusal it returns and to the requests it lets through; Each is held to its values, their
 * dependence on seed and count, and the failures that end it. The two lists at the top serve both
 * as expected answers and as input.
 */
#include "run/quick/quick.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

namespace rvane::run::quick {
namespace {

using Strings = std::vector<std::string>;

// Compared whole and in order with the Allowed list of an unknown generator, so a new name has to
// go in at its sorted place.
const Strings kNames = {"aba",       "bic",   "birth_date", "card",        "city",   "currency", "ean",
                        "email",     "first_name", "gender", "iban",     "imei",   "isbn",     "last_name",
                        "nip",       "password",   "pesel",  "pl_id_card", "postal_code",      "region",
                        "regon",     "sku",        "ssn",    "uuid",     "vin"};
const Strings kGenders = {"1", "2", "f", "female", "k", "kobieta", "m", "male", "man", "mezczyzna",
                          "m\u0119\u017cczyzna", "woman"};

// Fills Request by position, so a change in the order of its fields has to be followed here. The
// seed is the same for all requests; a test that needs another sets it afterwards.
Request asking(std::string generator, std::string locale = "", std::map<std::string, std::string> agrees = {},
               std::map<std::string, std::string> settings = {}, std::int64_t count = 1) {
  return Request{std::move(generator), std::move(locale), "seed", std::move(agrees), count, std::move(settings)};
}

// Copies each view into a string of its own, so the result does not depend on how long the view
// stays valid. A failure of Each is recorded without ending the test, and the values taken before
// it are still returned.
std::vector<std::string> valuesOf(const Request& request) {
  std::vector<std::string> got;
  fault::Status done = Each(request, [&](std::string_view v) {
    got.emplace_back(v);
    return fault::Ok();
  });
  EXPECT_TRUE(done.ok()) << done.error().Text();
  return got;
}

// The rows reach both ends of the 64-bit range and one step past each. A refused text comes with a
// count of 0, just as "0" does, so only the refusal tells the two apart.
TEST(Quick, CountFrom) {
  struct Case {
    std::string_view text;
    std::int64_t count;
    bool whole;
  } cases[] = {
      {"10", 10, true},
      {"+3", 3, true},
      {"-2", -2, true},
      {"0", 0, true},
      {"-0", 0, true},
      {"007", 7, true},
      {"9223372036854775807", INT64_MAX, true},
      {"-9223372036854775808", INT64_MIN, true},
      {"9223372036854775808", 0, false},
      {"-9223372036854775809", 0, false},
      {"99999999999999999999", 0, false},
      {"ten", 0, false},
      {"1e3", 0, false},
      {" 5", 0, false},
      {"5 ", 0, false},
      {"", 0, false},
      {"+", 0, false},
      {"-", 0, false},
      {"+-3", 0, false},
      {"0x10", 0, false},
      {"1_000", 0, false},
      {"\xd9\xa3", 0, false},  // an Arabic-Indic digit is not an ordinary one
  };
  for (const Case& c : cases) {
    const auto [count, refusal] = CountFrom(c.text);
    EXPECT_EQ(count, c.count) << c.text;
    if (c.whole) {
      EXPECT_FALSE(refusal.Refused()) << c.text;
    } else {
      EXPECT_EQ(refusal.Kind, RequestRefusalKind::CountNotWhole) << c.text;
      // The refusal carries the text unaltered: " 5" keeps its blank.
      EXPECT_EQ(refusal.Value, c.text);
    }
  }
}

// Pins the order of the checks: name, count, locale, whether each role is read, the text of the
// gender, then of the date, and settings after roles. The first row is wrong in its name, locale,
// gender, setting and count, yet must report the name alone. Allowed can vary with the locale:
// gender is read by two generators when none is given, and by last_name as well under pl-PL.
TEST(Quick, CheckFindsTheFirstRefusalInOrder) {
  struct Case {
    std::string label;
    Request request;
    RequestRefusalKind kind;
    std::string value, role, locale, setting;
    Strings allowed;
  } cases[] = {
      // The name first, whatever else is wrong.
      {"unknown, bad all round", asking("no_such", "de-DE", {{"gender", "x"}}, {{"pattern", ""}}, 0),
       RequestRefusalKind::UnknownGenerator, "no_such", "", "", "", kNames},
      {"names are not folded", asking("PESEL"), RequestRefusalKind::UnknownGenerator, "PESEL", "", "", "", kNames},
      {"count before locale", asking("first_name", "de-DE", {}, {}, 0), RequestRefusalKind::CountNotPositive, "0", "", "",
       "", {}},
      {"negative count", asking("pesel", "", {}, {}, -2), RequestRefusalKind::CountNotPositive, "-2", "", "", "", {}},
      {"no word lists", asking("first_name", "de-DE"), RequestRefusalKind::Unavailable, "first_name", "", "de-DE", "",
       {"en-US", "pl-PL"}},
      {"locale before roles", asking("first_name", "de-DE", {{"birth_date", "x"}}), RequestRefusalKind::Unavailable,
       "first_name", "", "de-DE", "", {"en-US", "pl-PL"}},
      {"no postal register", asking("postal_code", "pl-PL"), RequestRefusalKind::Unavailable, "postal_code", "", "pl-PL",
       "", {"en-US"}},
      {"role not read under en-US", asking("last_name", "", {{"gender", "female"}}), RequestRefusalKind::RoleNotRead,
       "last_name", "gender", "", "", {"first_name", "pesel"}},
      {"role refused before the gender is read", asking("iban", "", {{"gender", "x"}}), RequestRefusalKind::RoleNotRead,
       "iban", "gender", "", "", {"first_name", "pesel"}},
      {"readers under the source's locale", asking("iban", "pl-PL", {{"gender", "female"}}),
       RequestRefusalKind::RoleNotRead, "iban", "gender", "pl-PL", "", {"first_name", "last_name", "pesel"}},
      {"roles in sorted order", asking("first_name", "", {{"gender", "f"}, {"birth_date", "1980-01-01"}}),
       RequestRefusalKind::RoleNotRead, "first_name", "birth_date", "", "", {"pesel"}},
      {"unreadable gender", asking("pesel", "", {{"gender", "x"}}), RequestRefusalKind::UnreadableGender, "x", "gender",
       "", "", kGenders},
      {"empty gender", asking("pesel", "", {{"gender", ""}}), RequestRefusalKind::UnreadableGender, "", "gender", "", "",
       kGenders},
      {"gender before date", asking("pesel", "", {{"gender", "x"}, {"birth_date", "never"}}),
       RequestRefusalKind::UnreadableGender, "x", "gender", "", "", kGenders},
      {"no 30 February", asking("pesel", "", {{"birth_date", "1980-02-30"}}), RequestRefusalKind::UnreadableDate,
       "1980-02-30", "birth_date", "", "", {}},
      {"no month 13", asking("pesel", "", {{"birth_date", "1980-13-01"}}), RequestRefusalKind::UnreadableDate,
       "1980-13-01", "birth_date", "", "", {}},
      {"1900 was no leap year", asking("pesel", "", {{"birth_date", "1900-02-29"}}), RequestRefusalKind::UnreadableDate,
       "1900-02-29", "birth_date", "", "", {}},
      {"two digits each", asking("pesel", "", {{"birth_date", "1980-2-03"}}), RequestRefusalKind::UnreadableDate,
       "1980-2-03", "birth_date", "", "", {}},
      {"day zero", asking("pesel", "", {{"birth_date", "1980-01-00"}}), RequestRefusalKind::UnreadableDate, "1980-01-00",
       "birth_date", "", "", {}},
      {"roles before settings", asking("sku", "", {{"gender", "f"}}, {{"pattern", ""}}), RequestRefusalKind::RoleNotRead,
       "sku", "gender", "", "", {"first_name", "pesel"}},
      {"setting not taken", asking("email", "", {}, {{"pattern", "X#"}}), RequestRefusalKind::SettingNotRead, "email",
       "", "", "pattern", {"sku"}},
      {"setting refused", asking("sku", "", {}, {{"pattern", ""}}), RequestRefusalKind::SettingRefused, "", "", "",
       "pattern", {}},
  };
  for (const Case& c : cases) {
    // Adds the row's label to each failure below, since the rows share the same lines.
    SCOPED_TRACE(c.label);
    const RequestRefusal got = Check(c.request);
    // Compared as names so that a failure prints a readable kind; each kind has a name of its own,
    // so equal names mean equal kinds.
    EXPECT_EQ(String(got.Kind), String(c.kind));
    EXPECT_EQ(got.Value, c.value);
    EXPECT_EQ(got.Role, c.role);
    EXPECT_EQ(got.Locale, c.locale);
    EXPECT_EQ(got.Setting, c.setting);
    EXPECT_EQ(got.Allowed, c.allowed);
    // Holds both ways: a refused setting must bring a reason, and no other kind may.
    EXPECT_EQ(got.Reason.has_value(), c.kind == RequestRefusalKind::SettingRefused);
  }
}

TEST(Quick, SettingRefusedCarriesTheChecksOwnFailure) {
  const RequestRefusal got = Check(asking("sku", "", {}, {{"pattern", ""}}));
  // Has to end the test when there is no reason, because the lines below dereference the optional.
  ASSERT_TRUE(got.Reason.has_value());
  EXPECT_EQ(got.Reason->Text(), "the pattern is empty");
  EXPECT_FALSE(fault::InsteadOf(*got.Reason).empty());
}

// Gender is read without regard to case or surrounding blanks, as "K" and " Kobieta " show.
// 2000-02-29 passes because 2000 divides by 400, where 1900 does not. The largest count can be
// asked for because Check alone runs here and no values are drawn.
TEST(Quick, CheckServes) {
  const Request served[] = {
      asking("last_name", "pl-PL", {{"gender", "female"}}),
      asking("pesel", "", {{"gender", "K"}}),
      asking("pesel", "", {{"gender", " Kobieta "}, {"birth_date", "2000-02-29"}}),
      asking("sku", "", {}, {{"pattern", "AB-##"}}),
      asking("postal_code", "de-DE"),
      asking("uuid", "", {}, {}, INT64_MAX),
  };
  for (const Request& r : served) {
    const RequestRefusal got = Check(r);
    EXPECT_FALSE(got.Refused()) << r.Generator << " " << r.Locale << ": " << String(got.Kind);
  }
}

// Nothing but the name and count is given, so a generator that could not do without a setting
// would fail here; sku has to manage without its pattern.
TEST(Quick, EveryGeneratorIsServedUnderEnUS) {
  for (const std::string& name : kNames) {
    Request r = asking(name, "", {}, {}, 3);
    // Ends the test at a refused name, so valuesOf is not run on a request that Check turns down.
    ASSERT_FALSE(Check(r).Refused()) << name;
    const std::vector<std::string> got = valuesOf(r);
    EXPECT_EQ(got.size(), 3u) << name;
    for (const std::string& v : got) EXPECT_FALSE(v.empty()) << name;
  }
}

// A value depends on its place and the seed, not on how many are asked for: the first of five
// equals the only one of one.
TEST(Quick, ALongerCountExtendsAShorterOne) {
  for (const std::string name : {"uuid", "email", "pesel", "sku"}) {
    const std::vector<std::string> five = valuesOf(asking(name, "", {}, {}, 5));
    const std::vector<std::string> one = valuesOf(asking(name, "", {}, {}, 1));
    ASSERT_EQ(five.size(), 5u);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(five[0], one[0]) << name;
    // Asking again gives the same five, so no state may carry over from one call of Each to the
    // next.
    EXPECT_EQ(valuesOf(asking(name, "", {}, {}, 5)), five) << name;
  }
  Request other = asking("uuid", "", {}, {}, 5);
  other.Seed = "another seed";
  EXPECT_NE(valuesOf(other), valuesOf(asking("uuid", "", {}, {}, 5)));
}

TEST(Quick, EachHonoursTheAgreementAndTheSettings) {
  for (const std::string& v : valuesOf(asking("pesel", "", {{"gender", "f"}, {"birth_date", "1985-07-14"}}, {}, 20))) {
    // The length is asserted first because substr and v[9] below rely on it.
    ASSERT_EQ(v.size(), 11u) << v;
    EXPECT_EQ(v.substr(0, 6), "850714") << v;
    // The tenth digit of a PESEL carries the sex, even for female: '4' - '0' is 4, remainder 0.
    EXPECT_EQ((v[9] - '0') % 2, 0) << v;
  }
  // In the pattern # becomes a digit and ? a capital letter, while other characters stand for
  // themselves, so "AB-#?" gives five characters.
  for (const std::string& v : valuesOf(asking("sku", "", {}, {{"pattern", "AB-#?"}}, 20))) {
    ASSERT_EQ(v.size(), 5u) << v;
    EXPECT_EQ(v.substr(0, 3), "AB-") << v;
    // The cast matters where char is signed: std::isdigit and std::isupper are undefined for
    // negative values other than EOF.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(v[3]))) << v;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(v[4]))) << v;
  }
}

// A million values are asked for so that the third call cannot be the last by running out.
TEST(Quick, EachStopsAtTheFirstFailureOfTake) {
  int calls = 0;
  // The return type is written out so that both returns convert to fault::Status.
  const fault::Status done = Each(asking("uuid", "", {}, {}, 1000000), [&](std::string_view) -> fault::Status {
    if (++calls == 3) return fault::Error::New(fault::Kind::IO, "stopped");
    return fault::Ok();
  });
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().Text(), "stopped");
  EXPECT_EQ(calls, 3);
}

TEST(Quick, EachReturnsTheFailureOfTheValueSource) {
  // Check judges only that the date is a calendar date; the scheme itself covers fewer years.
  int calls = 0;
  const fault::Status done = Each(asking("pesel", "", {{"birth_date", "1700-01-01"}}, {}, 3), [&](std::string_view) {
    ++calls;
    return fault::Ok();
  });
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(fault::KindOf(done.error()), fault::Kind::Data);
  // The failure comes before the first value is handed over, not after a partial list.
  EXPECT_EQ(calls, 0);
}

TEST(Quick, NewSeed) {
  const fault::Result<std::string> a = NewSeed(), b = NewSeed();
  ASSERT_TRUE(a.ok() && b.ok());
  for (const std::string& s : {*a, *b}) {
    EXPECT_EQ(s.size(), DrawnSeedShape.size());
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        << s;
  }
  EXPECT_NE(*a, *b);  // equal once in 2^64 runs

  // The byte source is replaced to make the text predictable. Each byte becomes two lowercase
  // digits in the order given, and leading zeros stay: 0x00, 0x01, 0x2f begin "00012f".
  const fault::Result<std::string> fixed = NewSeedFrom([](std::span<unsigned char> into) {
    const unsigned char bytes[] = {0x00, 0x01, 0x2f, 0xa0, 0xff, 0x10, 0x9c, 0x0e};
    std::copy(std::begin(bytes), std::end(bytes), into.begin());
    return fault::Ok();
  });
  ASSERT_TRUE(fixed.ok());
  EXPECT_EQ(*fixed, "00012fa0ff109c0e");

  // A source that fails yields no seed, and its own message is kept behind the prefix.
  const fault::Result<std::string> failed =
      NewSeedFrom([](std::span<unsigned char>) -> fault::Status { return fault::Error::Plain("no entropy"); });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(fault::KindOf(failed.error()), fault::Kind::Runtime);
  EXPECT_EQ(failed.error().Text(), "cannot draw a seed: no entropy");
}

// Locales() does not list everything Check lets through: de-DE is absent, though CheckServes has
// postal_code served under it.
TEST(Quick, ListsTheEngineAnswers) {
  EXPECT_EQ(AcceptedGenders(), kGenders);
  EXPECT_EQ(SettingNames(), Strings{"pattern"});
  // The outer parentheses keep the macro from taking the comma inside the braces as one between
  // its arguments.
  EXPECT_EQ(Locales(), (Strings{"en-US", "pl-PL"}));
}

}  // namespace
}  // namespace rvane::run::quick
