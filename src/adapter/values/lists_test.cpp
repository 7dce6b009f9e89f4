/*
 * Exercises the list-backed generators through Maker, together with the values that draw on them
 * or must agree with a row: email, PESEL and postal code. A request is built for a fixed
 * coordinate in which the row varies, so two requests for one row make the same draw and a
 * differing answer points to a different list, not to chance. Expected values come from the corpus
 * lists, the US register or a scheme read directly, and are compared with what Produce returns.
 * Later tests reach into the state that copies of a Maker share to check fittings by address, and
 * compare the sizes DomainOf reports with a full walk.
 */
#include "adapter/values/lists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adapter/provider/corpus/corpus.h"
#include "adapter/provider/pl/pesel.h"
#include "adapter/provider/us/register.h"
#include "adapter/values/maker.h"
#include "domain/provider/agreement.h"
#include "shared/utf8.h"

namespace rvane::values {
namespace {

using ::testing::HasSubstr;

// Draws follow from the seed text and the coordinate, so a row count large enough to show every
// wanted form keeps being enough while the seeds and lists stay as they are.
constexpr std::int64_t kRows = 300;

// Entity, field and purpose are fixed, so neither the generator nor the agreed values alter the
// coordinate; tests rely on this when they compare two requests for one row. The field name "f"
// reappears in the expected failure texts.
generate::ValueSpec ask(std::string generator, std::int64_t row,
                      std::map<std::string, std::string> agreed = {}) {
  generate::ValueSpec spec;
  spec.Generator = std::move(generator);
  spec.At = seed::Coordinate{.Entity = "people", .Row = row, .Field = "f", .Purpose = "value"};
  spec.Agrees = provider::NewAgreement(agreed);
  spec.Unit = recipe::LengthUnit(recipe::kCharacters);
  return spec;
}

// Takes the request by value, so the caller's own stays unlimited. The unit is set along with the
// limit because the same number admits different entries in bytes and in characters.
generate::ValueSpec limited(generate::ValueSpec spec, std::int64_t max,
                          std::string_view unit = recipe::kCharacters) {
  spec.HasMaxLength = true;
  spec.MaxLength = max;
  spec.Unit = recipe::LengthUnit(unit);
  return spec;
}

// A missing list fails the test but returns an empty set, so that the entries are not read through
// a failed load. Being a set, the result counts distinct texts, not entries.
std::set<std::string> listed(std::string_view locale, std::string_view list) {
  const corpus::Found found = corpus::Load(locale, list);
  EXPECT_TRUE(found.Ok) << locale << "/" << list;
  if (!found.Ok) return {};
  return {found.Entries->begin(), found.Entries->end()};
}

// Compares bytes and respects case, which suffices for the lower-case ASCII endings passed here.
bool endsWithAny(std::string_view text, std::initializer_list<std::string_view> endings) {
  return std::any_of(endings.begin(), endings.end(),
                     [&](std::string_view end) { return text.ends_with(end); });
}

// Each row is asked three times at one coordinate, with a female, an absent and a male gender, so
// the forms differ through the list chosen and not through the draw.
TEST(Surnames, PolishFormsFollowTheAgreedGender) {
  const Maker maker = Maker::New("pl-PL", "surnames");
  const std::set<std::string> male = listed("pl-PL", "last-names-male");
  const std::set<std::string> unisex = listed("pl-PL", "last-names-unisex");
  std::int64_t feminineForms = 0, masculineForms = 0;
  for (std::int64_t row = 0; row < kRows; ++row) {
    const std::string woman = maker.Produce(ask("last_name", row, {{"gender", "female"}})).value();
    EXPECT_FALSE(endsWithAny(woman, {"ski", "cki", "dzki"})) << woman;
    // A unisex surname may itself end like a feminine adjective, so it is left out of the count;
    // what remains can only come from inflecting a masculine name.
    if (endsWithAny(woman, {"ska", "cka", "dzka"}) && !unisex.contains(woman)) ++feminineForms;

    const std::string unknown = maker.Produce(ask("last_name", row)).value();
    // Stricter than for a woman: any final "y" or "i" is refused, since such a name could read as
    // masculine for a person whose gender is not known.
    EXPECT_FALSE(endsWithAny(unknown, {"ski", "cki", "dzki", "y", "i"})) << unknown;

    // The masculine draw covers the male list followed by the unisex one, so membership in either
    // is right.
    const std::string man = maker.Produce(ask("last_name", row, {{"gender", "M"}})).value();
    EXPECT_TRUE(male.contains(man) || unisex.contains(man)) << man;
    if (endsWithAny(man, {"ski", "cki", "dzki"})) ++masculineForms;
  }
  // The checks in the loop would also pass if nothing but unisex names were drawn; these totals
  // demand that inflected names of both kinds turned up.
  EXPECT_GT(feminineForms, 0);
  EXPECT_GT(masculineForms, 0);
}

// The neutral forms are the unisex surnames that do not end like a masculine adjective and the
// masculine ones that do not inflect; the feminine forms add the inflected masculine ones.
TEST(Surnames, DerivedListsAreMadeFromTheirSources) {
  const std::set<std::string> male = listed("pl-PL", "last-names-male");
  const std::set<std::string> unisex = listed("pl-PL", "last-names-unisex");
  const std::optional<corpus::List> neutral = NeutralOf("pl-PL");
  const std::optional<corpus::List> feminine = FeminineOf("pl-PL");
  ASSERT_TRUE(neutral.has_value());
  ASSERT_TRUE(feminine.has_value());
  std::size_t inflecting = 0, plain = 0, unisexKept = 0;
  // The conditional yields one of the two counters itself, and the increment applies to that one:
  // a name in "-ski" raises inflecting, one in "-ak" raises plain.
  for (const std::string& name : male) (endsWithAny(name, {"ski", "cki", "dzki"}) ? inflecting : plain)++;
  for (const std::string& name : unisex) unisexKept += endsWithAny(name, {"y", "i"}) ? 0 : 1;
  EXPECT_GT(inflecting, 0u);
  // The counters come from sets while size() counts entries, so a name repeated in a source and
  // carried over into the derived list would break the equality.
  EXPECT_EQ(neutral->size(), unisexKept + plain);
  EXPECT_EQ(feminine->size(), neutral->size() + inflecting);
  // The neutral list leads the feminine one; every name after it is an inflected masculine one.
  ASSERT_TRUE(std::equal(neutral->begin(), neutral->end(), feminine->begin()));
  for (std::size_t i = neutral->size(); i < feminine->size(); ++i) {
    std::string masculine = (*feminine)[i];
    ASSERT_TRUE(endsWithAny(masculine, {"ska", "cka", "dzka"})) << masculine;
    // Undoes the inflection to find the source name: "Nowacka" becomes "Nowacki". Replacing one
    // byte is enough because the assertion above has established that the name ends in an ASCII
    // "a".
    masculine.back() = 'i';
    EXPECT_TRUE(male.contains(masculine)) << masculine;
  }
  // A locale without the source lists gives no value at all, which callers can tell from a list
  // that is merely empty.
  EXPECT_FALSE(NeutralOf("de-DE").has_value());
  EXPECT_FALSE(FeminineOf("en-US").has_value());
}

// Outside Polish locales a surname reads no gender: the one list serves both.
TEST(Surnames, EnglishSurnamesIgnoreTheGender) {
  const Maker maker = Maker::New("en-US", "0");
  for (std::int64_t row = 0; row < 50; ++row) {
    // Both requests share a coordinate, so equal surnames in every row mean the gender did not
    // switch the list.
    EXPECT_EQ(maker.Produce(ask("last_name", row, {{"gender", "female"}})).value(),
              maker.Produce(ask("last_name", row)).value());
  }
}

TEST(FirstNames, AgreedGendersAreReadLeniently) {
  // Every spelling is tried under both locales, so Polish words must be understood in en-US and
  // English ones in pl-PL.
  for (const std::string_view locale : {"en-US", "pl-PL"}) {
    const Maker maker = Maker::New(locale, "lenient");
    const std::set<std::string> female = listed(locale, "first-names-female");
    const std::set<std::string> male = listed(locale, "first-names-male");
    for (std::int64_t row = 0; row < 100; ++row) {
      const std::string plain = maker.Produce(ask("first_name", row, {{"gender", "female"}})).value();
      EXPECT_TRUE(female.contains(plain)) << plain;
      // The spellings cover a single letter, surrounding spaces, a digit and upper case. Each must
      // give the very name "female" gave, not just some female name.
      for (const std::string_view spelling : {"K", " kobieta ", "2", "WOMAN"}) {
        EXPECT_EQ(maker.Produce(ask("first_name", row, {{"gender", std::string(spelling)}})).value(),
                  plain)
            << spelling;
      }
      // Combines a leading space, a capital and letters outside ASCII in one word. If it were not
      // understood, the pick would come from both lists and female names would soon appear.
      const std::string man = maker.Produce(ask("first_name", row, {{"gender", " M\u0119\u017cczyzna"}})).value();
      EXPECT_TRUE(male.contains(man)) << man;
    }
  }
}

// An unreadable gender, like none, picks from both lists joined, female first.
TEST(FirstNames, AnUnreadableGenderDrawsFromBothLists) {
  const Maker maker = Maker::New("en-US", "0");
  // The order of joining matters because the test compares positions: with 3 female and 2 male
  // entries, a draw of 3 would be the first male name.
  const corpus::Found both = corpus::Joined("en-US", "first-names-female", "first-names-male");
  ASSERT_TRUE(both.Ok);
  for (std::int64_t row = 0; row < 50; ++row) {
    const generate::ValueSpec spec = ask("first_name", row, {{"gender", "x"}});
    // Repeats the generator's draw by hand, over the size of the joined list, so the expected
    // entry is known exactly.
    const auto at = maker.Seed().IntN(spec.At, static_cast<std::int64_t>(both.Entries->size()));
    EXPECT_EQ(maker.Produce(spec).value(), (*both.Entries)[static_cast<std::size_t>(at)]);
    EXPECT_EQ(maker.Produce(ask("first_name", row)).value(), maker.Produce(spec).value());
  }
}

TEST(FirstNames, MaxLengthFitsThePickAndItsFailureNamesTheList) {
  const Maker maker = Maker::New("en-US", "fit");
  for (std::int64_t row = 0; row < kRows; ++row) {
    // value() is taken unchecked here, so the test also needs each list to hold a name of at most
    // three characters.
    const std::string name = maker.Produce(limited(ask("first_name", row), 3)).value();
    EXPECT_LE(shared::CountRunes(name), 3u) << name;
  }
  const fault::Result<std::string> none = maker.Produce(limited(ask("first_name", 0), 1));
  ASSERT_FALSE(none.ok());
  // The list exists but nothing in it fits, which is a DATA failure; a list the build does not
  // have is a CONFIG failure instead.
  EXPECT_EQ(none.error().kind(), fault::Kind::kData);
  // With no gender the draw covers both lists, yet the message names only the female one. The name
  // used in messages is separate from the domain key, which for the same request joins both names
  // with "+".
  EXPECT_EQ(none.error().Text(),
            "no entry of first-names-female for en-US is short enough for f, which accepts 1 "
            "characters");
}

// A Polish name with letters outside ASCII is longer in bytes than in characters.
TEST(FirstNames, FittingCountsBytesWhenTheUnitSaysSo) {
  const Maker maker = Maker::New("pl-PL", "bytes");
  // The two sets are drawn at the same coordinates with the same number as limit, so only the unit
  // separates them. "Łucja" shows the difference: 5 characters but 6 bytes in UTF-8, so it fits
  // the first limit and not the second.
  std::set<std::string> byChars, byBytes;
  for (std::int64_t row = 0; row < 2000; ++row) {
    byChars.insert(maker.Produce(limited(ask("first_name", row), 5)).value());
    byBytes.insert(maker.Produce(limited(ask("first_name", row), 5, recipe::kBytes)).value());
  }
  for (const std::string& name : byBytes) EXPECT_LE(name.size(), 5u) << name;
  // Without at least one such name the two units would have measured alike, and the test would
  // prove nothing about characters.
  bool wider = false;
  for (const std::string& name : byChars) {
    EXPECT_LE(shared::CountRunes(name), 5u);
    wider = wider || name.size() > 5;
  }
  EXPECT_TRUE(wider) << "no five-letter name with a letter outside ASCII was drawn";
}

TEST(Places, EnglishRegionFollowsARegisterCity) {
  const Maker maker = Maker::New("en-US", "places");
  for (std::int64_t row = 0; row < 100; ++row) {
    const std::string city = maker.Produce(ask("city", row)).value();
    const std::vector<std::string>& regions = us::RegionsOf(city);
    ASSERT_FALSE(regions.empty()) << city;
    // The city drawn for this row is handed back as an agreed value; that is how the region learns
    // of it, as the Maker is not told what it produced before.
    const std::string region = maker.Produce(ask("region", row, {{"city", city}})).value();
    EXPECT_NE(std::find(regions.begin(), regions.end(), region), regions.end())
        << region << " is not a region of " << city;
  }
  // A city the register does not know leaves the region to all of them.
  const generate::ValueSpec unknown = ask("region", 3, {{"city", "Atlantis"}});
  const std::optional<generate::Domain> all = maker.DomainOf(unknown);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->Key, "regions");
  EXPECT_EQ(all->Size, 52);
  // Springfield lies in several regions, so its domain must be narrower than the full list yet
  // still leave a choice.
  const std::optional<generate::Domain> of = maker.DomainOf(ask("region", 3, {{"city", "Springfield"}}));
  ASSERT_TRUE(of.has_value());
  // The city is part of the key, so the domains of two cities are not mistaken for one another.
  EXPECT_EQ(of->Key, "regions of Springfield");
  EXPECT_GT(of->Size, 1);
  EXPECT_LT(of->Size, 52);
}

// Under pl-PL the region reads nothing, so an agreed city changes nothing.
TEST(Places, PolishRegionsComeFromTheirOwnList) {
  const Maker maker = Maker::New("pl-PL", "places");
  const std::set<std::string> regions = listed("pl-PL", "regions");
  for (std::int64_t row = 0; row < 50; ++row) {
    // Springfield is a city the US register knows, so a lookup made by mistake would narrow the
    // choice and show up here.
    const std::string region = maker.Produce(ask("region", row, {{"city", "Springfield"}})).value();
    EXPECT_TRUE(regions.contains(region)) << region;
    EXPECT_EQ(region, maker.Produce(ask("region", row)).value());
  }
}

TEST(Gender, WordsFollowTheLocaleAndTheDraw) {
  // Both Makers have the same seed text, so at one coordinate they draw the same number and the
  // words can be compared pair by pair.
  const Maker polish = Maker::New("pl-PL", "words");
  const Maker english = Maker::New("en-US", "words");
  std::set<std::string> seen;
  for (std::int64_t row = 0; row < 40; ++row) {
    const std::string pl = polish.Produce(ask("gender", row)).value();
    const std::string en = english.Produce(ask("gender", row)).value();
    seen.insert(pl);
    if (en == "female") {
      EXPECT_EQ(pl, "kobieta");
    } else {
      EXPECT_EQ(en, "male");
      EXPECT_EQ(pl, "m\u0119\u017cczyzna");
    }
    // 1 is the male word.
    const generate::ValueSpec spec = ask("gender", row);
    EXPECT_EQ(en == "male", english.Seed().IntN(spec.At, 2) == 1);
  }
  // Confirms that both outcomes of the draw occurred, so neither branch above went untried.
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Lists, MissingListsAreConfigFailuresNamingThem) {
  const struct {
    std::string_view generator;
    std::map<std::string, std::string> agreed;
    std::string_view message;
  } cases[] = {
      {"first_name", {}, "this build has no first-names-female for de-DE"},
      {"first_name", {{"gender", "m"}}, "this build has no first-names-male for de-DE"},
      {"last_name", {}, "this build has no last-names for de-DE"},
      {"city", {}, "this build has no cities for de-DE"},
      {"region", {}, "this build has no regions for de-DE"},
      {"email", {}, "this build has no first-names-female for de-DE"},
  };
  const Maker maker = Maker::New("de-DE", "0");
  // The failure must name the first list the request needs. For email that is a first-name list,
  // as the address is built from names.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const fault::Result<std::string> made = maker.Produce(ask(std::string(c.generator), 0, c.agreed));
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(fault::KindOf(made.error()), fault::Kind::kConfig);
    EXPECT_EQ(made.error().Text(), c.message);
  }
  // A Polish-like locale without the lists names the surname list the need names first.
  const Maker pl = Maker::New("pl", "0");
  // The locale "pl" counts as Polish because it begins so, but its lists are not found under that
  // name. The needed lists are checked as a group, which is why the answer is the same for each
  // gender.
  for (const std::string_view gender : {"", "female", "male"}) {
    const fault::Result<std::string> made =
        pl.Produce(ask("last_name", 0, gender.empty() ? std::map<std::string, std::string>{}
                                                      : std::map<std::string, std::string>{{"gender", std::string(gender)}}));
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().Text(), "this build has no last-names-male for pl") << gender;
  }
}

