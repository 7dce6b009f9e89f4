/*
 * Exercises the quick engine through its public functions: reading a count, judging a request,
 * handing out values, drawing a seed and listing what is accepted. Requests come from one builder
 * with a fixed seed, so two runs of the same request can be compared value by value. Table tests
 * pin the exact wording of refusals along with their kind, so rewording a message in the engine
 * means changing the table too. Value tests gather what Each hands over and look at its shape, its
 * repeatability and how it stops on failure.
 */
#include "command/quick/quick.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "shared/prose.h"
#include "testkit/refusal.h"

namespace rvane::command::quick {
namespace {

using Strings = std::vector<std::string>;
using testkit::RefusalText;

// Read across the rows. The list serves twice: joined, it is the allowed text expected when a
// generator is unknown, and name by name it drives the test that serves each one under en-US. A
// generator added to the engine has to be added here as well.
const Strings kNames = {"aba",       "bic",   "birth_date", "card",        "city",   "currency", "ean",
                        "email",     "first_name", "gender", "iban",     "imei",   "isbn",     "last_name",
                        "nip",       "password",   "pesel",  "pl_id_card", "postal_code",      "region",
                        "regon",     "sku",        "ssn",    "uuid",     "vin"};
// Byte order, not alphabetical order as a Polish reader would have it: the second letter of the
// accented spelling starts with byte 0xC4, which is above any ASCII letter, so it sorts after
// "mezczyzna" but still before "woman". The list is compared element by element, so order counts.
const Strings kGenders = {"1", "2", "f", "female", "k", "kobieta", "m", "male", "man", "mezczyzna",
                          "m\u0119\u017cczyzna", "woman"};

// The defaults leave a request for one value with nothing else to object to, so a case spells out
// just what it is about. The seed is constant, which makes repeated calls comparable.
Wanted asking(std::string generator, std::string locale = "", std::map<std::string, std::string> agrees = {},
              std::map<std::string, std::string> settings = {}, std::int64_t count = 1) {
  // Filled by position, in the field order of Wanted, which differs from the parameter order:
  // count goes before settings here. Agrees and Settings have the same type, so swapping those two
  // would still compile.
  return Wanted{std::move(generator), std::move(locale), "seed", std::move(agrees), count, std::move(settings)};
}

std::vector<std::string> valuesOf(const Wanted& wanted) {
  std::vector<std::string> got;
  fault::Status done = Each(wanted, [&](std::string_view v) {
    // The view is copied into a string of its own, since nothing promises that the text outlives
    // the callback.
    got.emplace_back(v);
    return fault::Ok();
  });
  // A failure marks the test as failed but does not stop it, so the caller still receives the
  // values taken before the failure. The error is read only when the expectation fails.
  EXPECT_TRUE(done.ok()) << done.error().Text();
  return got;
}

// The limits are tried on both sides: 9223372036854775807 reads and one more is refused, while the
// negative side reaches one further, to -9223372036854775808. Reading the digits as a positive
// number and negating afterwards would lose that last value.
TEST(Quick, CountFrom) {
  const std::string notWhole = "not a number of values: ";
  const std::string tooMany = "more values than this build can count to: ";
  struct Case {
    std::string_view text;
    std::int64_t count;
    std::string refusal;  // empty when the text reads as a count
  } cases[] = {
      {"10", 10, ""},
      {"+3", 3, ""},
      {"-2", -2, ""},  // judged later, by Check
      {"0", 0, ""},
      {"-0", 0, ""},
      {"007", 7, ""},
      {"9223372036854775807", INT64_MAX, ""},
      {"-9223372036854775808", INT64_MIN, ""},
      {"9223372036854775808", 0, tooMany + "9223372036854775808"},
      {"-9223372036854775809", 0, tooMany + "-9223372036854775809"},
      {"99999999999999999999", 0, tooMany + "99999999999999999999"},
      {"+99999999999999999999", 0, tooMany + "+99999999999999999999"},
      {"ten", 0, notWhole + "ten"},
      {"1e3", 0, notWhole + "1e3"},
      {" 5", 0, notWhole + " 5"},
      {"5 ", 0, notWhole + "5 "},
      {"", 0, notWhole},
      {"+", 0, notWhole + "+"},
      {"-", 0, notWhole + "-"},
      {"+-3", 0, notWhole + "+-3"},
      {"0x10", 0, notWhole + "0x10"},
      {"1_000", 0, notWhole + "1_000"},
      {"\xd9\xa3", 0, notWhole + "\xd9\xa3"},  // an Arabic-Indic digit is not an ordinary one
  };
  for (const Case& c : cases) {
    const fault::Result<std::int64_t> got = CountFrom(c.text);
    // Must stop the test on a mismatch, because the lines below read either the number or the
    // error, depending on which outcome the table expects.
    ASSERT_EQ(got.ok(), c.refusal.empty()) << c.text;
    if (got.ok()) {
      EXPECT_EQ(*got, c.count) << c.text;
      continue;
    }
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kUsage) << c.text;
    EXPECT_EQ(got.error().Text(), c.refusal);
    EXPECT_EQ(got.error().Allowed(), "") << c.text;
    // The first word tells the two refusals apart: "more values than..." is the overflow one, and
    // anything else here is text that is not a whole number. Changing the start of either prefix
    // above would change which advice is expected.
    EXPECT_EQ(got.error().Instead(), c.refusal.starts_with("more") ? "ask for a number of values a machine could actually write"
                                                                 : "rvane quick pesel --count 10")
        << c.text;
  }
}

// Many cases are wrong in several ways at once, and the expected text shows which check speaks
// first. The first case has an unknown name, a bad locale, a bad gender, an empty pattern and a
// count of 0, yet only the name is reported. Reordering the checks in Check breaks these cases
// even if each refusal stays intact.
TEST(Quick, CheckFindsTheFirstRefusalInOrder) {
  const std::string names = shared::Joined(kNames), genders = shared::Joined(kGenders);
  const std::string unknown = "rvane help generators lists every one with what it produces";
  const std::string lacking = "choose a locale it is produced in with --locale. rvane help generators lists the locales "
                              "of every generator";
  const std::string ignored = "leave the flag out, or ask for a value that does take account of it";
  const std::string gender = "rvane quick pesel --gender female";
  const std::string calendar = "a calendar date written as YYYY-MM-DD";
  const std::string born = "rvane quick pesel --birth-date 1980-05-05";
  struct Case {
    std::string label;
    Wanted wanted;
    // Compared in full with the refusal's text, its allowed values and its advice. The reason is
    // only required to be present, so its wording may change freely.
    std::string what, allowed, instead;
  } cases[] = {
      // The name first, whatever else is wrong.
      {"unknown, bad all round", asking("no_such", "de-DE", {{"gender", "x"}}, {{"pattern", ""}}, 0),
       "no generator called no_such", names, unknown},
      {"names are not folded", asking("PESEL"), "no generator called PESEL", names, "pesel in place of PESEL"},
      {"a name near one", asking("emial"), "no generator called emial", names, "email in place of emial"},
      {"count before locale", asking("first_name", "de-DE", {}, {}, 0), "not a number of values this command takes: 0",
       "one or more", "rvane quick pesel --count 10"},
      {"negative count", asking("pesel", "", {}, {}, -2), "not a number of values this command takes: -2",
       "one or more", "rvane quick pesel --count 10"},
      {"no word lists", asking("first_name", "de-DE"), "this build cannot produce first_name in de-DE", "en-US, pl-PL",
       lacking},
      {"locale before roles", asking("first_name", "de-DE", {{"birth_date", "x"}}),
       "this build cannot produce first_name in de-DE", "en-US, pl-PL", lacking},
      {"no postal register", asking("postal_code", "pl-PL"), "this build cannot produce postal_code in pl-PL", "en-US",
       lacking},
      // A generator that draws alike under every locale still refuses one this build has no data
      // for, before the values it is to agree with.
      {"no such locale", asking("pesel", "banana", {{"gender", "x"}}), "this build has no data for the locale banana",
       "en-US, pl-PL", "rvane quick pesel --locale pl-PL"},
      {"a locale misspelt", asking("postal_code", "en_US"), "this build has no data for the locale en_US",
       "en-US, pl-PL", "en-US in place of en_US"},
      {"role not read under en-US", asking("last_name", "", {{"gender", "female"}}),
       "no account is taken of that value by last_name, which was given a gender", "first_name, pesel", ignored},
      {"role refused before the gender is read", asking("iban", "", {{"gender", "x"}}),
       "no account is taken of that value by iban, which was given a gender", "first_name, pesel", ignored},
      {"readers under the source's locale", asking("iban", "pl-PL", {{"gender", "female"}}),
       "no account is taken of that value by iban, which was given a gender in pl-PL", "first_name, last_name, pesel",
       ignored},
      {"roles in sorted order", asking("first_name", "", {{"gender", "f"}, {"birth_date", "1980-01-01"}}),
       "no account is taken of that value by first_name, which was given a birth_date", "pesel", ignored},
      {"unreadable gender", asking("pesel", "", {{"gender", "x"}}), "not a gender this command takes: x", genders, gender},
      {"empty gender", asking("pesel", "", {{"gender", ""}}), "not a gender this command takes: ", genders, gender},
      {"gender before date", asking("pesel", "", {{"gender", "x"}, {"birth_date", "never"}}),
       "not a gender this command takes: x", genders, gender},
      // What the user typed is echoed cut short.
      {"a long gender", asking("pesel", "", {{"gender", std::string(300, 'g')}}),
       "not a gender this command takes: " + std::string(200, 'g') + "... (shortened)", genders, gender},
      {"no 30 February", asking("pesel", "", {{"birth_date", "1980-02-30"}}), "not a date this command takes: 1980-02-30",
       calendar, born},
      {"no month 13", asking("pesel", "", {{"birth_date", "1980-13-01"}}), "not a date this command takes: 1980-13-01",
       calendar, born},
      {"1900 was no leap year", asking("pesel", "", {{"birth_date", "1900-02-29"}}),
       "not a date this command takes: 1900-02-29", calendar, born},
      {"two digits each", asking("pesel", "", {{"birth_date", "1980-2-03"}}), "not a date this command takes: 1980-2-03",
       calendar, born},
      {"day zero", asking("pesel", "", {{"birth_date", "1980-01-00"}}), "not a date this command takes: 1980-01-00",
       calendar, born},
      {"roles before settings", asking("sku", "", {{"gender", "f"}}, {{"pattern", ""}}),
       "no account is taken of that value by sku, which was given a gender", "first_name, pesel", ignored},
      {"setting not taken", asking("email", "", {}, {{"pattern", "X#"}}), "--pattern is not a setting of email", "sku",
       "leave the flag out, or ask for a value that takes it"},
  };
  for (const Case& c : cases) {
    // The assertion below ends the whole test at the first request that is served by mistake, so
    // the label is what identifies the case.
    SCOPED_TRACE(c.label);
    const fault::Status got = Check(c.wanted);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kUsage);
    EXPECT_EQ(got.error().Text(), c.what);
    EXPECT_FALSE(got.error().Why().empty());
    EXPECT_EQ(got.error().Allowed(), c.allowed);
    EXPECT_EQ(got.error().Instead(), c.instead);
  }
}

