/*
 * Checks a Maker from outside, by asking it questions and drawing values. A table of expected
 * registry rows drives the tests that walk all generators, and ask builds the plain request that
 * the others adjust with a limit, a unit, agreements or a values list. The tests run from registry
 * answers, through precedence and failures of production, to length limits, locale rules and
 * repeatability. The last ones build a small recipe and look at its fields, rules and capabilities
 * through the generators. Draws are fixed by seed and coordinate, so loops over rows see the same
 * values in every run.
 */
#include "adapter/values/maker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adapter/values/composed.h"
#include "adapter/values/schema.h"
#include "adapter/values/testing.h"
#include "adapter/values/typed.h"
#include "domain/capability/name.h"
#include "domain/provider/agreement.h"

namespace rvane::values {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A request with no values list, declared type or limit, so each test adds just what it is about.
// Changing the row changes the coordinate and with it the draw. The field is named "f", which is
// why expected messages speak of f.
generate::ValueSpec ask(std::string generator, std::int64_t row = 0) {
  generate::ValueSpec spec;
  spec.Generator = std::move(generator);
  spec.At = seed::Coordinate{.Entity = "people", .Row = row, .Field = "f", .Purpose = "value"};
  spec.Unit = recipe::LengthUnit(recipe::kCharacters);
  return spec;
}

// Empty text gives an empty list, which lets "" in the table mean no roles or settings;
// "city,region" gives two entries.
std::vector<std::string> split(std::string_view roles) {
  std::vector<std::string> out;
  while (!roles.empty()) {
    const auto comma = roles.find(',');
    out.emplace_back(roles.substr(0, comma));
    // The last part has no comma after it. Without the npos case, npos + 1 would wrap to 0 and the
    // loop would read the same text forever.
    roles = comma == std::string_view::npos ? std::string_view{} : roles.substr(comma + 1);
  }
  return out;
}

// One generator as the registry should answer for it. "-" stands for none; the roles read are
// written comma-separated; a locale's verdict is true when it can produce there.
struct Row {
  // The columns are compared as text. A dash is used for scheme and role because those answers are
  // optional and are read with value_or("-").
  std::string_view name;
  std::string_view type;
  std::string_view scheme;
  std::string_view role;
  // Two columns are needed because the roles read depend on the Maker's own locale: postal_code
  // reads city and region under en-US and nothing under pl-PL.
  std::string_view readsEnUS;
  std::string_view readsPlPL;
  // The verdicts for en-US, pl-PL and de-DE, in that order. de-DE stands for a locale without
  // built-in word lists, so generators that need one are false there.
  bool enUS, plPL, deDE;
  std::string_view settings;
};

// The order of the rows is part of the expectation, since the names collected from this table are
// compared with Names() in sequence. A new generator needs its row at its sorted place, and the
// count of 25 below changes with it.
constexpr Row kRegistry[] = {
    {"aba", "identifier", "US.aba", "-", "", "", true, true, true, ""},
    {"bic", "identifier", "bic", "-", "", "", true, true, true, ""},
    {"birth_date", "date", "-", "birth_date", "", "", true, true, true, ""},
    {"card", "identifier", "card", "-", "", "", true, true, true, ""},
    {"city", "string", "-", "city", "", "", true, true, false, ""},
    {"currency", "string", "-", "-", "", "", true, true, true, ""},
    {"ean", "identifier", "ean", "-", "", "", true, true, true, ""},
    {"email", "email", "-", "-", "given_name,surname", "given_name,surname", true, true, false, ""},
    {"first_name", "string", "-", "given_name", "gender", "gender", true, true, false, ""},
    {"gender", "string", "-", "gender", "", "", true, true, true, ""},
    {"iban", "identifier", "iban", "-", "", "", true, true, true, ""},
    {"imei", "identifier", "imei", "-", "", "", true, true, true, ""},
    {"isbn", "identifier", "isbn", "-", "", "", true, true, true, ""},
    {"last_name", "string", "-", "surname", "", "gender", true, true, false, ""},
    {"nip", "identifier", "PL.nip", "-", "", "", true, true, true, ""},
    {"password", "string", "-", "-", "", "", true, true, true, ""},
    {"pesel", "identifier", "PL.pesel", "-", "birth_date,gender", "birth_date,gender", true, true, true, ""},
    {"pl_id_card", "identifier", "PL.id_card", "-", "", "", true, true, true, ""},
    {"postal_code", "postal_code", "US.postal", "-", "city,region", "", true, false, true, ""},
    {"region", "string", "-", "region", "city", "", true, true, false, ""},
    {"regon", "identifier", "PL.regon", "-", "", "", true, true, true, ""},
    {"sku", "string", "-", "-", "", "", true, true, true, "pattern"},
    {"ssn", "identifier", "US.ssn", "-", "", "", true, true, true, ""},
    {"uuid", "identifier", "uuid", "-", "", "", true, true, true, ""},
    {"vin", "identifier", "vin", "-", "", "", true, true, true, ""},
};

// Two Makers are used only for the roles, which follow the Maker's locale. The verdicts on all
// locales are asked of the en-US Maker, which shows that CanProduce goes by its argument.
TEST(Registry, AnswersForEveryGeneratorAsItsRowSays) {
  const Maker en = Maker::New("en-US", "0");
  const Maker pl = Maker::New("pl-PL", "0");
  std::vector<std::string> names;
  for (const Row& row : kRegistry) {
    SCOPED_TRACE(row.name);
    names.emplace_back(row.name);
    EXPECT_TRUE(en.Known(row.name));
    const std::optional<recipe::FieldType> type = en.TypeOf(row.name);
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(recipe::Text(*type), row.type);
    EXPECT_EQ(en.SchemeOf(row.name).value_or("-"), row.scheme);
    EXPECT_EQ(en.RoleOf(row.name).value_or("-"), row.role);
    EXPECT_EQ(en.RolesRead(row.name), split(row.readsEnUS));
    EXPECT_EQ(pl.RolesRead(row.name), split(row.readsPlPL));
    EXPECT_EQ(en.CanProduce(row.name, "en-US").ok(), row.enUS);
    EXPECT_EQ(en.CanProduce(row.name, "pl-PL").ok(), row.plPL);
    EXPECT_EQ(en.CanProduce(row.name, "de-DE").ok(), row.deDE);
    // An empty locale must give the verdict of en-US, the default.
    EXPECT_EQ(en.CanProduce(row.name, "").ok(), row.enUS);
    EXPECT_EQ(en.SettingsOf(row.name), split(row.settings));
    for (const std::string& role : split(row.readsEnUS)) EXPECT_TRUE(en.ReadsRole(row.name, role));
    EXPECT_FALSE(en.ReadsRole(row.name, "no_such_role"));
    if (row.scheme != "-") {
      const provider::Scheme* scheme = en.SchemeNamed(row.scheme);
      // An assertion and not an expectation, because the next line dereferences the pointer.
      ASSERT_NE(scheme, nullptr);
      EXPECT_EQ(scheme->ID(), row.scheme);
    }
  }
  EXPECT_EQ(en.Names(), names);
  EXPECT_EQ(names.size(), 25u);
}

// Every generator makes a value under en-US (and all but postal_code under pl-PL), and a value
// made by a scheme's generator passes that scheme's own validation.
TEST(Registry, EveryGeneratorProducesAndSchemeValuesValidate) {
  // Twenty rows per generator give different draws, so a check digit or form that is wrong only
  // for some values has a chance to show.
  for (const std::string_view locale : {"en-US", "pl-PL"}) {
    const Maker maker = Maker::New(locale, "validate");
    for (const Row& row : kRegistry) {
      // postal_code is the one row this skips, as it is refused under pl-PL.
      if (locale == "pl-PL" && !row.plPL) continue;
      SCOPED_TRACE(std::string(locale) + " " + std::string(row.name));
      for (std::int64_t r = 0; r < 20; ++r) {
        const fault::Result<std::string> made = maker.Produce(ask(std::string(row.name), r));
        ASSERT_TRUE(made.ok()) << made.error().Text();
        EXPECT_FALSE(made->empty());
        // Generators without a scheme have no validator to ask, so for them a non-empty value is
        // all that is checked.
        if (row.scheme == "-") continue;
        const provider::Verdict verdict = maker.SchemeNamed(row.scheme)->Validate(*made);
        EXPECT_TRUE(verdict.Valid) << *made << ": " << verdict.Reason;
      }
    }
  }
}

// Lookup is exact: "PL.pesel" is the ID of a scheme and not a generator's name, and "Pesel"
// differs from pesel in case. The Maker is built with an empty locale to show that it becomes
// en-US.
TEST(Registry, UnknownNamesAnswerNothing) {
  const Maker maker = Maker::New("", "0");
  EXPECT_EQ(maker.Locale(), "en-US");
  for (const std::string_view name : {"no_such", "", "PL.pesel", "Pesel"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(maker.Known(name));
    EXPECT_EQ(maker.TypeOf(name), std::nullopt);
    EXPECT_EQ(maker.RoleOf(name), std::nullopt);
    EXPECT_THAT(maker.RolesRead(name), IsEmpty());
    EXPECT_EQ(maker.SchemeOf(name), std::nullopt);
    EXPECT_THAT(maker.CountriesOf(name), IsEmpty());
    EXPECT_THAT(maker.SettingsOf(name), IsEmpty());
    EXPECT_EQ(maker.NamePartOf(name), std::nullopt);
    // Known answers for the name; CanProduce has nothing to refuse.
    EXPECT_TRUE(maker.CanProduce(name, "de-DE").ok());
  }
}

// Being a generator's type is not enough for a field to be filled by its type alone: string and
// date are produced by generators, yet ProducesType answers false for them.
TEST(Registry, TablesOfTypesNamePartsAndCountries) {
  const Maker maker = Maker::New("en-US", "0");
  EXPECT_TRUE(maker.ProducesType(recipe::ReadType("integer")));
  EXPECT_TRUE(maker.ProducesType(recipe::ReadType("decimal")));
  EXPECT_TRUE(maker.ProducesType(recipe::ReadType("uuid")));
  EXPECT_FALSE(maker.ProducesType(recipe::ReadType("string")));
  EXPECT_FALSE(maker.ProducesType(recipe::ReadType("date")));
  EXPECT_EQ(maker.FillerOf(recipe::ReadType("uuid").Kind), "uuid");
  EXPECT_EQ(maker.FillerOf(recipe::ReadType("integer").Kind), std::nullopt);
  EXPECT_EQ(maker.NamePartOf("first_name"), "given");
  EXPECT_EQ(maker.NamePartOf("last_name"), "surname");
  EXPECT_EQ(maker.NamePartOf("email"), std::nullopt);
  // iban's scheme is scoped to countries and lists one. pesel also has a scheme, but the answer
  // for it is empty.
  EXPECT_THAT(maker.CountriesOf("iban"), ElementsAre("PL"));
  EXPECT_THAT(maker.CountriesOf("pesel"), IsEmpty());
  EXPECT_THAT(Locales(), ElementsAre("en-US", "pl-PL"));
  EXPECT_THAT(SettingNames(), ElementsAre("pattern"));
}

// Byte order places capitals before lower-case letters, so the IDs with a country prefix come
// ahead of bic and the rest. Postal codes appear as US.postal, the scheme's ID and not the
// generator's name.
TEST(Registry, SchemesAreFifteenSortedByID) {
  const Maker maker = Maker::New("en-US", "0");
  std::vector<std::string> ids;
  for (const provider::Scheme* scheme : maker.Schemes()) ids.push_back(scheme->ID());
  EXPECT_THAT(ids, ElementsAre("PL.id_card", "PL.nip", "PL.pesel", "PL.regon", "US.aba",
                               "US.postal", "US.ssn", "bic", "card", "ean", "iban", "imei",
                               "isbn", "uuid", "vin"));
  for (const std::string& id : ids) EXPECT_EQ(maker.SchemeNamed(id)->ID(), id);
  EXPECT_EQ(maker.SchemeNamed("pesel"), nullptr);  // a generator's name, not a scheme's
  EXPECT_EQ(maker.SchemeNamed("pl.pesel"), nullptr);
}

// The locale here is the one passed to CanProduce, not the Maker's.
struct Refusal {
  std::string_view generator;
  std::string_view locale;
  std::string_view reason;
};

// Which list is missed first depends on the locale asked about: last_name misses last-names for
// de-DE but last-names-male for pl. Locales do not borrow from relatives either, so en-GB has no
// cities although en-US does.
TEST(Registry, CanProduceGivesTheReasonOfTheFirstMissingList) {
  const Refusal cases[] = {
      {"first_name", "de-DE", "this build has no first-names-female for de-DE"},
      {"email", "de-DE", "this build has no first-names-female for de-DE"},
      {"last_name", "de-DE", "this build has no last-names for de-DE"},
      {"last_name", "pl", "this build has no last-names-male for pl"},
      {"city", "de-DE", "this build has no cities for de-DE"},
      {"region", "de-DE", "this build has no regions for de-DE"},
      {"city", "en-GB", "this build has no cities for en-GB"},
      {"postal_code", "pl-PL",
       "this build has no register of postal codes for pl-PL, so a postal code cannot be produced "
       "there"},
      {"postal_code", "plx", "this build has no register of postal codes for plx, so a postal "
                             "code cannot be produced there"},
  };
  // The Maker's own locale plays no part: the locale asked about does.
  const Maker maker = Maker::New("pl-PL", "0");
  for (const Refusal& c : cases) {
    SCOPED_TRACE(std::string(c.generator) + " " + std::string(c.locale));
    const fault::Status can = maker.CanProduce(c.generator, c.locale);
    ASSERT_FALSE(can.ok());
    EXPECT_EQ(can.error().Text(), c.reason);
  }
  // de-DE has no word lists, yet postal codes are accepted there: the refusal is for Polish
  // locales, and other locales get US codes.
  EXPECT_TRUE(maker.CanProduce("postal_code", "de-DE").ok());
  EXPECT_TRUE(maker.CanProduce("first_name", "").ok());
}

// A setting that exists for another generator is as foreign to email as an invented one. The
// second case has a quote inside the name to pin down the escaping in the message.
TEST(Registry, SettingsAreCheckedByTheirGenerator) {
  const Maker maker = Maker::New("en-US", "0");
  const fault::Status foreign = maker.CheckSetting("email", "pattern", "???");
  ASSERT_FALSE(foreign.ok());
  EXPECT_EQ(foreign.error().kind(), fault::Kind::kConfig);
  EXPECT_EQ(foreign.error().Message(), "email takes no setting called \"pattern\"");

  const fault::Status unknown = maker.CheckSetting("no_such", "a\"b", "x");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().Message(), "no_such takes no setting called \"a\\\"b\"");

  const fault::Status empty = maker.CheckSetting("sku", "pattern", "");
  ASSERT_FALSE(empty.ok());
  // CheckSetting must hand back the generator's own failure unchanged, with both its text and its
  // suggestion, so each is compared with a direct call of CheckPattern.
  EXPECT_EQ(empty.error().Text(), CheckPattern("").error().Text());
  EXPECT_EQ(empty.error().Instead(), CheckPattern("").error().Instead());
  // The literal is split so that two question marks and a dash never stand together, which a
  // compiler that still replaces trigraphs would turn into a tilde.
  EXPECT_TRUE(maker.CheckSetting("sku", "pattern", "PL-?" "?-####").ok());
}

// The Maker serves the recipe reader and validation as their own interfaces.
TEST(Registry, MeetsTheInterfacesOfTheReaderAndValidation) {
  // The references matter: calls go through each interface, so the test breaks if the Maker stops
  // inheriting one or an override no longer matches its signature.
  const Maker maker = Maker::New("pl-PL", "0");
  const recipeyaml::Settings& settings = maker;
  const validate::Generators& generators = maker;
  const generate::Values& values = maker;
  EXPECT_THAT(settings.SettingsOf("sku"), ElementsAre("pattern"));
  EXPECT_FALSE(settings.CheckSetting("sku", "pattern", "ABC").ok());
  EXPECT_EQ(generators.Names(), values.Names());
  EXPECT_TRUE(generators.Known("pesel"));
  EXPECT_FALSE(generators.CanProduce("postal_code", "pl-PL").ok());
}

// Precedence: the values list, then the generator, then the declared type.

TEST(Produce, ValuesListComesBeforeTheGenerator) {
  // The unknown generator is deliberate. It would fail if it were looked up, so a successful pick
  // proves that the list was used first.
  const Maker maker = Maker::New("en-US", "0");
  for (std::int64_t row = 0; row < 30; ++row) {
    generate::ValueSpec spec = ask("no_such", row);
    spec.Values = {"alpha", "beta", "gamma"};
    const fault::Result<std::string> picked = maker.Produce(spec);
    ASSERT_TRUE(picked.ok()) << picked.error().Text();
    // The expected entry is recomputed from the same coordinate and a range of 3, which ties the
    // pick to the seed's draw and not just to membership in the list.
    EXPECT_EQ(*picked, spec.Values[static_cast<std::size_t>(maker.Seed().IntN(spec.At, 3))]);
    spec.Generator = "nip";  // a registered generator is not consulted either
    EXPECT_EQ(maker.Produce(spec).value(), *picked);
  }
}

// One request carries both a generator and a type. Clearing the generator then leaves the type to
// decide, and the value must equal what FromType writes for the same seed and request.
TEST(Produce, GeneratorComesBeforeTheDeclaredType) {
  const Maker maker = Maker::New("en-US", "0");
  generate::ValueSpec spec = ask("nip", 4);
  spec.Type = recipe::ReadType("integer");
  const std::string nip = maker.Produce(spec).value();
  EXPECT_EQ(nip.size(), 10u);  // a NIP, not a number of six digits at most
  EXPECT_TRUE(maker.SchemeNamed("PL.nip")->Validate(nip).Valid);

  spec.Generator.clear();
  const fault::Result<std::string> typed = maker.Produce(spec);
  ASSERT_TRUE(typed.ok());
  EXPECT_EQ(*typed, testing::Written(FromType, maker.Seed(), spec).value());
}

// With no values list to take over, the unknown name reaches the lookup and fails as a
// configuration error, not as a data error.
TEST(Produce, UnregisteredGeneratorIsRefused) {
  const Maker maker = Maker::New("en-US", "0");
  const fault::Result<std::string> made = maker.Produce(ask("no_such"));
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().kind(), fault::Kind::kConfig);
  EXPECT_EQ(made.error().Text(), "no generator called no_such");
}