TEST(Lists, CurrencyAndCardEntries) {
  const Maker maker = Maker::New("pl-PL", "0");
  EXPECT_TRUE(std::is_sorted(kCurrencyCodes.begin(), kCurrencyCodes.end()));
  // Comparing neighbours finds every duplicate only because the codes are sorted, as the line
  // before checks.
  EXPECT_EQ(std::adjacent_find(kCurrencyCodes.begin(), kCurrencyCodes.end()), kCurrencyCodes.end());
  // Without a limit a card number is the scheme's own draw on the same coordinate.
  const provider::Scheme* card = maker.SchemeNamed("card");
  for (std::int64_t row = 0; row < 50; ++row) {
    const generate::ValueSpec spec = ask("card", row);
    // Calls the scheme with the Maker's own seed and the same coordinate, so the two numbers must
    // match digit for digit.
    const std::string expected =
        card->Generate(provider::Ask{maker.Seed(), spec.At, spec.Agrees}).value();
    EXPECT_EQ(maker.Produce(spec).value(), expected);
    EXPECT_EQ(maker.Produce(ask("currency", row)).value().size(), 3u);
  }
  // The American Express numbers are the only ones of 15 digits.
  for (std::int64_t row = 0; row < 50; ++row) {
    // A limit of 15 admits anything up to 15 digits; getting exactly 15 each time also shows that
    // the list holds nothing shorter.
    EXPECT_EQ(maker.Produce(limited(ask("card", row), 15)).value().size(), 15u);
  }
  // Every code has three letters, so a limit of 2 leaves none. The message uses the list's
  // descriptive name, not its key "currency".
  const fault::Result<std::string> none = maker.Produce(limited(ask("currency", 0), 2));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().Text(),
            "no entry of the ISO 4217 currency codes for pl-PL is short enough for f, which "
            "accepts 2 characters");
}

