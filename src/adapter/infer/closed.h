#pragma once
// Whether a text column of a source file holds values a careful importer checks one by one:
// values of a closed set or of one fixed shape, in which an emoji or a look-alike letter makes
// a value the importer refuses, however much it takes in free text. Only From of schema.h
// calls these; the tests reach them here to hold each rule on its own.
//
// The rules, the first that holds deciding, each over the sampled values and only when there
// are at least kMinimumEvidence of them (fewer repeat, or look alike, by chance too often):
// - one value: every sampled value is the same text;
// - e-mail addresses: every sampled value is written as one (ShapedAsEmail);
// - one shape: every sampled value has the same ShapeOf, such as a code, a date or a time;
// - few distinct values: the number of distinct values, squared, is at most the number of
//   values sampled, so that each value comes back on average at least as often as there are
//   distinct ones (3 of 9, 10 of 100, 31 of 1000): a set of states, weather words or flags,
//   where names, notes and amounts keep growing with the rows.
// A column a relation found carrying an identifier's gender or date is closed by From before
// these are asked.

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

// One "@" between a local part and a domain of at least two dot-separated labels, with no
// blank, quotation mark, comma, angle bracket or other character an address does not hold
// unquoted.
bool ShapedAsEmail(std::string_view value);

}  // namespace rvane::infer