// A string declared by type alone has nothing to be made from. The Maker must pass on the failure
// of FromType in its own words, so the expected text is taken from a direct call.
TEST(Produce, ATypeWithoutValuesFailsAsTheTypeSays) {
  const Maker maker = Maker::New("en-US", "0");
  generate::ValueSpec spec = ask("");
  spec.Type = recipe::ReadType("string");
  const fault::Result<std::string> made = maker.Produce(spec);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().Text(), testing::Written(FromType, maker.Seed(), spec).error().Text());
}

// A non-empty values list takes precedence over the generator, so it is also what the message
// blames.
struct TooLong {
  std::string_view generator;
  std::vector<std::string> values;
  std::string_view type;
  std::int64_t max;
  std::string_view unit;
  std::string_view message;
};

// The first case names nip but blames the list, because the list made the value. The third needs
// bytes: its word has 4 characters, three of them two bytes long, so it measures 3 * 2 + 1 = 7
// bytes and breaks a limit of 5 that it would meet in characters.
TEST(Produce, AValueLongerThanTheFieldIsADataFailureNamingItsMaker) {
  const TooLong cases[] = {
      {"nip", {"toolong"}, "", 3, "characters",
       "the list under values produced a value of 7 characters for f, which accepts 3. Raise the "
       "limit or change the generator"},
      {"nip", {}, "", 5, "characters",
       "nip produced a value of 10 characters for f, which accepts 5. Raise the limit or change "
       "the generator"},
      {"", {"\xc5\xbc\xc3\xb3\xc5\x82w"}, "string", 5, "bytes",
       "the list under values produced a value of 7 bytes for f, which accepts 5. Raise the limit "
       "or change the generator"},
      {"iban", {}, "", 27, "graphemes",
       "iban produced a value of 28 graphemes for f, which accepts 27. Raise the limit or change "
       "the generator"},
  };
  const Maker maker = Maker::New("en-US", "0");
  for (const TooLong& c : cases) {
    SCOPED_TRACE(c.message);
    generate::ValueSpec spec = ask(std::string(c.generator), 1);
    spec.Values = c.values;
    // The cases that use a generator leave the type empty; it is not reached, as the generator
    // comes first.
    spec.Type = recipe::ReadType(c.type);
    spec.HasMaxLength = true;
    spec.MaxLength = c.max;
    spec.Unit = recipe::LengthUnit(c.unit);
    const fault::Result<std::string> made = maker.Produce(spec);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().kind(), fault::Kind::kData);
    EXPECT_EQ(made.error().Text(), c.message);
  }
}