// Each fitting is made once and shared by the copies of a Maker; a list nothing is dropped
// from is served as it is.
TEST(Fitting, IsMadeOncePerListLimitAndUnitAndShared) {
  const Maker maker = Maker::New("pl-PL", "0");
  const Maker copy = maker;  // NOLINT: the copy is the point
  // Fittings are kept by the address of the list, so all calls below must pass this one loaded
  // object; an equal copy of it would count as another list.
  const corpus::Found regions = corpus::Load("pl-PL", "regions");
  ASSERT_TRUE(regions.Ok);
  Shared& shared = Access::shared(maker);
  const corpus::List& fitted = shared.Fitted(*regions.Entries, 12, false);
  // Compares addresses, not contents: the copy must be served the very object that was made for
  // the first Maker.
  EXPECT_EQ(&fitted, &Access::shared(copy).Fitted(*regions.Entries, 12, false));
  // The limit of 12 drops at least one region, so a new list had to be made. With 1000 nothing is
  // dropped and the original itself comes back.
  EXPECT_NE(&fitted, regions.Entries.get());
  for (const std::string& region : fitted) EXPECT_LE(shared::CountRunes(region), 12u);
  EXPECT_EQ(&shared.Fitted(*regions.Entries, 1000, false), regions.Entries.get());
  // Counted in bytes the same limit keeps fewer names, as several hold letters outside ASCII.
  const corpus::List& bytes = shared.Fitted(*regions.Entries, 12, true);
  // The unit belongs to the key, so the same list and limit must not be answered with the fitting
  // made for characters.
  EXPECT_NE(&bytes, &fitted);
  EXPECT_LT(bytes.size(), fitted.size());
  // Another Maker has caches of its own.
  const Maker other = Maker::New("pl-PL", "0");
  // Both Makers are still alive here, so differing addresses really mean two fittings and not
  // memory used again.
  EXPECT_NE(&Access::shared(other).Fitted(*regions.Entries, 12, false), &fitted);
}

