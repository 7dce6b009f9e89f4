/*
 * Checks that written genders are normalised before look-up, that the published list of spellings
 * is exact and sorted, and that each one listed is read back by the parser.
 */
#include "domain/provider/gender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rvane::provider {
namespace {

// The refused inputs show that only the ends are trimmed and that the whole text must match: an
// inner space, a final full stop, a stray byte or an added combining accent each leaves a key that
// is not in the table.
TEST(ParseGender, TrimsLowerCasesAndLooksUp) {
  struct Case {
    std::string written;
    std::optional<Gender> gender;
  } cases[] = {
      {"  Kobieta \t", Gender::kFemale},
      {"M\u0118\u017bCZYZNA", Gender::kMale},  // "MĘŻCZYZNA": Ę and Ż lower-cased too
      {"m\u0119\u017cczyzna", Gender::kMale},
      {"MEZCZYZNA", Gender::kMale},
      {"Female", Gender::kFemale},
      {"WOMAN", Gender::kFemale},
      {"\nK\r\n", Gender::kFemale},
      {"f", Gender::kFemale},
      {"2", Gender::kFemale},
      {"1", Gender::kMale},
      {"Man", Gender::kMale},
      {"\u00a0male\u2003", Gender::kMale},  // no-break space and em space are white space
      {"3", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"fe male", std::nullopt},
      {"kobieta.", std::nullopt},
      {"kobieta\xff", std::nullopt},
      {"\u200bmale", std::nullopt},  // a zero-width space is no white space
      {"m\u0119\u017cczyzna\xcc\x81", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseGender(c.written), c.gender) << c.written;
}

TEST(GenderSpellings, ListsTheTwelveSpellingsInByteOrder) {
  const std::vector<std::string_view> want = {"1",
                                              "2",
                                              "f",
                                              "female",
                                              "k",
                                              "kobieta",
                                              "m",
                                              "male",
                                              "man",
                                              "mezczyzna",
                                              "m\u0119\u017cczyzna",
                                              "woman"};
  const auto got = GenderSpellings();
  EXPECT_EQ(std::vector<std::string_view>(got.begin(), got.end()), want);
  // Byte order puts the spelling with Polish letters after "mezczyzna": its second character
  // starts with byte 0xC4, which is above the 0x65 of "e".
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  int female = 0;
  for (std::string_view spelling : got) {
    const std::optional<Gender> g = ParseGender(spelling);
    // Stops the test here, since the next line reads the optional's value.
    ASSERT_TRUE(g.has_value()) << spelling;
    // Adds 1 for a female spelling and 0 for a male one; 2, f, female, k, kobieta and woman make
    // the 6 expected below.
    female += *g == Gender::kFemale;
  }
  EXPECT_EQ(female, 6);
}

// Both text forms are also accepted spellings, so ParseGender can read them back.
TEST(Gender, TextForms) {
  EXPECT_EQ(String(Gender::kFemale), "female");
  EXPECT_EQ(String(Gender::kMale), "male");
}

}  // namespace
}  // namespace rvane::provider