// A gender word under pl-PL is 9 characters but 11 bytes: the unit decides whether it fits,
// and a word that does not is never drawn.
TEST(Produce, LengthIsMeasuredInTheRequestsUnit) {
  // Rows are tried until one draws the longer word, so the request below is known to want it and
  // the effect of the limit can be seen.
  const Maker maker = Maker::New("pl-PL", "0");
  std::int64_t row = 0;
  while (maker.Produce(ask("gender", row)).value() != "m\u0119\u017cczyzna") ++row;
  generate::ValueSpec spec = ask("gender", row);
  spec.HasMaxLength = true;
  // Ten lies between the word's 9 characters and its 11 bytes, so switching the unit alone changes
  // the outcome. In bytes only the 7-byte word is left.
  spec.MaxLength = 10;
  EXPECT_EQ(maker.Produce(spec).value(), "m\u0119\u017cczyzna");
  spec.Unit = recipe::LengthUnit(recipe::kBytes);
  EXPECT_EQ(maker.Produce(spec).value(), "kobieta");
}

// The least limit GeneratorFits takes is one no value drawn afterwards breaks, whatever the
// row agrees on, and the limit below it is refused: checked for every generator, under both
// locales and in each unit, by drawing rows.
TEST(GeneratorFits, TheLeastLimitItTakesHoldsEveryValueDrawn) {
  // Characters and bytes part ways for words with Polish letters, so a least limit found in one
  // unit need not be the least in the other.
  const std::vector<std::string_view> units = {recipe::kCharacters, recipe::kBytes};
  for (const std::string_view locale : {"en-US", "pl-PL"}) {
    const Maker maker = Maker::New(locale, "fits");
    for (const std::string& name : maker.Names()) {
      if (!maker.CanProduce(name, locale).ok()) continue;
      for (const std::string_view unit : units) {
        SCOPED_TRACE(std::string(locale) + " " + name + " " + std::string(unit));
        generate::ValueSpec spec = ask(name);
        spec.HasMaxLength = true;
        spec.Unit = recipe::LengthUnit(std::string(unit));
        // The search climbs one by one from 1 and stops at the first limit accepted, so the limit
        // just below is known to have been refused.
        spec.MaxLength = 1;
        while (!maker.GeneratorFits(spec).ok()) ++spec.MaxLength;
        // At a least limit of 1 there is no smaller limit worth asking about, so the refusal is
        // checked only above it.
        if (spec.MaxLength > 1) {
          --spec.MaxLength;
          const fault::Status below = maker.GeneratorFits(spec);
          ASSERT_FALSE(below.ok());
          EXPECT_EQ(fault::KindOf(below.error()), fault::Kind::kConfig);
          EXPECT_FALSE(fault::InsteadOf(below.error()).empty());
          // Restores the least limit; the draws below must run at the limit that was accepted.
          ++spec.MaxLength;
        }
        for (std::int64_t row = 0; row < 400; ++row) {
          spec.At.Row = row;
          // Cleared for each row, otherwise the gender set for the previous row would carry over
          // into rows meant to have none.
          spec.Agrees = provider::Agreement();
          // Rows rotate through three situations: remainder 0 leaves the gender open, 1 agrees on
          // the female word and 2 on the male one. This reaches the lists of both genders, the
          // case where a limit fitted to only one of them would fail.
          if (row % 3 != 0 && maker.ReadsRole(name, "gender")) {
            spec.Agrees.Set("gender", row % 3 == 1 ? (locale == std::string_view("pl-PL") ? "kobieta" : "female")
                                                      : (locale == std::string_view("pl-PL") ? "m\u0119\u017cczyzna" : "male"));
          }
          const fault::Result<std::string> made = maker.Produce(spec);
          ASSERT_TRUE(made.ok()) << made.error().Text();
        }
      }
    }
  }
}