// Copies of one Maker share its fittings: every limit asked in turn, row by row, through
// copies gives what a fresh Maker gives for that limit alone.
TEST(Fitting, CopiesSharingTheCachesAgreeWithAFreshMaker) {
  const Maker maker = Maker::New("pl-PL", "threads");
  const std::vector<std::string> generators = {"first_name", "last_name", "city", "region"};
  // Collects the values row by row and, within a row, generator by generator. The interleaved loop
  // below fills its vectors in the same order, which is what makes the two comparable.
  const auto run = [&](const Maker& s, std::int64_t max) {
    std::vector<std::string> out;
    for (std::int64_t row = 0; row < 200; ++row) {
      for (const std::string& g : generators) out.push_back(s.Produce(limited(ask(g, row), max)).value());
    }
    return out;
  };
  std::vector<std::vector<std::string>> alone;
  // Each limit gets a Maker of its own, so no other limit has touched its caches. Index 0 holds
  // limit 12 and index 3 holds limit 15.
  for (std::int64_t max = 12; max < 16; ++max) alone.push_back(run(Maker::New("pl-PL", "threads"), max));
  std::vector<std::vector<std::string>> together(alone.size());
  // The limits alternate inside every row, so the shared caches are asked for a different fitting
  // each time. A lookup that confused two limits would put a wrong name into one of the vectors.
  for (std::int64_t row = 0; row < 200; ++row) {
    for (std::size_t i = 0; i < alone.size(); ++i) {
      // The copy is gone at the end of each pass, while the fittings made through it must stay
      // usable for the next one.
      const Maker copy = maker;
      for (const std::string& g : generators) {
        together[i].push_back(copy.Produce(limited(ask(g, row), static_cast<std::int64_t>(i) + 12)).value());
      }
    }
  }
  EXPECT_EQ(together, alone);
}

