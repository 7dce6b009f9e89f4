/*
 * Checks the countable sets by what a caller can see: their key, their size, the value at a
 * position and the fault raised outside the range. A table of requests is walked from end to end
 * and compared with what the matching producer draws, so that a set and its producer cannot drift
 * apart unnoticed. The other tests pin exact values, the requests that must give an empty or an
 * unknown set, and how lists are fitted and de-duplicated. The helpers at the top build the
 * requests.
 */
#include "adapter/values/domains.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "adapter/values/composed.h"
#include "adapter/values/testing.h"
#include "adapter/values/typed.h"
#include "fault/bug.h"

namespace rvane::values {
namespace {

const seed::Draws kDemo("demo");

// A negative maxLength means no limit, while 0 is a real limit that no digit fits. Lengths are
// counted in characters unless a test changes Unit afterwards.
generate::ValueSpec requestOf(std::string type, std::int64_t maxLength = -1, std::string minValue = "",
                            std::string maxValue = "") {
  generate::ValueSpec spec;
  spec.Type = recipe::ReadType(type);
  spec.At = seed::Coordinate{"item", 0, "code", "value"};
  spec.MaxLength = maxLength < 0 ? 0 : maxLength;
  spec.HasMaxLength = maxLength >= 0;
  spec.MinValue = std::move(minValue);
  spec.MaxValue = std::move(maxValue);
  spec.Unit = recipe::kCharacters;
  return spec;
}

generate::ValueSpec withPattern(std::string pattern, std::int64_t maxLength = -1) {
  generate::ValueSpec spec = requestOf("string", maxLength);
  spec.Generator = "sku";
  spec.Settings = {{std::string(kPatternSetting), std::move(pattern)}};
  return spec;
}

// Every value of the domain, walked position by position; fails when a value repeats.
std::set<std::string> walk(const generate::Domain& domain) {
  std::set<std::string> values;
  for (std::int64_t i = 0; i < domain.Size; ++i) {
    const std::string value = domain.At(i);
    EXPECT_TRUE(values.insert(value).second) << domain.Key << ": " << value << " again at " << i;
  }
  EXPECT_EQ(static_cast<std::int64_t>(values.size()), domain.Size) << domain.Key;
  return values;
}

using Producer = fault::Result<std::string> (*)(const seed::Draws&, const generate::ValueSpec&);

fault::Result<std::string> typed(const seed::Draws& seed, const generate::ValueSpec& spec) {
  return testing::Written(FromType, seed, spec);
}

fault::Result<std::string> born(const seed::Draws& seed, const generate::ValueSpec& spec) {
  return testing::Written(BirthDate, seed, spec);
}

// Each countable case: the size counted, and the producer of the same request, whose every draw
// must be one of the values the walk finds.
TEST(Domain, EveryCountedSizeIsWhatAWalkFindsAndHoldsEveryDraw) {
  // The sizes can be worked out by hand: #* is 10 * 36 = 360, -50 to 5 is 50 + 1 + 5 = 56, -99 to
  // 999 is 99 + 1 + 999 = 1099, and decimals of four characters run from 0.00 to 9.99, which is
  // 1000 values.
  struct Case {
    generate::ValueSpec request;
    std::int64_t size;
    Producer produce;
  } const cases[] = {
      {withPattern("??"), 676, Sku},
      {withPattern("#*"), 360, Sku},
      {withPattern("?-#"), 260, Sku},
      {withPattern("A#B"), 10, Sku},
      {withPattern("##-##", 5), 10000, Sku},
      {requestOf("integer", -1, "1", "3"), 3, typed},
      {requestOf("integer", -1, "-50", "5"), 56, typed},
      {requestOf("integer", 2), 100, typed},
      {requestOf("integer", 3, "-99"), 1099, typed},
      {requestOf("decimal", -1, "-0.02", "0.02"), 5, typed},
      {requestOf("decimal", 4), 1000, typed},
      {requestOf("decimal", -1, "1", "2"), 101, typed},
      {requestOf("date"), 28489, born},
  };
  for (const Case& c : cases) {
    const bool isDate = recipe::Text(c.request.Type) == "date";
    const bool isSku = c.request.Generator == "sku";
    const std::optional<generate::Domain> domain =
        isDate ? std::optional(BirthDates(c.request)) : isSku ? SkuDomain(c.request) : TypeDomain(c.request);
    ASSERT_TRUE(domain.has_value());
    SCOPED_TRACE(domain->Key);
    EXPECT_EQ(domain->Size, c.size);
    const std::set<std::string> values = walk(*domain);
    generate::ValueSpec drawn = c.request;
    // Only the row of the coordinate changes, so this is a sample: it catches a draw outside the
    // set, not a counted value that is never drawn.
    for (std::int64_t row = 0; row < 2000; ++row) {
      drawn.At.Row = row;
      fault::Result<std::string> value = c.produce(kDemo, drawn);
      ASSERT_TRUE(value.ok()) << value.error().Text();
      ASSERT_TRUE(values.count(*value)) << *value << " drawn but not in the domain";
    }
  }
}

TEST(Domain, NumbersSitInOrderFromTheLowEnd) {
  const generate::Domain integers = *TypeDomain(requestOf("integer", -1, "1", "3"));
  EXPECT_EQ(integers.Key, "integer");
  EXPECT_EQ(integers.At(0), "1");
  EXPECT_EQ(integers.At(2), "3");

  const generate::Domain unbounded = *TypeDomain(requestOf("integer"));
  EXPECT_EQ(unbounded.Size, 1000000);
  EXPECT_EQ(unbounded.At(999999), "999999");

  const generate::Domain decimals = *TypeDomain(requestOf("decimal"));
  EXPECT_EQ(decimals.Key, "decimal");
  EXPECT_EQ(decimals.Size, 100000);
  EXPECT_EQ(decimals.At(5), "0.05");
  EXPECT_EQ(decimals.At(99999), "999.99");

  const generate::Domain negative = *TypeDomain(requestOf("decimal", -1, "-0.5", "0.5"));
  EXPECT_EQ(negative.At(0), "-0.50");
  EXPECT_EQ(negative.At(50), "0.00");

  // 999999999999999999 numbers lie on each side of zero, so the size is 2 * (10^18 - 1) + 1, which
  // a signed 64-bit count still holds.
  const generate::Domain widest = *TypeDomain(requestOf("integer", -1, "-999999999999999999", "999999999999999999"));
  EXPECT_EQ(widest.Size, 1999999999999999999);
  EXPECT_EQ(widest.At(widest.Size - 1), "999999999999999999");
}

TEST(Domain, ANumberFieldThatCannotBeFilledIsKnownAndEmpty) {
  // Each request fails for its own reason: the shortest decimal, 0.00, needs four characters, no
  // digit fits in zero, the minimum 9 is above the maximum 3, and x is not a number.
  for (const generate::ValueSpec& request :
       {requestOf("decimal", 3), requestOf("integer", 0), requestOf("integer", -1, "9", "3"),
        requestOf("integer", -1, "x")}) {
    const std::optional<generate::Domain> domain = TypeDomain(request);
    ASSERT_TRUE(domain.has_value());
    EXPECT_EQ(domain->Key, recipe::Text(request.Type));
    EXPECT_EQ(domain->Size, 0);
  }
  // Types that are not numbers give none, unlike the size 0 above: unknown and known to be empty
  // must stay apart.
  EXPECT_FALSE(TypeDomain(requestOf("string")).has_value());
  EXPECT_FALSE(TypeDomain(requestOf("uuid")).has_value());
  EXPECT_FALSE(TypeDomain(requestOf("date")).has_value());
}

// The positions below are checked against Python's datetime by tests/values/producers_reference.py.
struct Birth {
  // Days since 1930-01-01: 1932-02-29 is 365 + 365 + 31 + 28 = 789.
  std::int64_t position;
  const char* date;
};
// clang-format off
// births:begin
constexpr Birth kBirths[] = {
    {0, "1930-01-01"}, {30, "1930-01-31"}, {31, "1930-02-01"}, {59, "1930-03-01"},
    {365, "1931-01-01"}, {789, "1932-02-29"}, {790, "1932-03-01"}, {25566, "1999-12-31"},
    {25626, "2000-02-29"}, {28487, "2007-12-30"}, {28488, "2007-12-31"},
};
// births:end
// clang-format on

TEST(BirthDates, CoverTheProducersRangeDayByDay) {
  const generate::Domain dates = BirthDates(requestOf("date"));
  EXPECT_EQ(dates.Key, "birth_date");
  ASSERT_EQ(dates.Size, 28489);
  for (const Birth& b : kBirths) EXPECT_EQ(dates.At(b.position), b.date) << b.position;
  std::string before;
  for (std::int64_t i = 0; i < dates.Size; ++i) {
    const std::string date = dates.At(i);
    ASSERT_TRUE(CalendarDate(date)) << date;
    // Dates written year first sort as text in calendar order, so a strict rise proves both the
    // order and that no day repeats. The variable before starts out empty, which sorts ahead of
    // the first date.
    ASSERT_LT(before, date);
    ASSERT_NE(date, "1931-02-29");
    before = date;
  }
  EXPECT_EQ(BirthDates(requestOf("date", 9)).Size, 0);
  EXPECT_EQ(BirthDates(requestOf("date", 10)).Size, 28489);
}

TEST(SkuDomain, CountsThePatternOrSaysWhyNot) {
  const std::optional<generate::Domain> fallback = SkuDomain(requestOf("string"));
  ASSERT_TRUE(fallback.has_value());
  // The escapes keep two question marks and a dash from being read as a trigraph. The size below
  // is 26^3 * 10^5.
  EXPECT_EQ(fallback->Key, "sku:?\?\?-#####");
  EXPECT_EQ(fallback->Size, 1757600000);
  EXPECT_EQ(fallback->At(0), "AAA-00000");
  EXPECT_EQ(fallback->At(fallback->Size - 1), "ZZZ-99999");

  const generate::Domain letters = *SkuDomain(withPattern("??"));
  EXPECT_EQ(letters.Key, "sku:??");
  EXPECT_EQ(letters.At(0), "AA");
  EXPECT_EQ(letters.At(1), "AB");
  EXPECT_EQ(letters.At(26), "BA");
  // The * takes 36 values, so 37 is one full turn and 1 more: the last character is 1, and the 1
  // carried over sets the #.
  EXPECT_EQ(SkuDomain(withPattern("#*"))->At(37), "11");

  // PatternDomain counts ABC as one value in the test below, yet here a pattern with no variable
  // character is refused.
  struct Refused {
    generate::ValueSpec request;
  } const refused[] = {{withPattern("")}, {withPattern("ABC")}, {withPattern("=##")}, {withPattern("??", 1)},
                       {withPattern("A\\#")}};
  for (const Refused& r : refused) {
    const std::optional<generate::Domain> domain = SkuDomain(r.request);
    ASSERT_TRUE(domain.has_value());
    EXPECT_EQ(domain->Key, "sku");
    EXPECT_EQ(domain->Size, 0);
  }
}

TEST(PatternDomain, SaturatesInsteadOfWrapping) {
  // The sizes sit on both sides of 2^63 - 1, about 9.22 * 10^18: 10^18 fits and 10^19 does not. 64
  // stars would be 36^64 = 2^128 * 3^128, which wraps to 0 even in 128 bits, so the count has to
  // stop early.
  struct Case {
    std::string pattern;
    std::int64_t size;  // -1: unknown
  } const cases[] = {
      {"ABC", 1},
      {std::string(12, '*'), 4738381338321616896},  // 36^12
      {std::string(13, '*'), -1},
      {std::string(20, '*'), -1},
      {std::string(64, '*'), -1},
      {std::string(18, '#'), 1000000000000000000},
      {std::string(19, '#'), -1},
      {std::string(13, '?'), 2481152873203736576},  // 26^13
      {std::string(14, '?'), -1},
      {"#" + std::string(12, '*'), -1},  // 10 * 36^12 passes the limit only at the last step
  };
  for (const Case& c : cases) {
    const std::optional<generate::Domain> domain = PatternDomain("k", c.pattern);
    if (c.size < 0) {
      EXPECT_FALSE(domain.has_value()) << c.pattern;
      continue;
    }
    ASSERT_TRUE(domain.has_value()) << c.pattern;
    EXPECT_EQ(domain->Size, c.size) << c.pattern;
    std::string last = c.pattern;  // every variable character at the end of its alphabet
    // Digits come before letters in the alphabet of *, so its last value is Z.
    for (char& ch : last) ch = ch == '#' ? '9' : (ch == '?' || ch == '*') ? 'Z' : ch;
    EXPECT_EQ(domain->At(domain->Size - 1), last);
    EXPECT_EQ(domain->At(0).find_first_of("#?*"), std::string::npos);
  }
  EXPECT_FALSE(SkuDomain(withPattern(std::string(20, '*'))).has_value());
}

TEST(ListDomain, FitsThenDropsRepeats) {
  // żó is two characters but four bytes, so a limit of 2 keeps it in one unit and drops it in the
  // other. mężczyzna has nine characters and misses a limit of 8. An empty text counts as an entry
  // and is kept once.
  struct Case {
    std::vector<std::string> entries;
    std::int64_t maxLength;
    std::string unit;
    std::vector<std::string> kept;
  } const cases[] = {
      {{"a", "b", "a"}, -1, "characters", {"a", "b"}},
      {{"a", "bb"}, 1, "characters", {"a"}},
      {{"żó", "ab", "żó", "x"}, 2, "characters", {"żó", "ab", "x"}},
      {{"żó", "ab", "żó", "x"}, 2, "bytes", {"ab", "x"}},
      {{"kobieta", "mężczyzna"}, 8, "characters", {"kobieta"}},
      {{"bb", "ccc"}, 1, "characters", {}},
      {{}, -1, "characters", {}},
      {{"", "a", "", "a"}, -1, "characters", {"", "a"}},
      {{"ab", "a", "b", "ba", "abc", "ab"}, -1, "characters", {"ab", "a", "b", "ba", "abc"}},
  };
  for (const Case& c : cases) {
    generate::ValueSpec spec = requestOf("string", c.maxLength);
    spec.Unit = c.unit;
    const generate::Domain domain = ListDomain("values", c.entries, spec);
    EXPECT_EQ(domain.Key, "values");
    ASSERT_EQ(domain.Size, static_cast<std::int64_t>(c.kept.size()));
    for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(domain.At(static_cast<std::int64_t>(i)), c.kept[i]);
  }
}

TEST(ListDomain, KeepsTheFirstOfEveryTextOfALongList) {
  // Entry i is text 7i mod 1237 (a prime), so the first 1,237 entries hold every text once and
  // the rest repeat them; the texts whose number ends in 0 are longer than the limit.
  const auto text = [](int t) { return t % 10 == 0 ? "long text " + std::to_string(t) : "t" + std::to_string(t); };
  std::vector<std::string> entries, kept;
  for (int i = 0; i < 5000; ++i) entries.push_back(text(i * 7 % 1237));
  for (int i = 0; i < 1237; ++i) {
    if (i * 7 % 1237 % 10 != 0) kept.push_back(text(i * 7 % 1237));
  }
  // From 0 to 1236 there are 124 numbers ending in 0, and at 11 characters or more their texts are
  // over the limit of 8, while t1236 needs only five.
  ASSERT_EQ(kept.size(), 1237u - 124u);
  const generate::Domain domain = ListDomain("values", entries, requestOf("string", 8));
  ASSERT_EQ(domain.Size, static_cast<std::int64_t>(kept.size()));
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(domain.At(static_cast<std::int64_t>(i)), kept[i]) << i;
}

TEST(ListDomain, KeepsItsOwnCopyOfTheEntries) {
  std::vector<std::string> entries = {"x", "y"};
  const generate::Domain domain = ListDomain("values", entries, requestOf("string"));
  // Changes the caller's list after the set was built; a set that merely pointed at it would no
  // longer find y there.
  entries.assign({"changed"});
  EXPECT_EQ(domain.At(1), "y");
}

TEST(Domain, APositionOutsideTheSetIsAProgrammingFault) {
  const generate::Domain list = ListDomain("values", {"a"}, requestOf("string"));
  // Apart from -1, each position asked for is the first one past the end: one digit gives 0 to 9,
  // so 10 is already outside.
  EXPECT_THROW(list.At(1), fault::Bug);
  EXPECT_THROW(list.At(-1), fault::Bug);
  EXPECT_THROW(BirthDates(requestOf("date")).At(28489), fault::Bug);
  EXPECT_THROW(TypeDomain(requestOf("integer", 1))->At(10), fault::Bug);
  EXPECT_THROW(PatternDomain("k", "#")->At(10), fault::Bug);
}

}  // namespace
}  // namespace rvane::values