// Each case gives a limit one or more below the least, the exact refusal, and the limit that must
// then pass. The email minimum is 1 letter + 1 at sign + 11 characters of example.com = 13, and
// the sku pattern is 3 + 1 + 5 = 9.
TEST(GeneratorFits, SaysTheLeastLimitThatFits) {
  struct Case {
    std::string_view locale;
    std::string_view generator;
    std::int64_t max;
    std::string_view unit;
    std::string_view what;
    std::string_view instead;
    std::int64_t least;  // the limit it takes
  } cases[] = {
      {"en-US", "pesel", 5, recipe::kCharacters, "every value of pesel is 11 characters long, and f accepts 5",
       "raise max_length to 11 or more, or leave it out", 11},
      {"en-US", "uuid", 35, recipe::kGraphemes, "every value of uuid is 36 graphemes long, and f accepts 35",
       "raise max_length to 36 or more, or leave it out", 36},
      // A generator of several lengths takes the limit its shortest form fits.
      {"en-US", "bic", 7, recipe::kCharacters, "a value of bic is 8 or 11 characters long, and f accepts 7",
       "raise max_length to 8 or more, or leave it out", 8},
      {"en-US", "gender", 3, recipe::kCharacters, "a value of gender is 4 or 6 characters long, and f accepts 3",
       "raise max_length to 4 or more, or leave it out", 4},
      {"pl-PL", "gender", 6, recipe::kBytes, "a value of gender is 7 or 11 bytes long, and f accepts 6",
       "raise max_length to 7 or more, or leave it out", 7},
      {"en-US", "birth_date", 8, recipe::kCharacters,
       "every value of birth_date is 10 characters long, and f accepts 8",
       "raise max_length to 10 or more, or leave it out", 10},
      {"en-US", "currency", 2, recipe::kCharacters,
       "the shortest entry of the ISO 4217 currency codes for en-US is 3 characters long, and f accepts 2",
       "raise max_length to 3 or more, or leave it out", 3},
      {"en-US", "email", 12, recipe::kCharacters,
       "an email address here is at least 13 characters, one letter, the at sign and a domain such as "
       "example.com, and f accepts 12",
       "raise max_length to 13 or more", 13},
      {"en-US", "password", 3, recipe::kCharacters,
       "a password holds a lowercase letter, an uppercase letter, a digit and a symbol, so it needs at least 4 "
       "characters, and f accepts 3",
       "raise max_length to 4 or more", 4},
      {"en-US", "sku", 8, recipe::kCharacters,
       "every value of the pattern \"?\?\?-#####\" is 9 characters long, and f accepts 8",
       "raise max_length to 9 or more, or write a shorter pattern", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.generator));
    const Maker maker = Maker::New(c.locale, "0");
    generate::ValueSpec spec = ask(std::string(c.generator));
    spec.HasMaxLength = true;
    spec.MaxLength = c.max;
    spec.Unit = recipe::LengthUnit(std::string(c.unit));
    const fault::Status fits = maker.GeneratorFits(spec);
    ASSERT_FALSE(fits.ok());
    EXPECT_EQ(fits.error().Text(), c.what);
    EXPECT_EQ(fault::InsteadOf(fits.error()), c.instead);
    // Only the limit changes, so acceptance shows that the number the message recommends is itself
    // enough.
    spec.MaxLength = c.least;
    EXPECT_TRUE(maker.GeneratorFits(spec).ok());
  }
}