// Consistency within a row: a value agrees with what the row has already drawn.

TEST(Row, EmailIsBuiltFromTheAgreedNames) {
  const Maker maker = Maker::New("pl-PL", "mail");
  // The shapes an address may take for these names. Folding turns the Polish letters into plain
  // ones and drops the hyphen, so "Nowak-Żak" becomes "nowakzak"; "lnowakzak" uses just the
  // initial of the given name.
  const std::set<std::string> locals = {"lucja.nowakzak", "lnowakzak", "lucjanowakzak",
                                        "lucja_nowakzak", "nowakzak.lucja"};
  std::set<std::string> shapes;
  for (std::int64_t row = 0; row < 100; ++row) {
    // The surname literal is split before "ak" because a hexadecimal escape takes in every hex
    // digit that follows, and "a" is one.
    const std::string address =
        maker.Produce(ask("email", row, {{"given_name", "\xc5\x81ucja"}, {"surname", "Nowak-\xc5\xbb" "ak"}}))
            .value();
    // Digits at the end of the local part are removed before comparing, so a numbered address
    // counts as the same shape as one without a number.
    std::string local = address.substr(0, address.find('@'));
    while (!local.empty() && local.back() >= '0' && local.back() <= '9') local.pop_back();
    EXPECT_TRUE(locals.contains(local)) << address;
    shapes.insert(local);
  }
  // Equality asks for more than the check in the loop: every listed shape must also have occurred
  // within the 100 rows.
  EXPECT_EQ(shapes, locals);
}

