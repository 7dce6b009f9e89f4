#pragma once
// Whether a text column of a source file holds values a careful importer checks one by one:
// values of a closed set or of one fixed shape, in which an emoji or a look-alike letter makes
// a value the importer refuses, however much it takes in free text. Only From of schema.h
// calls these; the tests reach them here to hold each rule on its own.
//
// A column takes damage an importer is expected to take although it changes the value only when
// it reads as free text: values that vary in length and hold letters and blanks between words, as
// names, addresses and descriptions do. The rules that close a column, over its sampled values,
// the first that holds deciding. Those marked * count the values, and hold only when there are at
// least kMinimumEvidence of them (fewer repeat, or look alike, by chance too often); the others
// say what each value is, and hold of any number:
// - one value*: every sampled value is the same text;
// - e-mail addresses: every sampled value is written as one (ShapedAsEmail);
// - UUIDs: every sampled value is written as one (ShapedAsUuid);
// - one shape*: every sampled value has the same ShapeOf, such as a code, a date or a time;
// - no letters: no sampled value holds a letter, but for the exponent of a number (1.5e-12), as
//   numbers, amounts and dates do not;
// - hexadecimal: every sampled value is written in the digits 0 to 9 and A to F alone;
// - capitals: every sampled value is written without a blank and without a lower-case letter,
//   as codes and acronyms are;
// - one length*: every sampled value is as many characters long as the first;
// - a limited set*: fewer than half the sampled values are distinct, where free text of that
//   many values hardly repeats (a set of states, units or flags);
// - single words: fewer than half the sampled values hold a blank between two characters.
// A column a relation found carrying an identifier's gender or date, and a column half of whose
// distinct values, at least kMinimumEvidence of them, stand in another column of the file (a key
// and a reference to it, both closed), are closed by From.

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

// How many distinct values the sample holds.
std::size_t DistinctOf(const dataset::Sample& sample);

// Eight, four, four, four and twelve hexadecimal digits joined by "-", in one case.
bool ShapedAsUuid(std::string_view value);

// One "@" between a local part and a domain of at least two dot-separated labels, with no
// blank, quotation mark, comma, angle bracket or other character an address does not hold
// unquoted.
bool ShapedAsEmail(std::string_view value);

}  // namespace rvane::infer