// Under a limit that leaves a generator of several lengths one form, every value drawn has it,
// and a limit that leaves both changes nothing drawn.
TEST(Produce, SeveralLengthsDrawOnlyTheFormsThatFit) {
  // The limits are set around the forms: bic has 8 or 11 characters, so 8 and 10 both leave only
  // the short form, while 11 leaves both.
  struct Case {
    std::string_view locale;
    std::string_view generator;
    std::int64_t max;
    std::string_view unit;
    std::set<std::int64_t> lengths;  // of the values drawn, in the unit
  } cases[] = {
      {"en-US", "bic", 8, recipe::kCharacters, {8}},
      {"en-US", "bic", 10, recipe::kBytes, {8}},
      {"en-US", "bic", 11, recipe::kCharacters, {8, 11}},
      {"en-US", "gender", 4, recipe::kCharacters, {4}},
      {"en-US", "gender", 6, recipe::kCharacters, {4, 6}},
      {"pl-PL", "gender", 7, recipe::kCharacters, {7}},
      {"pl-PL", "gender", 10, recipe::kBytes, {7}},
      {"pl-PL", "gender", 9, recipe::kCharacters, {7, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::string(c.generator) + " " + std::to_string(c.max));
    const Maker maker = Maker::New(c.locale, "forms");
    generate::ValueSpec spec = ask(std::string(c.generator));
    spec.HasMaxLength = true;
    spec.MaxLength = c.max;
    spec.Unit = recipe::LengthUnit(std::string(c.unit));
    // The same request without a limit, moved along row by row with the limited one, so that the
    // two draws can be compared at equal coordinates.
    generate::ValueSpec open = ask(std::string(c.generator));
    std::set<std::int64_t> lengths;
    for (std::int64_t row = 0; row < 200; ++row) {
      spec.At.Row = row;
      open.At.Row = row;
      const fault::Result<std::string> made = maker.Produce(spec);
      ASSERT_TRUE(made.ok()) << made.error().Text();
      // Measured in the case's own unit, because the expected lengths are given in it.
      lengths.insert(Measure(*made, spec.Unit));
      const std::string unlimited = maker.Produce(open).value();
      // The form that fits is the one drawn, cut to it: the bank of a short BIC is the bank
      // the long one names.
      if (c.generator == "bic") {
        EXPECT_EQ(*made, unlimited.substr(0, made->size()));
      }
      // More than one expected length means that the limit excludes no form, so the limited draw
      // must equal the unlimited one exactly.
      if (c.lengths.size() > 1) {
        EXPECT_EQ(*made, unlimited);
      }
    }
    // The sets must be equal, so a form that fits but never turns up in 200 rows fails the test as
    // surely as one that does not fit.
    EXPECT_EQ(lengths, c.lengths);
  }
}

// A limit that cuts addresses short leaves fewer of them than the generator has, uncounted: at
// the least limit only one letter stands before the at sign, so three domains give 78 of them.
// A limit past the longest names cuts nothing, and a fixed-width identifier is never cut.
TEST(LimitShortens, OnlyWhereTheLimitCutsValuesTheDomainDoesNotCount) {
  // Limits of 13 and 30 cut some addresses while 200 cuts none. 11 is exactly the width of a
  // pesel.
  struct Case {
    std::string_view locale;
    std::string_view generator;
    std::int64_t max;  // 0 for none
    bool shortens;
  } cases[] = {
      {"en-US", "email", 13, true},  {"en-US", "email", 30, true},  {"en-US", "email", 200, false},
      {"pl-PL", "email", 13, true},  {"pl-PL", "email", 200, false}, {"en-US", "email", 0, false},
      {"en-US", "pesel", 11, false}, {"en-US", "first_name", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::string(c.generator) + " " + std::to_string(c.max));
    const Maker maker = Maker::New(c.locale, "0");
    generate::ValueSpec spec = ask(std::string(c.generator));
    // A max of 0 in the table turns the limit off altogether; it is not a limit of zero.
    spec.HasMaxLength = c.max > 0;
    spec.MaxLength = c.max;
    // first_name under a limit of 4 answers false although longer names drop out: its values come
    // from a list, and DomainOf counts the entries of such a list with the request in hand.
    EXPECT_EQ(maker.LimitShortens(spec), c.shortens);
    // The count is checked only at the least limit, where it is easy to work out: 26 letters times
    // 3 domains is 78.
    if (!c.shortens || c.max != 13) continue;
    std::set<std::string> drawn;
    for (std::int64_t row = 0; row < 2000; ++row) {
      spec.At.Row = row;
      drawn.insert(maker.Produce(spec).value());
    }
    // An upper bound and not an equality, since 2000 draws need not reach every address.
    EXPECT_LE(drawn.size(), 78u);
  }
}

// The bare language "pl" is refused just as pl-PL is. The text must equal that of CanProduce, so a
// check made before a run and a failure during it tell the user the same thing.
TEST(Produce, PostalCodesAreRefusedUnderPolishLocales) {
  for (const std::string_view locale : {"pl-PL", "pl"}) {
    const Maker maker = Maker::New(locale, "0");
    const fault::Result<std::string> made = maker.Produce(ask("postal_code"));
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().kind(), fault::Kind::kConfig);
    EXPECT_EQ(made.error().Text(), maker.CanProduce("postal_code", locale).error().Text());
  }
  // Any other locale gets US ZIP codes.
  const Maker german = Maker::New("de-DE", "0");
  // de-DE has no postal codes of its own here, so the value is validated with the US scheme.
  const std::string code = german.Produce(ask("postal_code")).value();
  EXPECT_TRUE(german.SchemeNamed("US.postal")->Validate(code).Valid) << code;
}

