// The identifier mutators on real schemes: what each makes of a value and, word for word, why
// it refuses one. Schemes judged by lists stand in only where no real scheme can lead.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "adapter/mutators/library.h"
#include "adapter/mutators/testing.h"
#include "adapter/provider/intl/card.h"
#include "adapter/provider/intl/ean.h"
#include "adapter/provider/intl/iban.h"
#include "adapter/provider/intl/imei.h"
#include "adapter/provider/intl/isbn.h"
#include "adapter/provider/intl/vin.h"
#include "adapter/provider/pl/id_card.h"
#include "adapter/provider/pl/nip.h"
#include "adapter/provider/pl/pesel.h"
#include "adapter/provider/pl/regon.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "adapter/provider/us/aba.h"
#include "adapter/provider/us/ssn.h"
#include "testkit/catalog.h"

namespace rvane::mutators {
namespace {

using testing::Cell;
using testing::Described;
using testing::Listed;

const pl::PESEL kPesel;
const pl::NIP kNip;
const pl::REGON kRegon;
const pl::IDCard kIdCard;
const intl::EAN kEan;
const intl::ISBN kIsbn;
const intl::IMEI kImei;
const intl::VIN kVin;
const intl::IBAN kIban;
const intl::Card kCard;
const us::ABA kAba;
const us::SSN kSsn;

// One row of a table whose rows share the same parameters. A null scheme is a legal input and
// stands for a column that follows no numbering scheme. Tests whose parameters differ from row to
// row declare their own struct instead.
struct Case {
  const char* value;
  const provider::Scheme* scheme;
  std::string want;  // Described of the outcome
};

// Damages each value with the same parameters and compares the described outcome as one string, so
// a change of a single word in a reason fails the row. EXPECT is used rather than ASSERT, so one
// failing row does not hide the ones after it.
void expectAll(const mutator::Mutator& m, const std::vector<catalog::Parameter>& params,
               std::span<const Case> cases) {
  for (const Case& c : cases) {
    // The label is built before the check because a null scheme cannot be asked for its ID.
    const std::string id = c.scheme != nullptr ? c.scheme->ID() : "no scheme";
    EXPECT_EQ(
        Described(testing::Damage(m, {.value = c.value, .scheme = c.scheme, .params = params})),
        c.want)
        << id << " " << c.value;
  }
}

// The opening that two mutators share when their position is missing. Each test adds its own
// ending, "digit to change" or "pair of digits to swap", so rewording the opening in one mutator
// alone breaks that mutator's test.
const std::string kNoPosition = "skipped: no position was given, so nothing says which ";

// --- L3.checksum.off_by_one -------------------------------------------------------------------

TEST(OffByOne, RaisesTheLastDigitOfEveryScheme) {
  // The last character need not be the check digit. An identity card carries its check digit
  // fourth, a VIN ninth and an IBAN third and fourth, yet their last digits still feed the check,
  // so adding one breaks it. Digits wrap from 9 to 0 with no carry, which keeps the length and the
  // neighbouring digits. Spaces and dashes stay where they were. In the last row the raised digit
  // is no use, so the digit is lowered from 1 to 0.
  const Case cases[] = {
      {"44051401359", &kPesel, "damaged: 44051401350"},  // 9 becomes 0
      {"1234563218", &kNip, "damaged: 1234563219"},
      {"123456727", &kRegon, "damaged: 123456728"},  // 7 becomes 8
      {"ABA300000", &kIdCard, "damaged: ABA300001"},
      {"ABA 300000", &kIdCard, "damaged: ABA 300001"},
      {"4000000000020", &kEan, "damaged: 4000000000021"},
      {"9780306406157", &kIsbn, "damaged: 9780306406158"},
      {"490154203237518", &kImei, "damaged: 490154203237519"},
      {"1M8GDM9AXKP042788", &kVin, "damaged: 1M8GDM9AXKP042789"},
      {"PL61109010140000071219812874", &kIban, "damaged: PL61109010140000071219812875"},
      {"4242424242424242", &kCard, "damaged: 4242424242424243"},
      {"011000015", &kAba, "damaged: 011000016"},
      {"0110-0001-5", &kAba, "damaged: 0110-0001-6"},
      // The serial 0002 is still issued; 0000 is not.
      {"666-12-0001", &kSsn, "damaged: 666-12-0000"},
  };
  expectAll(ChecksumOffByOne(), testing::Text("position", "last"), cases);
}

TEST(OffByOne, RefusesWhatItCannotPromiseToBreak) {
  const Listed zeroOnly("XX.judge", {"10"}, {"11", "19"});
  const Listed loose("XX.loose", {"11", "19"});
  const Listed strict("XX.strict", {"10"}, {}, {&loose});
  // The rows follow the order in which a value can fail. The empty value and the one ending in X
  // are no PESEL either, yet they get the unfit reason, so the last digit is looked for before the
  // scheme judges the value. Where both directions fail, the reason quotes the raised digit: for
  // 666-12-1234 it names 4 to 5, although 3 was no better.
  const Case cases[] = {
      {"", &kPesel, "unfit: the value is empty, so there is no digit to change"},
      {"4405140135X", &kPesel,
       "unfit: the value does not end in a digit, so there is nothing at the last position to add "
       "one to"},
      {"44051401359", nullptr,
       "skipped: the column follows no numbering scheme this build can check, and a changed digit "
       "nobody can check is a rejection nobody can promise"},
      // One below the right check digit: raising it would make it valid, so it is refused first.
      {"44051401358", &kPesel,
       "skipped: the value did not satisfy PL.pesel before this ran, so changing a digit cannot "
       "be what makes an application reject it. the check digit is 8 and should be 9"},
      {"12345678512347", &kRegon,
       "skipped: PL.regon recognises this form of its scheme and does not check it, so changing a "
       "digit in it would break nothing anybody could verify. this is the fourteen digit number "
       "of a local unit, and this build checks only the nine digit form"},
      {"666-12-1234", &kSsn,
       "skipped: changing the last digit from 4 to 5 leaves a value US.ssn still accepts, so a "
       "test given this row would find nothing to reject"},
      {"10", &zeroOnly,
       "skipped: changing the last digit from 0 to 1 produced a form XX.judge does not check, so "
       "nothing here was verified as rejected"},
      {"10", &strict,
       "skipped: changing the last digit from 0 to 1 breaks XX.strict but not XX.loose, and every "
       "XX.strict is valid as XX.loose too, so an application reading this column as XX.loose "
       "would find nothing to reject"},
  };
  expectAll(ChecksumOffByOne(), testing::Text("position", "last"), cases);
}

TEST(OffByOne, LowersTheDigitWhenAWiderSchemeTakesTheRaisedOne) {
  // Raising 10 gives 11, which strict rejects but loose accepts, so an application reading the
  // column as loose would not notice. Lowering wraps 0 to 9 and gives 19, which is on neither
  // list, so that candidate is the one returned.
  const Listed loose("XX.loose", {"11"});
  const Listed strict("XX.strict", {"10"}, {}, {&loose});
  EXPECT_EQ(Described(testing::Damage(
                ChecksumOffByOne(),
                {.value = "10", .scheme = &strict, .params = testing::Text("position", "last")})),
            "damaged: 19");
}

TEST(OffByOne, OnlyTheLastPositionIsKnown) {
  struct Param {
    std::vector<catalog::Parameter> params;
    std::string want;
  };
  // A position of the wrong type is treated like one that is absent, so the whole number 11 gets
  // the same reason as no parameter at all, even though a PESEL has eleven digits. The last row
  // shows that a quote and a line break in the setting are escaped when quoted back, which keeps
  // the reason on one line.
  const Param cases[] = {
      {{}, kNoPosition + "digit to change"},
      {testing::Whole("position", 11), kNoPosition + "digit to change"},
      {testing::Text("position", "first"),
       "skipped: \"first\" is not a position this build can change, because only \"last\" is "
       "known to break the check of every scheme it applies to"},
      {testing::Text("position", "la\"st\n"),
       "skipped: \"la\\\"st\\n\" is not a position this build can change, because only \"last\" "
       "is known to break the check of every scheme it applies to"},
  };
  // The value is a valid PESEL and would be damaged if the position were "last", so the position
  // is the sole cause of each refusal here.
  for (const Param& c : cases) {
    EXPECT_EQ(
        Described(testing::Damage(ChecksumOffByOne(),
                                  {.value = "44051401359", .scheme = &kPesel, .params = c.params})),
        c.want);
  }
}

// --- L3.checksum.transposed_digits ------------------------------------------------------------

TEST(TransposedDigits, SwapsTheOnlyPairThereIs) {
  const Listed only1122("XX.judge", {"1122"});
  // In each row just one swap can succeed, so the answer does not depend on the draw. Luhn misses
  // 90 because 9 doubled is 18, whose digits add up to 9, while 0 doubled stays 0: the pair adds 9
  // in either order. The article number check weighs the first two digits 1 and 3, so 05 adds 15
  // and 50 adds 5, a difference of ten that leaves the check digit right.
  const Case cases[] = {
      // 11 and 22 hold one digit twice: 12 at positions 2 and 3 is the one candidate.
      {"1122", &only1122, "damaged: 1212"},
      {"4111111111111111", &kCard, "damaged: 1411111111111111"},
      {"5555555555554444", &kCard, "damaged: 5555555555545444"},
      // Luhn does not see 90 swapped, so the other pair is swapped whichever was drawn.
      {"9011111111111111", &kCard, "damaged: 9101111111111111"},
      // Nor does the GS1 check see 05, whose digits differ by five.
      {"0551111111111", &kEan, "damaged: 0515111111111"},
  };
  // The row number goes into the seeded draw, so running several rows exercises different draws.
  // Each of them has to end at the same swap.
  for (std::int64_t row = 0; row < 16; ++row) {
    for (const Case& c : cases) {
      EXPECT_EQ(Described(testing::Damage(ChecksumTransposedDigits(),
                                          {.value = c.value,
                                           .scheme = c.scheme,
                                           .params = testing::Text("position", "random"),
                                           .row = row})),
                c.want)
          << c.value << " row " << row;
    }
  }
}

// A drawn pair a scheme is blind to gives way to the next candidate, wrapping round to the
// first: with 123 valid and 132 taken by the wider scheme, a draw of either pair ends at 213.
TEST(TransposedDigits, AfterABlindPairTriesTheNextWrappingRound) {
  // The value 123 has two candidates: swapping the first pair gives 213 and swapping the second
  // gives 132. Since loose accepts 132, a draw of the second pair has to move on, and past the
  // last candidate the search starts again at the first.
  const Listed loose("XX.loose", {"132"});
  const Listed strict("XX.strict", {"123"}, {}, {&loose});
  const seed::Draws draws("mutators");
  int drewTheSecond = 0;
  for (std::int64_t row = 0; row < 32; ++row) {
    // This repeats the draw expected inside the mutator: the same entity, row, field and purpose,
    // the same suffix, and a bound equal to the number of candidate pairs. If the mutator changes
    // one of these, the tests that mirror its draw must change with it.
    const seed::Coordinate at{
        .Entity = testing::kEntity, .Row = row, .Field = testing::kField, .Purpose = "corrupt"};
    if (toolkit::Draw(draws, at, ":transposed-digits", 2) == 1) ++drewTheSecond;
    EXPECT_EQ(Described(testing::Damage(ChecksumTransposedDigits(),
                                        {.value = "123",
                                         .scheme = &strict,
                                         .params = testing::Text("position", "random"),
                                         .row = row})),
              "damaged: 213")
        << row;
  }
  // The expected value is the same for either draw, so the loop alone could pass without wrapping
  // once. This count makes sure that at least one row began at the blind pair.
  EXPECT_GT(drewTheSecond, 0);
}

// 9783333333335 has four candidates: 97, 78, 83 and 35. Swapping 83 leaves 9738333333335,
// no book number but a sound article number, so that draw ends at the next pair, 35.
TEST(TransposedDigits, ABookNumberIsAlsoJudgedAsAnArticleNumber) {
  // Indexed by the drawn candidate, in the order the pairs stand in the value. Entries 2 and 3 are
  // equal on purpose. The digits 83 stand where the weights are 1 and 3, adding 8 + 9 = 17, and
  // swapped they add 3 + 24 = 27. The difference of ten keeps the article number check intact, so
  // draw 2 moves on and gives the result of draw 3.
  const std::string after[] = {"7983333333335", "9873333333335", "9783333333353", "9783333333353"};
  const seed::Draws draws("mutators");
  int drewTheBlindPair = 0;
  for (std::int64_t row = 0; row < 64; ++row) {
    const seed::Coordinate at{
        .Entity = testing::kEntity, .Row = row, .Field = testing::kField, .Purpose = "corrupt"};
    // The bound has to equal the number of candidates, here four. It keeps d within 0 to 3, which
    // makes it a valid index into the expected values, and a different bound could pick another
    // pair than the mutator does.
    const std::int64_t d = toolkit::Draw(draws, at, ":transposed-digits", 4);
    if (d == 2) ++drewTheBlindPair;
    EXPECT_EQ(Described(testing::Damage(ChecksumTransposedDigits(),
                                        {.value = "9783333333335",
                                         .scheme = &kIsbn,
                                         .params = testing::Text("position", "random"),
                                         .row = row})),
              "damaged: " + after[d])
        << row;
  }
  // Without a draw of candidate 2 the step past the blind pair would go untested, because the
  // other three draws succeed at once.
  EXPECT_GT(drewTheBlindPair, 0);
}

TEST(TransposedDigits, RefusesWhatItCannotPromiseToBreak) {
  const Listed anything("XX.judge", {"1a2b", "1111", "12"}, {"21"});
  const Listed loose("XX.loose", {"21"});
  const Listed checkless("XX.checkless", {}, {"21"});
  const Listed strict("XX.strict", {"12"}, {}, {&loose});
  const Listed strictOfTwo("XX.strict", {"12"}, {}, {&kEan, &checkless});
  // A pair must be two digits side by side that differ: 1a2b has no neighbouring digits, and 1111
  // has three pairs that would swap into themselves. These two are unfit because the value itself
  // offers nothing to swap. The other rows are skipped because the break cannot be vouched for.
  // Positions in the reasons count from one, so in 9999999999000000 the last 9 is at 10 and the
  // first 0 at 11. A wider scheme that merely recognises the swapped form blocks it just as one
  // that accepts it does.
  const Case cases[] = {
      {"44051401359", nullptr,
       "skipped: the column follows no numbering scheme this build can check, and a swap nobody "
       "can check is a rejection nobody can promise"},
      {"44051401358", &kPesel,
       "skipped: the value did not satisfy PL.pesel before this ran, so a swap cannot be what "
       "makes an application reject it. the check digit is 8 and should be 9"},
      {"GB82WEST12345698765432", &kIban,
       "skipped: iban recognises this form of its scheme and does not check it, so a swap in it "
       "would break nothing anybody could verify. the check digits agree, and the length and "
       "national structure of an account number for GB are not checked by this build. Only the "
       "Polish form was read at a primary source, so a value from anywhere else is passed over "
       "rather than approved"},
      {"1a2b", &anything,
       "unfit: no two adjacent characters of the value are both digits, so there is no pair here "
       "to transpose"},
      {"1111", &anything,
       "unfit: every pair of adjacent digits in the value holds one digit twice, so swapping any "
       "of them would leave the value exactly as it is"},
      // Luhn is blind to 90 and 09, and 90 is the only pair.
      {"9999999999000000", &kCard,
       "skipped: swapping the digits at positions 10 and 11 leaves a value card still accepts, so "
       "a test given this row would find nothing to reject"},
      {"12", &anything,
       "skipped: swapping the digits at positions 1 and 2 produced a form XX.judge does not check, "
       "so nothing here was verified as rejected"},
      {"12", &strict,
       "skipped: swapping the digits at positions 1 and 2 breaks XX.strict but not XX.loose, and "
       "every XX.strict is valid as XX.loose too, so an application reading this column as "
       "XX.loose would find nothing to reject"},
      // The first wider scheme rejects 21; the second does not check it.
      {"12", &strictOfTwo,
       "skipped: swapping the digits at positions 1 and 2 breaks XX.strict but not XX.checkless, "
       "and every XX.strict is valid as XX.checkless too, so an application reading this column "
       "as XX.checkless would find nothing to reject"},
  };
  expectAll(ChecksumTransposedDigits(), testing::Text("position", "random"), cases);
}

TEST(TransposedDigits, OnlyADrawnPositionIsKnown) {
  struct Param {
    std::vector<catalog::Parameter> params;
    std::string want;
  };
  // The setting "last", which the off by one mutator requires, is refused here: the two mutators
  // share the parameter name but not its values.
  const Param cases[] = {
      {{}, kNoPosition + "pair of digits to swap"},
      {testing::Whole("position", 3), kNoPosition + "pair of digits to swap"},
      {testing::Text("position", "last"),
       "skipped: \"last\" is not a position this build can swap at, because the only one it "
       "carries is \"random\", which draws the pair from the seed"},
  };
  for (const Param& c : cases) {
    // The position is looked at before the scheme: no scheme at all still gets these reasons.
    EXPECT_EQ(Described(testing::Damage(ChecksumTransposedDigits(),
                                        {.value = "44051401359", .params = c.params})),
              c.want);
  }
}

// --- L3.range.unassigned ----------------------------------------------------------------------

TEST(RangeUnassigned, AsksTheSchemeForItsNeverIssuedBlock) {
  struct Param {
    const char* value;
    const provider::Scheme* scheme;
    std::vector<catalog::Parameter> params;
    std::string want;
  };
  const std::string never = "structurally_never_issued";
  // The scheme chooses the new value and the mutator passes its words on, hence the "ssn:" in
  // front of some reasons. Dashes survive the move, and a value without them gets none. For the
  // routing number the check digit is rebuilt too: with weights 3, 7 and 1 repeating, 131000018
  // adds 3 + 21 + 1 + 7 + 8 = 40, a multiple of ten, so the block is wrong while the checksum
  // still holds. A scheme with no such block gets the same reason as no scheme at all.
  const Param cases[] = {
      {"536-22-8714", &kSsn, testing::Text("target", never), "damaged: 000-22-8714"},
      {"536228714", &kSsn, testing::Text("target", "zero_serial"), "damaged: 536220000"},
      {"011000015", &kAba, testing::Text("target", never), "damaged: 131000018"},
      {"000-22-8714", &kSsn, testing::Text("target", never),
       "skipped: ssn: 000-22-8714 already sits in structurally_never_issued, so moving it there "
       "would change nothing"},
      {"536-22-8714", &kSsn, testing::Text("target", "moon"),
       "skipped: ssn: \"moon\" is not a block this scheme has, the choices are "
       "structurally_never_issued, zero_area, zero_group, zero_serial"},
      {"536-22-8714", &kSsn, testing::Whole("target", 0),
       "skipped: no target block was given, so nothing says where to move the value"},
      {"44051401359", &kPesel, testing::Text("target", never),
       "skipped: this column follows no numbering scheme with a block its issuer never gives out"},
      {"536-22-8714", nullptr, testing::Text("target", never),
       "skipped: this column follows no numbering scheme with a block its issuer never gives out"},
  };
  for (const Param& c : cases) {
    EXPECT_EQ(Described(testing::Damage(
                  RangeUnassigned(), {.value = c.value, .scheme = c.scheme, .params = c.params})),
              c.want)
        << c.value;
  }
}

// --- L4.coherence.national_id_vs_birthdate ----------------------------------------------------

// A date encoder that reads 2000-01-01 out of anything and writes every date as the value was.
class Unmoved final : public provider::Scheme, public provider::DateEncoder {
 public:
  std::vector<capability::Name> Capabilities() const override { return {}; }
  fault::Status GenerateInto(const provider::Ask&, std::string& out) const override {
    out = "x";
    return fault::Ok();
  }
  std::string ID() const override { return "XX.unmoved"; }
  // Accepting everything keeps a validity check from refusing the value first, so the outcome
  // rests on the date methods alone.
  provider::Verdict Validate(std::string_view) const override { return {.Valid = true}; }
  // Five years after this date is 2005-01-01, a real day, so the mutator gets as far as asking for
  // the date to be written.
  std::optional<provider::Date> EncodedDate(std::string_view) const override {
    return provider::Date{2000, 1, 1};
  }
  // It reports success while returning the value unchanged. An error here would count as a date
  // the scheme cannot write, which is a different reason.
  fault::Result<std::string> WithDate(std::string_view value,
                                      const provider::Date&) const override {
    return std::string(value);
  }
};

TEST(NationalIDVsBirthdate, MovesTheEncodedDateByWholeYears) {
  const Unmoved unmoved;
  struct Param {
    const char* value;
    const provider::Scheme* scheme;
    std::vector<catalog::Parameter> params;
    std::string want;
  };
  // Moving the date rewrites the year and month digits and then the check digit, leaving the
  // serial alone. From 1944-05-14, five years on turns 44 into 49; the weighted sum becomes 116,
  // so the check digit is 4. A hundred years on keeps 44 but adds 20 to the month, since PESEL
  // stores the century there: 05 becomes 25. The month 65 in 97651401353 means May in the 2200s,
  // so five years later falls in 2302. The largest drift must be refused before it is added to the
  // year, because the signed sum would overflow.
  const Param cases[] = {
      {"44051401359", &kPesel, testing::Whole("drift_years", 5), "damaged: 49051401354"},
      {"44051401359", &kPesel, testing::Whole("drift_years", -5), "damaged: 39051401355"},
      {"44051401359", &kPesel, testing::Whole("drift_years", 100), "damaged: 44251401355"},
      // 29 February 2009 is no day, and the scheme cannot write it either.
      {"04222900120", &kPesel, testing::Whole("drift_years", 5),
       "skipped: moving the birth date by 5 years lands on 2009-02-29, which is not a day"},
      {"04222900120", &kPesel, testing::Whole("drift_years", 4), "damaged: 08222900128"},
      // 2302 is a day, but no PESEL century holds it.
      {"97651401353", &kPesel, testing::Whole("drift_years", 5),
       "skipped: moving the birth date by 5 years lands on 2302-05-14, which the numbering scheme "
       "cannot write"},
      {"44051401359", &kPesel, testing::Whole("drift_years", -2000),
       "skipped: moving the birth date by -2000 years lands on -056-05-14, which the numbering "
       "scheme cannot write"},
      {"44051401359", &kPesel,
       testing::Whole("drift_years", std::numeric_limits<std::int64_t>::max()),
       "skipped: moving the birth date by 9223372036854775807 years goes past the last year this "
       "build can count"},
      {"44051401359", &kPesel, testing::Whole("drift_years", 0),
       "skipped: drift_years is nought, so the identifier would keep agreeing with the column "
       "beside it"},
      {"44051401359", &kPesel, testing::Text("drift_years", "5"),
       "skipped: no whole number of drift_years was given, so nothing says how far to move the "
       "date"},
      {"44051401359",
       &kPesel,
       {},
       "skipped: no whole number of drift_years was given, so nothing says how far to move the "
       "date"},
      {"44133101357", &kPesel, testing::Whole("drift_years", 5),
       "unfit: no birth date can be read out of this value, so there is none to move"},
      {"4405140135", &kPesel, testing::Whole("drift_years", 5),
       "unfit: no birth date can be read out of this value, so there is none to move"},
      {"1234563218", &kNip, testing::Whole("drift_years", 5),
       "skipped: this column follows no numbering scheme that encodes a birth date, so there is "
       "none to move"},
      {"44051401359", nullptr, testing::Whole("drift_years", 5),
       "skipped: this column follows no numbering scheme that encodes a birth date, so there is "
       "none to move"},
      {"anything", &unmoved, testing::Whole("drift_years", 5),
       "skipped: moving the birth date by 5 years left the value where it was"},
  };
  for (const Param& c : cases) {
    EXPECT_EQ(
        Described(testing::Damage(NationalIDVsBirthdate(),
                                  {.value = c.value, .scheme = c.scheme, .params = c.params})),
        c.want)
        << c.value;
  }
}

// --- L4.coherence.national_id_vs_gender -------------------------------------------------------

// A gender encoder that reads female out of anything, rebuilds "same" as it was and cannot
// rebuild anything else.
class Stubborn final : public provider::Scheme, public provider::GenderEncoder {
 public:
  std::vector<capability::Name> Capabilities() const override { return {}; }
  fault::Status GenerateInto(const provider::Ask&, std::string& out) const override {
    out = "x";
    return fault::Ok();
  }
  std::string ID() const override { return "XX.stubborn"; }
  provider::Verdict Validate(std::string_view) const override { return {.Valid = true}; }
  // The mutator asks for the opposite of what it reads, so a fixed female means each rebuild is
  // requested as male, and both refusals for this scheme name male.
  std::optional<provider::Gender> EncodedGender(std::string_view) const override {
    return provider::Gender::kFemale;
  }
  // The two branches lead to two different refusals. "same" comes back successfully but unaltered,
  // which the mutator has to notice by comparing, while other values fail, and the text of that
  // error is appended to the reason.
  fault::Result<std::string> WithGender(std::string_view value, provider::Gender) const override {
    if (value == "same") return std::string(value);
    return fault::Error::Plain("stubborn: nothing moves here");
  }
};

TEST(NationalIDVsGender, TurnsTheEncodedGenderRound) {
  const Stubborn stubborn;
  // In a PESEL the tenth digit is odd for male and even for female. Turning 44051401359 round
  // changes the 5 to 4, which lowers the weighted sum from 101 to 98, so the check digit goes from
  // 9 to 2. The reverse change restores the first number exactly. The result is a valid PESEL,
  // wrong only beside the gender column.
  const Case cases[] = {
      {"44051401359", &kPesel, "damaged: 44051401342"},  // male to female
      {"44051401342", &kPesel, "damaged: 44051401359"},  // female to male
      {"04222900120", &kPesel, "damaged: 04222900137"},
      {"4405140135", &kPesel,
       "unfit: no gender can be read out of this value, so there is none to change"},
      {"4405140135X", &kPesel,
       "unfit: no gender can be read out of this value, so there is none to change"},
      {"1234563218", &kNip,
       "skipped: this column follows no numbering scheme that encodes a gender, so there is none "
       "to disagree with"},
      {"44051401359", nullptr,
       "skipped: this column follows no numbering scheme that encodes a gender, so there is none "
       "to disagree with"},
      {"other", &stubborn,
       "skipped: the value cannot be rebuilt around male: stubborn: nothing moves here"},
      {"same", &stubborn,
       "skipped: the value reads as female and rebuilding it as male changed nothing"},
  };
  // This mutator is run with no parameters, since the direction follows from the value itself.
  expectAll(NationalIDVsGender(), {}, cases);
}

// --- The catalog's own settings ---------------------------------------------------------------

// Each mutator driven by the parameters the built-in catalog gives its entry, as a run does.
TEST(IdentifierMutators, DrivenByTheDefaultsOfTheirCatalogEntries) {
  const catalog::Catalog* loaded = &rvane::testkit::BuiltIn();
  struct Entry {
    const mutator::Mutator& m;
    const char* value;
    const provider::Scheme* scheme;
    std::string want;
  };
  // These outcomes repeat ones that earlier tests reach with explicit parameters, so they pin the
  // catalog's settings: 49051401354 needs a drift of five years, and 000-22-8714 needs the
  // structurally_never_issued target. Changing such a default in the catalog fails this test even
  // when the mutator is untouched.
  const Entry cases[] = {
      {ChecksumOffByOne(), "44051401359", &kPesel, "damaged: 44051401350"},
      {ChecksumTransposedDigits(), "4111111111111111", &kCard, "damaged: 1411111111111111"},
      {RangeUnassigned(), "536-22-8714", &kSsn, "damaged: 000-22-8714"},
      {NationalIDVsBirthdate(), "44051401359", &kPesel, "damaged: 49051401354"},
      {NationalIDVsGender(), "44051401359", &kPesel, "damaged: 44051401342"},
  };
  for (const Entry& c : cases) {
    const catalog::Entry* entry = loaded->Lookup(c.m.ID());
    // ASSERT rather than EXPECT, because the entry is dereferenced right after; a mutator whose ID
    // is not in the catalog ends the test here instead of crashing it.
    ASSERT_NE(entry, nullptr) << c.m.ID();
    EXPECT_EQ(Described(testing::Damage(
                  c.m, {.value = c.value, .scheme = c.scheme, .params = entry->Parameters})),
              c.want)
        << c.m.ID();
  }
}

}  // namespace
}  // namespace rvane::mutators