// Without agreed names an address still gets names, from both first-name lists and, under
// pl-PL, the surnames of unknown gender.
TEST(Row, EmailWithoutAgreedNamesPicksFromTheLists) {
  const Maker maker = Maker::New("en-US", "mail");
  for (std::int64_t row = 0; row < 50; ++row) {
    const fault::Result<std::string> address = maker.Produce(ask("email", row));
    // Stops before the result is read, since a failed one holds no address.
    ASSERT_TRUE(address.ok()) << address.error().Text();
    EXPECT_THAT(*address, HasSubstr("@"));
  }
}

TEST(Row, PeselAgreesWithTheBirthDateAndGender) {
  const Maker maker = Maker::New("pl-PL", "pesel");
  const pl::PESEL scheme;
  // The dates fall in two centuries and include a leap day. PESEL keeps two digits of the year and
  // marks the century in the month, so 2004-02-29 begins 042229.
  const struct {
    std::string_view date;
    std::string_view gender;
    provider::Date want;
    provider::Gender wantGender;
  } cases[] = {
      {"1985-07-14", "K", {1985, 7, 14}, provider::Gender::kFemale},
      {"2004-02-29", "mężczyzna", {2004, 2, 29}, provider::Gender::kMale},
      {"1930-01-01", " kobieta ", {1930, 1, 1}, provider::Gender::kFemale},
  };
  for (const auto& c : cases) {
    // Several rows per case vary the digits that neither the date nor the gender settles, so
    // agreement does not hang on one lucky number.
    for (std::int64_t row = 0; row < 10; ++row) {
      const std::string pesel =
          maker.Produce(ask("pesel", row, {{"birth_date", std::string(c.date)}, {"gender", std::string(c.gender)}}))
              .value();
      EXPECT_TRUE(scheme.Validate(pesel).Valid) << pesel;
      // Reads the date back out of the number, which catches a value that has a valid check digit
      // but belongs to another person.
      EXPECT_EQ(scheme.EncodedDate(pesel), c.want) << pesel;
      EXPECT_EQ(scheme.EncodedGender(pesel), c.wantGender) << pesel;
    }
  }
}