// The fifth and sixth characters of a BIC are its country code. In sr-Latn-RS a script stands
// between language and country, so taking the second part of the locale would give the wrong
// answer.
TEST(Produce, BankCodesArePlacedInTheLocalesCountry) {
  const struct {
    std::string_view locale;
    std::string_view country;
  } cases[] = {{"en-US", "US"}, {"pl-PL", "PL"}, {"de-DE", "DE"}, {"sr-Latn-RS", "RS"}};
  for (const auto& c : cases) {
    const Maker maker = Maker::New(c.locale, "0");
    for (std::int64_t row = 0; row < 10; ++row) {
      const std::string bic = maker.Produce(ask("bic", row)).value();
      EXPECT_EQ(bic.substr(4, 2), c.country) << bic;
      EXPECT_EQ(bic[7], '0') << bic;  // the test form
    }
  }
}

// A locale without a country of two capitals gets a CONFIG failure carrying the scheme's
// reason, not a failure without a kind.
TEST(Produce, BankCodesUnderALocaleWithoutCountryFailAsConfig) {
  // Each locale misses a two-capital country differently: "en" has no second part, "en-us" has it
  // in lower case, and "x-USA" has three letters.
  for (const std::string_view locale : {"en", "en-us", "x-USA"}) {
    SCOPED_TRACE(locale);
    const Maker maker = Maker::New(locale, "0");
    const fault::Result<std::string> made = maker.Produce(ask("bic"));
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(fault::KindOf(made.error()), fault::Kind::kConfig);
    // The scheme's own reason has to survive inside the message, behind the Maker's opening words
    // that name the locale.
    EXPECT_THAT(made.error().Text(), ::testing::HasSubstr("bic: "));
    EXPECT_THAT(made.error().Text(), ::testing::StartsWith("bic cannot make a value under the locale "));
  }
}