TEST(Quick, SettingRefusedCarriesTheChecksOwnFailure) {
  const fault::Status got = Check(asking("sku", "", {}, {{"pattern", ""}}));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kUsage);
  EXPECT_EQ(got.error().Text(), "--pattern cannot be used: the pattern is empty");
  EXPECT_EQ(got.error().Why(), "a generator checks what it is told before it draws anything, so no value was written");
  EXPECT_EQ(got.error().Allowed(), "");
  // The check's own advice stands in for the general one.
  ASSERT_NE(got.error().Unwrap(), nullptr);
  // Without this, the comparison that follows would also hold if both pieces of advice were empty.
  EXPECT_FALSE(got.error().Unwrap()->Instead().empty());
  EXPECT_EQ(got.error().Instead(), got.error().Unwrap()->Instead());
}

TEST(Quick, CheckServes) {
  // Counterparts to the refusals above. A gender for last_name is served under pl-PL though
  // refused under en-US; "K" and " Kobieta " show that case and surrounding spaces do not matter;
  // 2000-02-29 exists because 2000 divides by 400, unlike 1900. The INT64_MAX request is only
  // judged, never drawn.
  const Wanted served[] = {
      asking("last_name", "pl-PL", {{"gender", "female"}}),
      asking("pesel", "", {{"gender", "K"}}),
      asking("pesel", "", {{"gender", " Kobieta "}, {"birth_date", "2000-02-29"}}),
      asking("sku", "", {}, {{"pattern", "AB-##"}}),
      asking("postal_code", "en-US"),
      asking("pesel", "pl-PL"),
      asking("uuid", "", {}, {}, INT64_MAX),
  };
  for (const Wanted& w : served) EXPECT_EQ(RefusalText(Check(w)), "") << w.Generator << " " << w.Locale;
}

