/*
 * Runs the three text mutators through tables of values and settings, comparing each outcome as
 * one line that includes its full reason. The settings of a row come after the entry's catalog
 * defaults and replace those of the same name, so a row with none shows the defaults at work. A
 * skipped outcome means the settings or the column rule the damage out, or that there is no
 * character to repeat; an unfit one means this particular value cannot take it. A last test drops
 * the tables and checks the length rule over a range of limits instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "adapter/mutators/library.h"
#include "adapter/mutators/testing.h"

namespace rvane::mutators {
namespace {

using testing::Apply;
using testing::Check;
using testing::Described;
using testing::Set;

// The mutator for numbers does not read the field, so this type only describes the column a row is
// about.
recipe::FieldInfo numeric() { return {.Name = "age", .Type = recipe::ReadType("integer")}; }

// HasMaxLength is what the mutator checks before it uses MaxLength, so both are set. A unit left
// empty is measured in characters, as the reasons in the rows below show.
recipe::FieldInfo limited(std::int64_t max, std::string unit = "") {
  return {.Name = "surname", .Type = recipe::ReadType("string"), .MaxLength = max, .HasMaxLength = true, .LengthUnit = std::move(unit)};
}

// The old value is only compared with the replacement, not parsed, so an empty value and "-3.5e7"
// are replaced just like "42". A setting that is a whole number or a null yields no text and is
// skipped, which differs from a text that is present but empty.
TEST(StringInNumeric, ReplacesTheWholeValueWithTheGivenText) {
  Check(StringInNumeric(),
        {
            {"42", {}, "damaged: n/a", numeric()},
            {"", {}, "damaged: n/a", numeric()},
            {"-3.5e7", {}, "damaged: n/a", numeric()},
            {"n/a", {}, "unfit: the value is already \"n/a\", so writing it again would change nothing", numeric()},
            // Only the very same text is unfit: another spelling is still a text in a number.
            {"N/A", {}, "damaged: n/a", numeric()},
            {"42", {Set("value", std::string("unknown"))}, "damaged: unknown", numeric()},
            {"say \"hi\"\t",
             {Set("value", std::string("say \"hi\"\t"))},
             "unfit: the value is already \"say \\\"hi\\\"\\t\", so writing it again would change nothing",
             numeric()},
            {"42",
             {Set("value", std::string())},
             "skipped: the replacement is empty, which is a different defect with an entry of its own",
             numeric()},
            {"42",
             {Set("value", std::int64_t{7})},
             "skipped: no value was given to write in place of the number",
             numeric()},
            {"42",
             {Set("value", catalog::Null{})},
             "skipped: no value was given to write in place of the number",
             numeric()},
        });
}

// A line that ends after "damaged: " is an applied outcome whose value is empty. A lone space and
// a lone broken byte count as content, so they are emptied too.
TEST(StringEmpty, EmptiesAnyValueThatIsNotEmptyAlready) {
  Check(StringEmpty(),
        {
            {"Krak\u00f3w", {}, "damaged: ", limited(10)},
            {" ", {}, "damaged: ", {}},
            {"\xff", {}, "damaged: ", {}},
            {"", {}, "unfit: the value is already empty, so emptying it would change nothing", limited(10)},
        });
}

// The goal is the limit plus the overshoot, and the last character is repeated to land on it
// exactly. For "abc" with a limit of 5 and the default overshoot of 1 the goal is 6, the shortfall
// 3 and the step 1, so three more c are added.
TEST(ExceedsMaxLength, RepeatsTheLastCharacterUntilExactlyPastTheLimit) {
  // Replaces the default unit, characters. Without it a column limited in bytes is skipped for the
  // mismatch.
  const std::vector<catalog::Parameter> inBytes = {Set("unit", std::string("bytes"))};
  // U+FFFD in UTF-8, written as bytes because its width of 3 is the step when counting in bytes.
  const std::string replacement = "\xef\xbf\xbd";
  Check(ExceedsMaxLength(),
        {
            // The defaults: one character past the limit.
            {"abc", {}, "damaged: abcccc", limited(5)},
            {"abc", {}, "damaged: abcccc", limited(5, "characters")},
            {"abcd", {}, "damaged: abcddd", limited(5)},
            {"a", {}, "damaged: aa", limited(1)},
            {"abc", {Set("overshoot", std::int64_t{3})}, "damaged: abcccccc", limited(5)},
            // A character of several bytes still steps one character.
            {"abc\u00e9", {}, "damaged: abc\u00e9\u00e9\u00e9", limited(5)},
            {"\U0001F642", {}, "damaged: \U0001F642\U0001F642\U0001F642", limited(2)},
            // In bytes the step is the filler's width.
            {"ab", inBytes, "damaged: abbbbb", limited(5, "bytes")},
            {"a\u00e9", inBytes, "damaged: a\u00e9\u00e9", limited(4, "bytes")},
            {"x\U0001F642", inBytes, "damaged: x\U0001F642\U0001F642", limited(8, "bytes")},
            {"a\u00e9", inBytes,
             "unfit: the value ends in a character of 2 bytes and is 3 short of 6, so repeating it steps over the mark "
             "rather than onto it",
             limited(5, "bytes")},
            {"x\U0001F642", inBytes,
             "unfit: the value ends in a character of 4 bytes and is 2 short of 7, so repeating it steps over the mark "
             "rather than onto it",
             limited(6, "bytes")},
            // A broken last byte is repeated as the replacement character, of 3 bytes.
            {"ab\xff", {}, "damaged: ab\xff" + replacement + replacement + replacement, limited(5)},
            {"ab\xff", inBytes, "damaged: ab\xff" + replacement, limited(5, "bytes")},
            {"ab\xc3", {}, "damaged: ab\xc3" + replacement, limited(3)},
            {"a\xe2\x82", {}, "damaged: a\xe2\x82" + replacement, limited(3)},
            {"\x80\x80\x80\x80\x80", {}, "damaged: \x80\x80\x80\x80\x80" + replacement, limited(5)},
            // Already long enough.
            {"abcdef", {}, "unfit: the value is already 6 characters long, which is not short of 6", limited(5)},
            {"abcdefg", {}, "unfit: the value is already 7 characters long, which is not short of 6", limited(5)},
            {"\u00e9\u00e9\u00e9", inBytes, "unfit: the value is already 6 bytes long, which is not short of 6",
             limited(5, "bytes")},
            // What cannot be done on this column at all.
            {"abc",
             {},
             "skipped: the overshoot counts characters and the limit is declared in bytes, and this build only goes "
             "past a limit in the unit it was written in",
             limited(5, "bytes")},
            {"abc",
             {Set("unit", std::string("graphemes"))},
             "skipped: the overshoot counts graphemes and the limit is declared in characters, and this build only "
             "goes past a limit in the unit it was written in",
             limited(5)},
            {"abc",
             {Set("unit", std::string("graphemes"))},
             "skipped: the limit is declared in graphemes, and this build goes past a limit only by repeating a "
             "character, which does not add one grapheme each time, so it cannot promise a value that goes past it",
             limited(5, "graphemes")},
            {"", {}, "skipped: the value is empty, so there is no character to repeat to make it longer", limited(5)},
            {"abc",
             {},
             "skipped: the column declares no maximum length, so there is no limit to go past",
             {.Name = "note", .Type = recipe::ReadType("string")}},
            // The settings, checked before the column.
            {"abc",
             {Set("overshoot", std::int64_t{0})},
             "skipped: an overshoot of 0 would not take the value past the limit",
             limited(5, "bytes")},
            {"abc",
             {Set("overshoot", std::int64_t{-2})},
             "skipped: an overshoot of -2 would not take the value past the limit",
             limited(5)},
            {"abc",
             {Set("overshoot", std::string("1"))},
             "skipped: no whole number of overshoot was given, so nothing says how far past the limit to go",
             limited(5)},
            {"abc",
             {Set("overshoot", 1.0)},
             "skipped: no whole number of overshoot was given, so nothing says how far past the limit to go",
             limited(5)},
            {"abc",
             {Set("unit", catalog::Null{})},
             "skipped: no unit was given, so nothing says what the overshoot counts",
             limited(5)},
            // An empty value in the wrong unit is refused for the unit first.
            {"",
             {},
             "skipped: the overshoot counts characters and the limit is declared in bytes, and this build only goes "
             "past a limit in the unit it was written in",
             limited(5, "bytes")},
        });
}

// Whatever it makes is exactly the goal long in the column's unit, so it fails the column's
// own length check and nothing else.
TEST(ExceedsMaxLength, WhatItMakesNoLongerFitsTheColumn) {
  // The endings are one to four bytes wide, with a broken byte and a combining mark among them, so
  // counting in bytes tries each step from 1 to 4.
  const std::string values[] = {"a", "Kowalska", "Zo\u00eb", "\u4e2d\u6587", "ab\xff", "x\U0001F642", "e\u0301"};
  // Graphemes are left out because a limit in them is skipped whatever the value.
  for (const std::string unit : {"characters", "bytes"}) {
    // Goals run from 2 to 16, so the eight letters of "Kowalska" are long enough for some and
    // short of others.
    for (std::int64_t max = 1; max <= 12; ++max) {
      for (std::int64_t overshoot = 1; overshoot <= 4; ++overshoot) {
        const recipe::FieldInfo field = limited(max, unit);
        for (const std::string& value : values) {
          const mutator::Outcome got =
              Apply(ExceedsMaxLength(), value, field, {Set("overshoot", overshoot), Set("unit", unit)});
          if (!got.Applied()) {
            // The overshoot is positive, the units agree and no value is empty, so nothing here
            // may be skipped. What remains is a value that already reaches the goal or a step that
            // does not divide the shortfall.
            EXPECT_TRUE(got.ValueUnfit()) << Described(got);
            continue;
          }
          // Equality, not merely more than the limit: with a limit of 10 and an overshoot of 2,
          // "Kowalska" must come out 12 long.
          EXPECT_EQ(field.Unit().Count(got.Value()), max + overshoot) << unit << " " << value;
          EXPECT_FALSE(field.Fits(got.Value()));
          // Growth happens at the end only, so the original bytes stay in front untouched, even a
          // broken last one, which is followed by replacement characters rather than rewritten.
          EXPECT_EQ(got.Value().substr(0, value.size()), value);
        }
      }
    }
  }
}

}  // namespace
}  // namespace rvane::mutators