// The two dates fail for different reasons and so with different kinds. The first is not written
// as year-month-day, which is a matter of configuration; the second is well formed but outside
// what the number can express.
TEST(Produce, AnAgreedValueASchemeCannotEncodeFailsAsConfig) {
  const Maker maker = Maker::New("pl-PL", "0");
  generate::ValueSpec spec = ask("pesel");
  spec.Agrees = provider::NewAgreement({{"birth_date", "14.07.1985"}});
  const fault::Result<std::string> made = maker.Produce(spec);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(fault::KindOf(made.error()), fault::Kind::kConfig);
  EXPECT_THAT(made.error().Text(), ::testing::StartsWith("pesel cannot make a value for f: pesel: "));
  // A birth date no PESEL can hold keeps the scheme's own DATA failure.
  spec.Agrees = provider::NewAgreement({{"birth_date", "2350-01-01"}});
  // A PESEL encodes the century in its month digits, which cover the years 1800 to 2299, so 2350
  // has no encoding.
  const fault::Result<std::string> far = maker.Produce(spec);
  ASSERT_FALSE(far.ok());
  EXPECT_EQ(fault::KindOf(far.error()), fault::Kind::kData);
}

// The copy shares its caches with the first Maker, while the third builds its own from the same
// locale and seed. Equal values from all three show that results do not depend on what a cache
// already holds.
TEST(Produce, SameSpecSameValueInCopiesAndAcrossMakers) {
  const Maker first = Maker::New("pl-PL", "same");
  const Maker copy = first;  // NOLINT: the copy is the point
  const Maker again = Maker::New("pl-PL", "same");
  for (const Row& row : kRegistry) {
    if (!row.plPL) continue;
    generate::ValueSpec spec = ask(std::string(row.name), 7);
    // With a limit set, list-backed generators go through their length-fitted lists, which are
    // among the things the copies share.
    spec.HasMaxLength = true;
    spec.MaxLength = 40;
    EXPECT_EQ(first.Produce(spec).value(), copy.Produce(spec).value()) << row.name;
    EXPECT_EQ(first.Produce(spec).value(), again.Produce(spec).value()) << row.name;
  }
}

// Seen through the generators, a recipe's fields carry the type, scheme and name part of the
// generator that fills them.