TEST(Row, PostalCodeAgreesWithTheCityAndRegion) {
  const Maker maker = Maker::New("en-US", "zip");
  const us::PostalRegistry& registry = us::Registry();
  for (std::int64_t row = 0; row < 40; ++row) {
    const std::string city = maker.Produce(ask("city", row)).value();
    // The values are drawn in order of dependence: the region has to agree with the city, and the
    // code with both. A city name alone may stand for places in several regions.
    const std::string region = maker.Produce(ask("region", row, {{"city", city}})).value();
    const std::string code =
        maker.Produce(ask("postal_code", row, {{"city", city}, {"region", region}})).value();
    const us::PostalRegistry::CodeSpan codes = registry.CodesByPlace(city, region);
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end())
        << code << " is not a code of " << city << ", " << region;
  }
}

// A counted domain holds exactly the distinct values an exhaustive walk finds, and every drawn
// value is among them.

struct Counted {
  std::string_view locale;
  std::string_view generator;
  std::map<std::string, std::string> agreed;
  std::int64_t max;  // -1 for none
  // The expected key names the source lists only. The limit is not part of it, so card has the
  // same key with a maximum of 15 as with none.
  std::string_view key;
};

TEST(Domains, CountedListsMatchAnExhaustiveWalk) {
  const Counted cases[] = {
      {"en-US", "currency", {}, -1, "currency"},
      {"en-US", "card", {}, -1, "card"},
      {"en-US", "card", {}, 15, "card"},
      {"pl-PL", "gender", {}, -1, "gender"},
      {"pl-PL", "gender", {}, 8, "gender"},
      {"pl-PL", "region", {}, -1, "regions"},
      {"pl-PL", "city", {}, 6, "cities"},
      {"pl-PL", "first_name", {{"gender", "f"}}, 4, "first-names-female"},
      {"pl-PL", "first_name", {}, 4, "first-names-female+first-names-male"},
      {"pl-PL", "last_name", {{"gender", "k"}}, 5, "last-names-feminine"},
      {"pl-PL", "last_name", {}, 5, "last-names-neutral"},
      {"pl-PL", "last_name", {{"gender", "1"}}, 5, "last-names-male+last-names-unisex"},
      {"en-US", "first_name", {{"gender", "male"}}, 3, "first-names-male"},
      {"en-US", "last_name", {}, 4, "last-names"},
      {"en-US", "region", {{"city", "Springfield"}}, -1, "regions of Springfield"},
      {"en-US", "city", {}, 4, "cities"},
  };
  for (const Counted& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::string(c.generator) + " " + std::to_string(c.max));
    const Maker maker = Maker::New(c.locale, "walk");
    generate::ValueSpec spec = ask(std::string(c.generator), 0, c.agreed);
    if (c.max >= 0) spec = limited(spec, c.max);
    const std::optional<generate::Domain> domain = maker.DomainOf(spec);
    ASSERT_TRUE(domain.has_value());
    EXPECT_EQ(domain->Key, c.key);
    std::set<std::string> walked;
    // Calls At for every position from 0 to Size - 1. The set ends up as large as Size only if no
    // two positions give the same text.
    for (std::int64_t i = 0; i < domain->Size; ++i) walked.insert(domain->At(i));
    EXPECT_EQ(static_cast<std::int64_t>(walked.size()), domain->Size);
    for (std::int64_t row = 0; row < 200; ++row) {
      // Moves to another row while keeping the domain computed for row 0, so the domain must not
      // depend on the row.
      spec.At.Row = row;
      const fault::Result<std::string> made = maker.Produce(spec);
      ASSERT_TRUE(made.ok()) << made.error().Text();
      const std::string& value = *made;
      EXPECT_TRUE(walked.contains(value)) << value;
      if (c.max >= 0) {
        EXPECT_LE(static_cast<std::int64_t>(shared::CountRunes(value)), c.max);
      }
    }
  }
}