TEST(Quick, EveryGeneratorIsServedUnderEnUS) {
  for (const std::string& name : kNames) {
    Wanted r = asking(name, "", {}, {}, 3);
    ASSERT_EQ(RefusalText(Check(r)), "") << name;
    const std::vector<std::string> got = valuesOf(r);
    // Also keeps the loop below from passing merely because there was nothing to look at.
    EXPECT_EQ(got.size(), 3u) << name;
    for (const std::string& v : got) EXPECT_FALSE(v.empty()) << name;
  }
}

TEST(Quick, ALongerCountExtendsAShorterOne) {
  for (const std::string name : {"uuid", "email", "pesel", "sku"}) {
    const std::vector<std::string> five = valuesOf(asking(name, "", {}, {}, 5));
    const std::vector<std::string> one = valuesOf(asking(name, "", {}, {}, 1));
    // Both sizes are settled before the first elements are read, as indexing an empty vector is
    // undefined.
    ASSERT_EQ(five.size(), 5u);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(five[0], one[0]) << name;
    EXPECT_EQ(valuesOf(asking(name, "", {}, {}, 5)), five) << name;
  }
  Wanted other = asking("uuid", "", {}, {}, 5);
  // The other half of repeatability: a generator that ignored its seed would pass the loop above
  // but fail here.
  other.Seed = "another seed";
  EXPECT_NE(valuesOf(other), valuesOf(asking("uuid", "", {}, {}, 5)));
}

