// What each scheme says about itself, what it generates, and how it mends check digits.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "adapter/provider/intl/testing.h"
#include "adapter/provider/toolkit/digits.h"
#include "domain/provider/show.h"

namespace rvane::intl {
namespace {

using provider::As;
using testing::Generated;
using testing::SchemeNamed;
using toolkit::IsCapital;

// Holds eight identifier schemes to what they declare, generate and mend, reaching them through
// the shared instances of SchemeNamed or by building one where a method belongs to the concrete
// class. Table rows name a scheme and the loop under the table looks it up; optional abilities are
// reached through As, which gives null when the scheme lacks them. Generation is checked twice:
// against pinned strings for fixed asks, then by shape over batches from Generated. The remaining
// tests feed written values to the check digit, reserved range and test form methods.
TEST(Schemes, NameThemselvesAndTheirCapabilities) {
  struct Case {
    std::string_view id;
    std::vector<capability::Name> capabilities;
    // One flag for each optional interface asked for with As below. The rows fill them by
    // position, so a new flag has to go into the struct and every row at the same place.
    bool checkDigited, rangeAware, narrower, countryScoped;
  } cases[] = {
      {"ean", {"identifier.check-digit", "identifier.reserved-range"}, true, true, false, false},
      {"isbn", {"identifier.check-digit"}, true, false, true, false},
      {"imei", {"identifier.check-digit"}, true, false, false, false},
      {"vin", {"identifier.check-digit"}, true, false, false, false},
      {"iban", {"identifier.check-digit"}, true, false, false, true},
      {"bic", {}, false, false, false, false},
      {"card", {"identifier.check-digit"}, true, false, false, false},
      {"uuid", {}, false, false, false, false},
  };
  for (const Case& c : cases) {
    const provider::Scheme& s = SchemeNamed(c.id);
    EXPECT_EQ(s.ID(), c.id);
    EXPECT_EQ(s.Capabilities(), c.capabilities) << c.id;
    // An interface need not have a capability string beside it: isbn is a Narrower and iban is
    // CountryScoped, yet both list only the check digit. Hence the interfaces are probed one by
    // one as well as the list.
    EXPECT_EQ(As<provider::CheckDigited>(s) != nullptr, c.checkDigited) << c.id;
    EXPECT_EQ(As<provider::RangeAware>(s) != nullptr, c.rangeAware) << c.id;
    EXPECT_EQ(As<provider::Narrower>(s) != nullptr, c.narrower) << c.id;
    EXPECT_EQ(As<provider::CountryScoped>(s) != nullptr, c.countryScoped) << c.id;
    // These two have no column in the table because the answer is null for all eight schemes.
    EXPECT_EQ(As<provider::DateEncoder>(s), nullptr) << c.id;
    EXPECT_EQ(As<provider::GenderEncoder>(s), nullptr) << c.id;
  }
  EXPECT_EQ(ISBN().Within(), std::vector<std::string>{"ean"});
  // The wider schemes are the schemes Within names, in its order.
  const auto wider = ISBN().Wider();
  // An assertion rather than an expectation, since the next line indexes the first element.
  ASSERT_EQ(wider.size(), 1u);
  EXPECT_EQ(wider[0]->ID(), "ean");
  EXPECT_EQ(wider[0], ISBN().Wider()[0]);  // one scheme for every caller
  EXPECT_EQ(IBAN().Countries(), std::vector<std::string>{"PL"});
  EXPECT_EQ(EAN().ReservedRanges(), std::vector<std::string>{"952"});
  EXPECT_EQ(Card().Published(),
            (std::vector<std::string>{"4242424242424242", "4111111111111111", "5555555555554444",
                                      "378282246310005", "371449635398431", "6011111111111117",
                                      "3530111333300000", "6243030000000001"}));
}

// Values the seed's draws must give, worked out apart from this code by
// tests/schemes/intl_oracle.py pin, from the SHA-256 of each draw.
TEST(Generate, GivesThePinnedValues) {
  const std::string longPurpose(150, 'p');  // beyond the stack room of a suffixed purpose
  struct Case {
    std::string_view scheme;
    std::string seed;
    // The row is the second member and the purpose the fourth. Each scheme meets the same three
    // asks: a plain one, a non-ASCII seed with the negative row -7, and an empty seed, table and
    // column at the largest row. The vin has a fourth, with other table and column names.
    seed::Coordinate at;
    std::string_view want;
  } cases[] = {
      {"ean", "demo", {"customer", 0, "col", "value"}, "9523855549360"},
      {"ean", "zażółć", {"t", -7, "f", "value"}, "9526301417428"},
      {"ean", "", {"", INT64_MAX, "", longPurpose}, "9526532350501"},
      {"isbn", "demo", {"customer", 0, "col", "value"}, "9786745027670"},
      {"isbn", "zażółć", {"t", -7, "f", "value"}, "9786823709214"},
      {"isbn", "", {"", INT64_MAX, "", longPurpose}, "9786702541416"},
      {"imei", "demo", {"customer", 0, "col", "value"}, "003494105080826"},
      {"imei", "zażółć", {"t", -7, "f", "value"}, "005126216877843"},
      {"imei", "", {"", INT64_MAX, "", longPurpose}, "009685852028892"},
      {"vin", "demo", {"customer", 0, "col", "value"}, "7D040T1X8R0173987"},
      {"vin", "zażółć", {"t", -7, "f", "value"}, "S99RX82K4AR851317"},
      {"vin", "", {"", INT64_MAX, "", longPurpose}, "ATGUBMHKX5BR60949"},
      {"vin", "demo", {"car", 1, "vin", "value"}, "0P2YW4RJX9T414428"},
      {"iban", "demo", {"customer", 0, "col", "value"}, "PL17518235460238330960253136"},
      {"iban", "zażółć", {"t", -7, "f", "value"}, "PL44091332869896431906670159"},
      {"iban", "", {"", INT64_MAX, "", longPurpose}, "PL79014262185401848011090065"},
      {"bic", "demo", {"customer", 0, "col", "value"}, "RLNMPLF0"},
      {"bic", "zażółć", {"t", -7, "f", "value"}, "KEXJPLL0"},
      {"bic", "", {"", INT64_MAX, "", longPurpose}, "EJDNPLD0XXX"},
      {"card", "demo", {"customer", 0, "col", "value"}, "4111111111111111"},
      {"card", "zażółć", {"t", -7, "f", "value"}, "378282246310005"},
      {"card", "", {"", INT64_MAX, "", longPurpose}, "378282246310005"},
      {"uuid", "demo", {"customer", 0, "col", "value"}, "ae05e5c7-20ed-4885-b7a0-2a561087c925"},
      {"uuid", "zażółć", {"t", -7, "f", "value"}, "bb2dd508-239d-4a90-b22e-4785cd243060"},
      {"uuid", "", {"", INT64_MAX, "", longPurpose}, "0899062b-32db-441d-ad9f-aabe6209c709"},
  };
  for (const Case& c : cases) {
    const provider::Ask ask{seed::Draws(c.seed), c.at, {}};
    const auto got = SchemeNamed(c.scheme).Generate(ask);
    // Stops here on an error, because the lines below dereference the result.
    ASSERT_TRUE(got.ok()) << c.scheme;
    EXPECT_EQ(*got, c.want) << c.scheme << " under " << c.seed << " at row " << c.at.Row;
    // The same ask gives the same value again.
    EXPECT_EQ(*SchemeNamed(c.scheme).Generate(ask), *got) << c.scheme;
  }
}

// Every generated value lies in the block its scheme draws from and passes its own Validate.
TEST(Generate, StaysInsideTheBlockItDrawsFrom) {
  // The seven digits after the 978 prefix, as a number that can be ordered: 9786700000007 gives
  // 6700000.
  const auto isbnStem = [](const std::string& v) { return std::stoll(v.substr(3, 7)); };
  struct Case {
    std::string_view scheme;
    // A plain function pointer, so the lambdas in the table can't capture anything; they work from
    // the value and from constants and schemes visible at namespace scope.
    bool (*inBlock)(const std::string&);
  } cases[] = {
      {"ean", [](const std::string& v) { return v.size() == 13 && v.starts_with("952"); }},
      {"isbn",
       [](const std::string& v) {
         // The three prefixes admit stems 6700000 to 6999999, which is looser than the drawn
         // space, whose last value has the stem 6998999. InUnallocatedBlock is therefore asked
         // too, and EAN must accept the number because a book number is also an article number.
         return v.size() == 13 && (v.starts_with("97867") || v.starts_with("97868") ||
                                   v.starts_with("97869")) &&
                EAN().Validate(v).Valid && ISBN().InUnallocatedBlock(v);
       }},
      {"imei", [](const std::string& v) { return v.size() == 15 && v.starts_with("00"); }},
      {"vin",
       [](const std::string& v) {
         // The length is tested first, which keeps the index 9 in range. That tenth character is
         // the model year, and the search starting at index 12 requires the last five characters
         // to be digits.
         return v.size() == 17 && v.find_first_of("IOQ") == std::string::npos &&
                kVinYears.find(v[9]) != std::string_view::npos &&
                v.find_first_not_of("0123456789", 12) == std::string::npos;
       }},
      {"iban",
       [](const std::string& v) {
         int sum = 0;
         // Indexes 4 to 11 hold the settlement number, after the country code and the two check
         // digits. The sum includes the eighth digit, which is the number's own check digit, so a
         // sound number leaves 0 modulo ten.
         for (std::size_t i = 0; i < 8; ++i) sum += (v[4 + i] - '0') * kPolishSettlementWeights[i];
         return v.size() == 28 && v.starts_with("PL") && sum % 10 == 0;
       }},
      {"bic",
       [](const std::string& v) {
         const auto capitals = [&](std::size_t from, std::size_t n) {
           for (std::size_t i = from; i < from + n; ++i) {
             if (!IsCapital(v[i])) return false;
           }
           return true;
         };
         // The length comes first so that the later indexes exist. EJDNPLD0XXX passes as EJDN, PL,
         // the capital D, the 0 at index 7 and the branch XXX.
         return (v.size() == 8 || (v.size() == 11 && v.substr(8) == "XXX")) && capitals(0, 4) &&
                v.substr(4, 2) == "PL" && capitals(6, 1) && v[7] == '0';
       }},
      {"card", [](const std::string& v) { return Card().InTestForm(v); }},
      {"uuid",
       [](const std::string& v) {
         // Index 14 is the version and index 19 the variant. GenerateInto forces the top two bits
         // of byte 8 to binary 10, so 0xF7 becomes 0xB7 and is written with a b; the other
         // outcomes are 8, 9 and a. Only lower case is allowed here, though Validate takes either.
         return v[14] == '4' && std::string_view("89ab").find(v[19]) != std::string_view::npos &&
                v.find_first_not_of("0123456789abcdef-") == std::string::npos;
       }},
  };
  for (const Case& c : cases) {
    // A thousand rows under each of the four seeds, so 4000 values when none fails. The
    // distinctness bound below is then 3960, and for the card it asks for at least eight different
    // numbers.
    const std::vector<std::string> values = Generated(SchemeNamed(c.scheme), 1000);
    std::set<std::string> distinct;
    for (const std::string& v : values) {
      EXPECT_TRUE(c.inBlock(v)) << c.scheme << " generated " << v;
      EXPECT_EQ(SchemeNamed(c.scheme).Validate(v), provider::Verdict{.Valid = true}) << v;
      distinct.insert(v);
    }
    // Draws differ from row to row and seed to seed: only the card and the BIC's short form
    // have fewer values than the batch.
    EXPECT_GT(distinct.size(), c.scheme == "card" ? 7u : values.size() * 99 / 100) << c.scheme;
  }
  // Every generated BIC form and card appears.
  std::set<std::size_t> bicLengths;
  for (const std::string& v : Generated(SchemeNamed("bic"), 200)) bicLengths.insert(v.size());
  EXPECT_EQ(bicLengths, (std::set<std::size_t>{8, 11}));
  std::set<std::string> cards;
  for (const std::string& v : Generated(SchemeNamed("card"), 200)) cards.insert(v);
  // Equal sizes mean that each published card was drawn, given that the loop above has already
  // held generated cards to InTestForm.
  EXPECT_EQ(cards.size(), kCardPublished.size());
  // The ISBN block's stems run over the whole block.
  long long low = INT64_MAX, high = 0;
  for (const std::string& v : Generated(SchemeNamed("isbn"), 1000)) {
    low = std::min(low, isbnStem(v));
    high = std::max(high, isbnStem(v));
  }
  // Stems run from 6700000 to 6998999, about 299000 of them. The lowest 10000 are some 3.3
  // percent, so 4000 even draws would put around 130 there, and nearly as many above 6990000. The
  // seeds are fixed, so the outcome doesn't vary between runs.
  EXPECT_LT(low, 6710000);
  EXPECT_GT(high, 6990000);
}

TEST(Generate, VinModelYearsLeaveOutZeroUAndZ) {
  // Ten digits and 26 letters make 36 characters; leaving out the six named on the next line gives
  // 30.
  EXPECT_EQ(kVinYears.size(), 30u);
  EXPECT_EQ(kVinYears.find_first_of("0UZIOQ"), std::string_view::npos);
  std::set<char> years;
  for (const std::string& v : Generated(SchemeNamed("vin"), 500)) years.insert(v[9]);
  // Comparing sizes is enough because the block test has already shown that the tenth character
  // comes from kVinYears. With 2000 draws over 30 characters, each is expected about 67 times.
  EXPECT_EQ(years.size(), kVinYears.size());  // every year character is drawn
}

TEST(Generate, IsbnDrawsReachBothEndsOfTheBlock) {
  EXPECT_EQ(IsbnOfDraw(0), "9786700000007");
  EXPECT_EQ(IsbnOfDraw(kIsbnDrawnSpace - 1), "9786998999991");
  // The literal is split to show the parts: 12345 gives 123 added to the first stem, 6700000, then
  // 45 as the next two digits. Weighting the twelve digits 1 and 3 in turn sums to 96, so the
  // check digit is 4.
  EXPECT_EQ(IsbnOfDraw(12345), "9786700123" "45" "4");
  EXPECT_TRUE(ISBN().Validate(IsbnOfDraw(kIsbnDrawnSpace - 1)).Valid);
}

TEST(Generate, BicNeedsTwoCapitalsForItsCountry) {
  const provider::Ask ask{seed::Draws("demo"), {"bank", 0, "bic", "value"}, {}};
  // Lower case, too short, empty, too long, a digit, and a two-byte letter before a capital. The
  // last literal is split because an A right after \xbb would be read as part of the hexadecimal
  // escape. Building the BIC accepts them all; the refusal comes from Generate.
  for (const std::string country : {"pl", "P", "", "PLN", "P1", "\xc5\xbb" "A"}) {
    const auto got = BIC(country).Generate(ask);
    ASSERT_FALSE(got.ok()) << country;
    EXPECT_FALSE(got.error().IsFault());  // plain: the caller gives it its kind
    EXPECT_EQ(got.error().Text(), "bic: " + provider::Show(country) +
                                      " is not a country code of two capital letters, so there "
                                      "is no country to place the bank in");
  }
  const auto us = BIC("US").Generate(ask);
  ASSERT_TRUE(us.ok());
  EXPECT_EQ(us->substr(4, 2), "US");
}

// CheckDigits reports what is written, not what is right: 4006381333930 gives 0 although the
// correct digit is 1. A value the scheme can't read, such as one of the wrong length or a music
// number given to isbn, gives no value at all.
TEST(CheckDigits, ReadsTheCheckCharactersOfAReadableValue) {
  struct Case {
    std::string_view scheme;
    std::string_view value;
    std::optional<std::string> want;
  } cases[] = {
      {"ean", "4006381333930", "0"},
      {"ean", "400638133393", std::nullopt},
      {"isbn", "9790000000001", std::nullopt},
      {"isbn", "9780306406157", "7"},
      {"imei", "490154203237518", "8"},
      {"imei", "4901542032375180", std::nullopt},
      {"vin", "1M8GDM9AXKP042788", "X"},
      {"vin", "1M8GDM9AXKP04278I", std::nullopt},
      {"iban", "PL61 1090 1014 0000 0712 1981 2874", "61"},
      {"iban", "DE00370400440532013000", "00"},
      {"iban", "pl61", std::nullopt},
      {"card", "4242424242424242", "2"},
      {"card", "5", std::nullopt},
      {"card", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto* digited = As<provider::CheckDigited>(SchemeNamed(c.scheme));
    ASSERT_NE(digited, nullptr);
    EXPECT_EQ(digited->CheckDigits(c.value), c.want) << c.scheme << " of " << c.value;
  }
}

// WithCheckDigits recomputes the check characters and leaves the rest, so a correct value comes
// back unchanged. The Polish account has two layers and their order matters: 10901015 first
// becomes 10901014, and only then are the outer digits worked out, changing 36 to 61. Done the
// other way round, they would cover a settlement number that is about to change. The spaced
// account also shows that the grouping survives the mending.
TEST(WithCheckDigits, MendsTheCheckCharactersOrSaysWhyNot) {
  struct Case {
    std::string_view scheme;
    std::string_view before;
    std::string_view after;  // empty when an error is wanted
    std::string_view error;
  } cases[] = {
      {"ean", "4006381333930", "4006381333931", ""},
      {"ean", "4006381333931", "4006381333931", ""},
      {"ean", "400638133393", "",
       "ean: an article number is thirteen digits and \"400638133393\" is 12"},
      {"isbn", "9780306406150", "9780306406157", ""},
      {"isbn", "9786700000000", "9786700000007", ""},
      {"isbn", "9790000000000", "",
       "isbn: \"9790000000000\" begins 9790, which is the music number rather than the book "
       "number. Both are thirteen digits and both use this check digit, so the prefix is what "
       "separates them"},
      {"imei", "490154203237510", "490154203237518", ""},
      {"imei", "4901542032375180", "",
       "imei: this is the sixteen digit form carrying a software version number, and the "
       "standard does not apply a check digit to it, so there is nothing here to check"},
      {"imei", "49015420323751", "",
       "imei: an equipment identity is fifteen digits and \"49015420323751\" is 14"},
      {"vin", "1M8GDM9A0KP042788", "1M8GDM9AXKP042788", ""},
      {"vin", "11111111511111111", "11111111111111111", ""},
      {"vin", "1M8GDM9AXKP04278I", "",
       "vin: position 17 of \"1M8GDM9AXKP04278I\" is not one of the characters this scheme uses. "
       "The letters I, O and Q are left out so that nothing can be read as a one or a nought"},
      {"iban", "PL00 1090 1014 0000 0712 1981 2874", "PL61 1090 1014 0000 0712 1981 2874", ""},
      // The settlement number's own check digit is mended first.
      {"iban", "PL36109010150000071219812874", "PL61109010140000071219812874", ""},
      {"iban", "DE00370400440532013000", "DE89370400440532013000", ""},
      {"iban", "pl61109010140000071219812874", "",
       "iban: an account number is two letters naming the country, two check digits and then the "
       "national part, in capitals, optionally written in groups of four"},
      {"iban", "PL6110901014000007121981287", "",
       "iban: a Polish account number is twenty eight characters, the country code and twenty "
       "six digits"},
      {"card", "4242424242424240", "4242424242424242", ""},
      {"card", "378282246310000", "378282246310005", ""},
      {"card", "4222222222220", "4222222222222", ""},  // a 13-digit form: Luhn too
      {"card", "", "", "card: an empty value is not a card number"},
      {"card", "5", "",
       "card: \"5\" is a single digit, which leaves nothing for a check digit to guard"},
      {"card", "4242-4242", "",
       "card: position 5 of \"4242-4242\" is not a digit, and a card number is digits throughout"},
  };
  for (const Case& c : cases) {
    const auto* digited = As<provider::CheckDigited>(SchemeNamed(c.scheme));
    ASSERT_NE(digited, nullptr);
    const auto got = digited->WithCheckDigits(c.before);
    if (c.after.empty()) {
      ASSERT_FALSE(got.ok()) << c.scheme << " of " << c.before;
      EXPECT_FALSE(got.error().IsFault());
      // The text opens with the scheme's ID, unlike the reasons of Validate, which carry no such
      // prefix.
      EXPECT_EQ(got.error().Text(), c.error);
      continue;
    }
    ASSERT_TRUE(got.ok()) << c.scheme << " of " << c.before << ": " << got.error().Text();
    EXPECT_EQ(*got, c.after) << c.scheme << " of " << c.before;
    const auto verdict = SchemeNamed(c.scheme).Validate(*got);
    // Unsupported is accepted because mending reaches further than judging: the DE account and the
    // 13-digit card get a correct check digit, yet Validate passes them over.
    EXPECT_TRUE(verdict.Valid || verdict.Unsupported) << *got << ": " << verdict.Reason;
  }
}

TEST(RangeAware, EanKnowsItsDemonstrationBlock) {
  EXPECT_TRUE(EAN().InReservedRange("9520000000004"));
  EXPECT_TRUE(EAN().InReservedRange("9520000000000"));  // the check digit is not judged
  EXPECT_FALSE(EAN().InReservedRange("4006381333931"));
  // The prefix alone isn't enough, and neither is the right length with a letter in the last
  // place, as the next line shows: the value must be thirteen digits.
  EXPECT_FALSE(EAN().InReservedRange("952"));
  EXPECT_FALSE(EAN().InReservedRange("952000000000A"));
}

TEST(Unissued, TellsTheFormsNoGeneratorIssues) {
  EXPECT_TRUE(UUID().Unissued("00000000-0000-0000-0000-000000000000"));
  EXPECT_TRUE(UUID().Unissued("FFFFFFFF-ffff-ffff-ffff-ffffffffffff"));
  EXPECT_FALSE(UUID().Unissued("0d6e02d3-5996-4bad-9ad9-ab0bdfdd02a8"));
  // All zeros, but without hyphens it is 32 characters long, so it fails the written form before
  // its digits are compared.
  EXPECT_FALSE(UUID().Unissued("00000000000000000000000000000000"));
  EXPECT_TRUE(BIC().InTestForm("ABCDPLA0"));
  EXPECT_FALSE(BIC().InTestForm("DEUTDEFF"));
  EXPECT_FALSE(BIC().InTestForm("ABCDPLA"));
  EXPECT_TRUE(Card().InTestForm("6243030000000001"));
  // One digit away from the published number above it, so the match is on the whole number and not
  // on its beginning.
  EXPECT_FALSE(Card().InTestForm("6243030000000002"));
}

}  // namespace
}  // namespace rvane::intl
