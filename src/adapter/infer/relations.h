#pragma once
// The search for the columns that carry what an identifier column encodes (the gender, the
// date). The file's columns are indexed once by their first eight values, so that an
// identifier is compared only with the columns that could agree with it, never with every
// column. Only From of schema.h calls these; the tests reach them here.
//
// A Neighbourhood points into the samples it was built from, which must outlive it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adapter/infer/schema.h"
#include "domain/dataset/table.h"
#include "domain/provider/scheme.h"
#include "domain/recipe/rule.h"

namespace rvane::infer {

// How many first records index a column.
inline constexpr std::size_t kIndexedRecords = 8;

// The agreement must be too orderly for chance: at least this many ways to deal the records.
inline constexpr double kEnoughWays = 100'000'000;

// Of eight texts, the place (0 to 7) of the first of them equal to each: two columns with the
// same pattern have equal values in exactly the same of their first eight records.
using Pattern = std::array<std::uint8_t, kIndexedRecords>;

// Whether the sample's first eight values come from records 1 to 8.
bool Indexed(const dataset::Sample& sample);

// The columns of one file, indexed by their first eight values.
struct Neighbourhood {
  struct Column {
    std::string name;
    const dataset::Sample* sample = nullptr;  // null when the survey kept none
  };
  std::vector<Column> columns;        // per header position
  std::vector<std::size_t> everyone;  // every position
  std::vector<std::size_t> ragged;    // sampled positions that are not indexed
  std::map<Pattern, std::vector<std::size_t>> byPattern;
  std::map<std::string, std::vector<std::size_t>, std::less<>> byFirst;
};

// samples holds one pointer per header position, null where the column has no sample.
Neighbourhood NeighbourhoodOf(const dataset::Table& table,
                              const std::vector<const dataset::Sample*>& samples);

// The relations of the identifier column at that position, of that scheme, with the other
// columns: the gender one before the date one for each column, columns in ascending position.
std::vector<Relation> RelationsOf(const Neighbourhood& around, std::size_t position,
                                  const provider::Scheme& scheme);

// The ways of dealing the records among groups of these sizes, capped at kEnoughWays.
double Ways(std::vector<std::int64_t> sizes);

// One "matches" rule per identifier column, in the order of its first relation, its With the
// related columns in byte order.
std::vector<recipe::Rule> RulesFrom(const std::vector<Relation>& relations);

}  // namespace rvane::infer