TEST(Quick, EachHonoursTheAgreementAndTheSettings) {
  for (const std::string& v : valuesOf(asking("pesel", "", {{"gender", "f"}, {"birth_date", "1985-07-14"}}, {}, 20))) {
    ASSERT_EQ(v.size(), 11u) << v;
    // Year, month and day in two digits each: 1985-07-14 becomes 85, 07, 14. The month appears
    // unchanged because the birth falls in the 1900s; the scheme adds 20 to it for 2000 to 2099,
    // so another century needs another expected prefix.
    EXPECT_EQ(v.substr(0, 6), "850714") << v;
    // The tenth digit carries the gender, even for female and odd for male.
    EXPECT_EQ((v[9] - '0') % 2, 0) << v;
  }
  for (const std::string& v : valuesOf(asking("sku", "", {}, {{"pattern", "AB-#?"}}, 20))) {
    ASSERT_EQ(v.size(), 5u) << v;
    EXPECT_EQ(v.substr(0, 3), "AB-") << v;
    // In the pattern "AB-#?", the first three characters come through as written, # gives a digit
    // and ? an upper-case letter. The cast matters because these functions are undefined for a
    // negative char.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(v[3]))) << v;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(v[4]))) << v;
  }
}

TEST(Quick, EachStopsAtTheFirstFailureOfTake) {
  int calls = 0;
  const fault::Status done = Each(asking("uuid", "", {}, {}, 1000000), [&](std::string_view) -> fault::Status {
    // Fails on the third value out of a million, so the final count of 3 proves that no further
    // value was handed over after the failure.
    if (++calls == 3) return fault::Error::New(fault::Kind::kIO, "stopped");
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
  // A different kind from Check's refusals, which are usage errors: the request was well formed,
  // but no value exists for it.
  EXPECT_EQ(fault::KindOf(done.error()), fault::Kind::kData);
  EXPECT_EQ(calls, 0);
}

TEST(Quick, NewSeed) {
  const fault::Result<std::string> a = NewSeed(), b = NewSeed();
  ASSERT_TRUE(a.ok() && b.ok());
  for (const std::string& s : {*a, *b}) {
    EXPECT_EQ(s.size(), kDrawnSeedShape.size());
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        << s;
  }
  EXPECT_NE(*a, *b);  // equal once in 2^64 runs

  const fault::Result<std::string> fixed = NewSeedFrom([](std::span<unsigned char> into) {
    // Chosen for the awkward cases: 0x00, 0x01 and 0x0e need their leading zero kept, and bytes
    // from 0x80 up, such as 0xa0 and 0xff, would go wrong if treated as signed.
    const unsigned char bytes[] = {0x00, 0x01, 0x2f, 0xa0, 0xff, 0x10, 0x9c, 0x0e};
    std::copy(std::begin(bytes), std::end(bytes), into.begin());
    return fault::Ok();
  });
  ASSERT_TRUE(fixed.ok());
  EXPECT_EQ(*fixed, "00012fa0ff109c0e");

  const fault::Result<std::string> failed =
      NewSeedFrom([](std::span<unsigned char>) -> fault::Status { return fault::Error::Plain("no entropy"); });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(fault::KindOf(failed.error()), fault::Kind::kRuntime);
  // The source's own message follows the fixed opening, and its plain error comes out as a runtime
  // failure.
  EXPECT_EQ(failed.error().Text(), "cannot draw a seed: no entropy");
}

TEST(Quick, ListsTheEngineAnswers) {
  EXPECT_EQ(AcceptedGenders(), kGenders);
  EXPECT_EQ(SettingNames(), Strings{"pattern"});
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces; the single-element list above has no such comma.
  EXPECT_EQ(Locales(), (Strings{"en-US", "pl-PL"}));
}

}  // namespace
}  // namespace rvane::command::quick
