#pragma once
// Whether a text column of a source file holds values a careful importer checks one by one:
// values of a closed set or of one fixed shape, in which an emoji or a look-alike letter makes
// a value the importer refuses, however much it takes in free text. Only From of schema.h
// calls these; the tests reach them here to hold each rule on its own.
//
// A column is closed for what its values are, never for lacking blanks: names, places and prose
// take damage an importer is expected to take although it changes the value, whatever their header
// and whether or not they hold a blank (Kowalski, Łódź, Bay Springs, O'Brien). The rules that close
// a column, over its sampled values, the first that holds deciding. Those marked * count the
// values, and hold only when there are at least kMinimumEvidence of them (fewer repeat, or look
// alike, by chance too often); the others say what each value is, and hold of any number:
// - one value*: every sampled value is the same text;
// - e-mail addresses: every sampled value is written as one (ShapedAsEmail), or* all but one in eight;
// - UUIDs: every sampled value is written as one (ShapedAsUuid);
// - one shape*: every sampled value has the same ShapeOf, such as a code, a date or a time, and
//   the values read as no word or each holds a digit (names of a script without case are mostly
//   of one shape and length);
// - no letters: no sampled value holds a letter, but for the exponent of a number (1.5e-12), as
//   numbers, amounts and dates do not;
// - hexadecimal: every sampled value is written in the digits 0 to 9 and A to F alone;
// - measures: every sampled value is a number with a unit after it (129 lb, 2.55 kg), in a few units;
// - capitals: every sampled value is written without a blank and without a lower-case letter,
//   as codes and acronyms are;
// - codes: no sampled value holds a blank or letters that read as a word of a language (HoldsWords);
// - one length*: every sampled value is as many characters long as the first, on the same terms;
// - a few shapes*: no sampled value reads as a word, and all fall in a few shapes, as postcodes do
//   (IW3R 6HA, SW1A 1AA, M1 1AE);
// - a limited set*: of values that read as no word, fewer than half are distinct; of words, the
//   distinct ones are at most the square root of twice their number, or each comes back eight times on
//   average: 50 states over 1,000 rows do, cities, surnames and first names hardly ever.
// A column a relation found carrying an identifier's gender or date, and a key and a reference to
// it (a column whose sampled values are all distinct, and another whose distinct values, at least
// kMinimumEvidence of them, all stand in it, neither reading as words), are closed by From.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "domain/dataset/table.h"

namespace rvane::infer {

// Why the sampled values read as a closed set or one fixed shape, written to follow "and";
// none when they read as free text.
std::optional<std::string> ClosedBy(const dataset::Sample& sample);

// The value with each run of digits written 9, each capital letter A, each other letter a and
// every other character kept: "2003-11-01" is 9-9-9, "JFK" AAA, "Nov 12 2003" Aaa 9 9, and
// "Anna" Aaaa, so that names of different lengths differ while numbers of different lengths
// do not.
std::string ShapeOf(std::string_view value);

// Whether a sampled value holds letters that read as a word of a language: a capital followed by
// lower case (Anna, Li), three lower-case letters in a row (drizzle), or a letter of a script
// without case. Codes (JFK, SW1A 1AA, x7) and units (kg, lb) do not.
bool HoldsWords(const dataset::Sample& sample);

// How many distinct values the sample holds.
std::size_t DistinctOf(const dataset::Sample& sample);

// Eight, four, four, four and twelve hexadecimal digits joined by "-", in one case.
bool ShapedAsUuid(std::string_view value);

// One "@" between a local part and a domain of at least two dot-separated labels, with no
// blank, quotation mark, comma, angle bracket or other character an address does not hold
// unquoted.
bool ShapedAsEmail(std::string_view value);

}  // namespace rvane::infer