recipe::Recipe peopleRecipe() {
  // The order of the fields matters, because the schema test matches them by index. Two are there
  // as contrasts: odd names an unregistered generator, and plec lists K and M without being
  // produced by the gender generator.
  recipe::Recipe recipe;
  recipe::Entity people;
  people.Name = "people";
  people.PrimaryKey = {"id"};
  people.Fields = {
      {.Name = "id", .Type = recipe::ReadType("uuid")},
      {.Name = "pesel", .Generator = "pesel"},
      {.Name = "born", .Generator = "birth_date"},
      {.Name = "given", .Generator = "first_name"},
      {.Name = "note", .Type = recipe::ReadType("string"), .Values = std::vector<std::string>{"a"}},
      {.Name = "odd", .Type = recipe::ReadType("string"), .Generator = "no_such"},
      {.Name = "sex", .Generator = "gender"},
      {.Name = "plec", .Type = recipe::ReadType("string"), .Values = std::vector<std::string>{"K", "M"}},
  };
  recipe.Entities = {people};
  return recipe;
}

TEST(Schema, FieldsReadThroughTheirGenerators) {
  const Maker maker = Maker::New("pl-PL", "0");
  const Schema schema = SchemaOf(peopleRecipe(), maker);
  EXPECT_THAT(schema.EntityNames(), ElementsAre("people"));
  const std::vector<recipe::FieldInfo> fields = schema.FieldsOf("people");
  // Stops the test on a wrong count, since the loop below uses each field's index to read the
  // table of eight expectations.
  ASSERT_EQ(fields.size(), 8u);
  using recipe::Carried;
  // Identifiers and lists of values are closed: damage to be taken that changes a value stays off them.
  const struct {
    // An empty scheme or part means the field has none. The id row shows a field declared only by
    // type picking up the uuid generator's identifier type and scheme.
    std::string_view type, scheme, part;
    bool closed;
    Carried carries, holds;
  } want[] = {{"identifier", "uuid", "", true, Carried::kNothing, Carried::kNothing},
              {"identifier", "PL.pesel", "", true, Carried::kNothing, Carried::kNothing},
              {"date", "", "", false, Carried::kNothing, Carried::kDate},
              {"string", "", "given", false, Carried::kNothing, Carried::kNothing},
              {"string", "", "", true, Carried::kNothing, Carried::kNothing},
              {"string", "", "", false, Carried::kNothing, Carried::kNothing},
              // The gender generator's column carries a gender; a list of K and M is only a list.
              {"string", "", "", true, Carried::kGender, Carried::kGender},
              {"string", "", "", true, Carried::kNothing, Carried::kNothing}};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(fields[i].Name);
    EXPECT_EQ(recipe::Text(fields[i].Type), want[i].type);
    EXPECT_EQ(fields[i].Scheme, want[i].scheme);
    EXPECT_EQ(fields[i].NamePart, want[i].part);
    EXPECT_EQ(fields[i].Closed, want[i].closed);
    EXPECT_EQ(fields[i].Carries, want[i].carries);
    EXPECT_EQ(fields[i].Holds(), want[i].holds);
  }
  // The generators of codes and of closed sets of words; names and places stay open.
  for (const auto& [generator, closed] : std::vector<std::pair<std::string, bool>>{
           {"gender", true}, {"region", true}, {"currency", true}, {"sku", true}, {"first_name", false},
           {"last_name", false}, {"city", false}, {"email", false}, {"password", false}, {"no_such", false}})
    EXPECT_EQ(maker.ClosedOf(generator), closed) << generator;
  // Index 4 is note, whose fixed list must reach the view unchanged.
  EXPECT_THAT(fields[4].Values, ElementsAre("a"));
  EXPECT_THAT(schema.PrimaryKeyOf("people"), ElementsAre("id"));
  // An entity the recipe lacks answers with empty lists and not with a failure.
  EXPECT_THAT(schema.FieldsOf("nobody"), IsEmpty());
  EXPECT_THAT(schema.RulesOf("nobody"), IsEmpty());
  // pesel reads the birth date and the gender fields play, the given name the gender:
  // generation adds the agreements.
  const std::vector<recipe::Rule> rules = schema.RulesOf("people");
  // The recipe declares no rules, so both come from the roles the generators read. sex is matched
  // because the gender generator plays that role; plec has no generator and so is left out of both
  // rules.
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].Field, "pesel");
  EXPECT_THAT(rules[0].With, ElementsAre("born", "sex"));
  EXPECT_EQ(rules[1].Field, "given");
  EXPECT_THAT(rules[1].With, ElementsAre("sex"));
}

// The expected set is the pesel scheme's capabilities plus the one for the international names
// list, which first_name brings in. The id field's uuid scheme must therefore add no name outside
// that set.
TEST(Schema, CapabilitiesComeFromSchemesAndWordLists) {
  const Maker maker = Maker::New("pl-PL", "0");
  const recipe::Recipe recipe = peopleRecipe();
  std::set<std::string> names;
  for (const capability::Name& name : CapabilitiesOf(recipe, maker)) {
    // insert reports whether the name was new, so a capability listed twice fails here; the set
    // comparison below could not notice it.
    EXPECT_TRUE(names.insert(name.Text()).second) << "twice: " << name.Text();
  }
  std::set<std::string> want;
  for (const capability::Name& name : maker.SchemeNamed("PL.pesel")->Capabilities()) {
    want.insert(name.Text());
  }
  want.insert(std::string(capability::kCorpusNamesInternational));
  EXPECT_EQ(names, want);

  std::set<std::string> viewed;
  for (const capability::Name& name : CapabilitiesOfView(SchemaOf(recipe, maker), maker)) {
    viewed.insert(name.Text());
  }
  // Capabilities read from the view are expected without the one for the names list, so it is
  // taken out before comparing and the scheme's remain.
  want.erase(std::string(capability::kCorpusNamesInternational));
  EXPECT_EQ(viewed, want);
}

}  // namespace
}  // namespace rvane::values