// The walk over a list with repeats counts each text once: the en-US cities repeat a place once
// per ZIP code.
TEST(Domains, RepeatedEntriesAreCountedOnce) {
  const Maker maker = Maker::New("en-US", "0");
  const std::optional<generate::Domain> domain = maker.DomainOf(ask("city", 0));
  ASSERT_TRUE(domain.has_value());
  // Holds one name per postal entry, repeats included, as the next check confirms; the domain has
  // to shrink this to the distinct names.
  const std::vector<std::string>& places = us::Registry().PlaceNames();
  EXPECT_EQ(places.size(), corpus::Load("en-US", "postal-places").Entries->size());
  EXPECT_EQ(domain->Size, static_cast<std::int64_t>(std::set<std::string>(places.begin(), places.end()).size()));
  // Dropping repeats keeps the list's order at its start: the first position is still the first
  // entry.
  EXPECT_EQ(domain->At(0), places[0]);
}

TEST(Domains, WhatIsAndIsNotCounted) {
  const Maker maker = Maker::New("pl-PL", "0");
  // No domain means the values are not counted, which differs from a domain of size 0, where it is
  // known that no value can be made.
  EXPECT_FALSE(maker.DomainOf(ask("pesel", 0)).has_value());
  EXPECT_FALSE(maker.DomainOf(ask("postal_code", 0)).has_value());
  EXPECT_FALSE(maker.DomainOf(ask("no_such", 0)).has_value());
  // A missing list makes Produce fail, but here it only means that there is nothing to count.
  EXPECT_FALSE(Maker::New("de-DE", "0").DomainOf(ask("first_name", 0)).has_value());
  generate::ValueSpec values = ask("pesel", 0);
  // Given values take the place of the generator: PESEL alone is not counted, yet this request has
  // a domain, and the repeated "a" brings three values down to 2.
  values.Values = {"a", "b", "a"};
  EXPECT_EQ(maker.DomainOf(values)->Size, 2);
  EXPECT_EQ(maker.DomainOf(values)->Key, "values");
  // The answer for one generator can depend on the limit: at 3 characters no password is possible,
  // so the size is 0, while at 20 there is no count at all.
  EXPECT_EQ(maker.DomainOf(limited(ask("password", 0), 3))->Size, 0);
  EXPECT_FALSE(maker.DomainOf(limited(ask("password", 0), 20)).has_value());
  EXPECT_EQ(maker.DomainOf(limited(ask("email", 0), 12))->Size, 0);
  EXPECT_EQ(maker.DomainOf(ask("birth_date", 0))->Size, 28489);
  EXPECT_EQ(maker.DomainOf(ask("sku", 0))->Size, 1757600000);
  // A list no entry of which fits is known and empty.
  EXPECT_EQ(maker.DomainOf(limited(ask("currency", 0), 2))->Size, 0);
}

}  // namespace
}  // namespace rvane::values
