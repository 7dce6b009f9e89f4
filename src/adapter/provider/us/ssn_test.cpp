// The SSN scheme: what it generates, what it accepts and refuses and with which sentence, and
// how it moves a number into a block nobody is assigned.

#include "adapter/provider/us/ssn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace rvane::us {
namespace {

using provider::Ask;

// Only the seed and the row vary; the other parts of the ask stay fixed, so two values differ in a
// test because of one of these two.
Ask at(const std::string& seed, std::int64_t row) {
  return Ask{seed::Draws(seed), {"people", row, "ssn", "value"}, {}};
}

TEST(SSN, IdentityAndCapabilities) {
  const SSN ssn;
  EXPECT_EQ(ssn.ID(), "US.ssn");
  EXPECT_THAT(ssn.Capabilities(),
              ::testing::ElementsAre("identifier.reserved-range", "identifier.unassigned-target"));
  // As gives a pointer when the scheme implements the interface and null when it does not, so
  // these four lines pin which optional interfaces SSN has and which it lacks.
  EXPECT_NE(provider::As<provider::RangeAware>(ssn), nullptr);
  EXPECT_NE(provider::As<provider::UnassignedWritable>(ssn), nullptr);
  EXPECT_EQ(provider::As<provider::CheckDigited>(ssn), nullptr);
  EXPECT_EQ(provider::As<provider::CountryScoped>(ssn), nullptr);
}

TEST(SSN, GeneratesOnlyHyphenatedNumbersInTheArea666) {
  const SSN ssn;
  std::set<std::string> groups, serials;
  for (std::int64_t row = 0; row < 3000; ++row) {
    const auto value = ssn.Generate(at("generate", row));
    ASSERT_TRUE(value.ok());
    // The length is asserted rather than expected because the substr calls below throw when their
    // start lies past the end of the text.
    ASSERT_EQ(value->size(), 11u) << *value;
    ASSERT_TRUE(value->starts_with("666-")) << *value;
    EXPECT_TRUE(ssn.Validate(*value).Valid) << *value;
    EXPECT_NE(value->substr(4, 2), "00") << *value;
    EXPECT_NE(value->substr(7, 4), "0000") << *value;
    groups.insert(value->substr(4, 2));
    serials.insert(value->substr(7, 4));
  }
  EXPECT_EQ(groups.size(), 99u);  // every group 01..99 turns up in 3000 draws
  // Serials may repeat: 3000 even draws from 9999 values give about 2590 different ones, so 2000
  // leaves room for chance and still catches a draw stuck in a small range.
  EXPECT_GT(serials.size(), 2000u);
}

TEST(SSN, PinnedValues) {
  // Worked out apart from this code by tests/schemes/us_oracle.py pin.
  struct Case {
    const char* seed;
    std::int64_t row;
    const char* want;
  };
  // The rows cover a neighbouring row, a negative one and a second seed. A change to the draw
  // labels, to their bounds or to the order of the parts can break these values, and with them the
  // promise that a seed gives the same data again.
  const Case cases[] = {
      {"seed", 0, "666-12-0463"},
      {"seed", 1, "666-73-1621"},
      {"seed", -1, "666-67-7058"},
      {"another seed", 0, "666-68-6936"},
  };
  const SSN ssn;
  for (const auto& c : cases) EXPECT_EQ(*ssn.Generate(at(c.seed, c.row)), c.want) << c.seed;
}

TEST(SSN, ValidateSaysWhy) {
  // The cases keep pointers into this string, so it has to be declared before them and stay
  // unchanged while they are in use.
  const std::string form = "an SSN is nine digits, written 123456789 or 123-45-6789";
  struct Case {
    const char* value;
    const char* reason;  // empty: valid
  };
  // Areas 666 and 900 are among the valid ones because Validate refuses only a bad form or a zero
  // block. 123-456-789 has the right length, but a 6 stands where the second hyphen belongs, while
  // 123-+5-6789 has both hyphens and fails on the digits of its group. Values with two zero blocks
  // fix the order of the checks: area, then group, then serial.
  const Case cases[] = {
      {"123456789", ""},
      {"123-45-6789", ""},
      {"666-01-0001", ""},
      {"900-12-3456", ""},
      {"999999999", ""},
      {"123-456-789", form.c_str()},
      {"123 45 6789", form.c_str()},
      {" 123456789", form.c_str()},
      {"123456789 ", form.c_str()},
      {"12345678", form.c_str()},
      {"1234567890", form.c_str()},
      {"123-456789", form.c_str()},
      {"12345-6789", form.c_str()},
      {"123-45-678a", form.c_str()},
      {"123-+5-6789", form.c_str()},
      {"12345678\xd9\xa3", form.c_str()},  // an Arabic-Indic three is not a digit
      {"", form.c_str()},
      {"000-12-3456", "the area number is 000, which is never issued"},
      {"000123456", "the area number is 000, which is never issued"},
      {"000-00-0000", "the area number is 000, which is never issued"},
      {"123-00-4567", "the group number is 00, which the scheme calls invalid"},
      {"123-00-0000", "the group number is 00, which the scheme calls invalid"},
      {"123450000", "the serial number is 0000, which the scheme calls invalid"},
  };
  const SSN ssn;
  for (const auto& c : cases) {
    const auto verdict = ssn.Validate(c.value);
    // An empty reason marks a valid case, so one column states both the verdict and the sentence.
    EXPECT_EQ(verdict.Valid, *c.reason == '\0') << c.value;
    EXPECT_FALSE(verdict.Unsupported) << c.value;
    EXPECT_EQ(verdict.Reason, c.reason) << c.value;
  }
}

TEST(SSN, WithUnassigned) {
  struct Case {
    const char* value;
    const char* target;
    const char* want;   // the moved number, or
    const char* error;  // the error text
  };
  const char* choices = "structurally_never_issued, zero_area, zero_group, zero_serial";
  const std::string unknown = std::string("ssn: \"area_999\" is not a block this scheme has, the "
                                          "choices are ") + choices;
  // Both forms are moved, to show that hyphens are neither added nor lost. A number with one zero
  // block can still go to another: 000-12-3456 becomes 000-00-3456. The refusals cover a block the
  // number is already in, an unknown or empty target, and text that cannot be read.
  const Case cases[] = {
      {"123456789", "zero_group", "123006789", ""},
      {"123-45-6789", "zero_group", "123-00-6789", ""},
      {"123-45-6789", "zero_area", "000-45-6789", ""},
      {"123456789", "structurally_never_issued", "000456789", ""},
      {"666-01-0001", "zero_serial", "666-01-0000", ""},
      {"000-12-3456", "zero_group", "000-00-3456", ""},  // an unreadable zero is still read
      {"000-12-3456", "zero_area", "",
       "ssn: 000-12-3456 already sits in zero_area, so moving it there would change nothing"},
      {"000123456", "structurally_never_issued", "",
       "ssn: 000123456 already sits in structurally_never_issued, so moving it there would "
       "change nothing"},
      {"123-00-4567", "zero_group", "",
       "ssn: 123-00-4567 already sits in zero_group, so moving it there would change nothing"},
      {"123-45-6789", "area_999", "", unknown.c_str()},
      {"123-45-6789", "", "",
       "ssn: \"\" is not a block this scheme has, the choices are "
       "structurally_never_issued, zero_area, zero_group, zero_serial"},
      {"123-456-789", "zero_area", "", "ssn: \"123-456-789\" is not nine digits"},
      {"12345678\t", "zero_area", "", "ssn: \"12345678\\t\" is not nine digits"},
  };
  const SSN ssn;
  for (const auto& c : cases) {
    const auto moved = ssn.WithUnassigned(c.value, c.target);
    // An empty error text means success is expected, and want is compared only then. Each branch
    // asserts the outcome first, because the value exists only on success and the error only on
    // failure.
    if (*c.error == '\0') {
      ASSERT_TRUE(moved.ok()) << c.value << " " << c.target << ": " << moved.error().Text();
      EXPECT_EQ(*moved, c.want) << c.value << " " << c.target;
      // Each target sets one block to zero, so whatever WithUnassigned returns has to count as
      // reserved.
      EXPECT_TRUE(ssn.InReservedRange(*moved)) << *moved;
    } else {
      ASSERT_FALSE(moved.ok()) << c.value << " " << c.target;
      EXPECT_EQ(moved.error().Text(), c.error);
      // A plain error: the caller gives it the kind of its situation.
      EXPECT_FALSE(moved.error().IsFault());
      EXPECT_EQ(fault::KindOf(moved.error()), fault::Kind::kUnknown);
    }
  }
  EXPECT_THAT(ssn.UnassignedTargets(),
              ::testing::ElementsAre("structurally_never_issued", "zero_area", "zero_group",
                                     "zero_serial"));
}

TEST(SSN, ReservedRanges) {
  struct Case {
    const char* value;
    bool reserved;
  };
  // The areas sit on both sides of each edge: 665 is free and 666 reserved, 899 is free and 900
  // reserved, and 999 is the last. Text that is no SSN is answered with false, not with an error.
  const Case cases[] = {
      {"666-12-3456", true}, {"900123456", true},    {"999-99-9999", true},
      {"000-12-3456", true}, {"123-00-4567", true},  {"123-45-0000", true},
      {"123-45-6789", false}, {"899-99-9999", false}, {"665123456", false},
      {"not a number", false},
  };
  const SSN ssn;
  for (const auto& c : cases) EXPECT_EQ(ssn.InReservedRange(c.value), c.reserved) << c.value;
  const auto names = ssn.ReservedRanges();
  // The names have to stay in alphabetical order, so a new range goes in its sorted place and not
  // at the end.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

}  // namespace
}  // namespace rvane::us
