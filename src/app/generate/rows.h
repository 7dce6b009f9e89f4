#pragma once
// Writing a planned dataset: table after table in build order, row after row, every value drawn
// from the value source and handed to the writer at once. Unique fields and primary keys stay
// distinct by a few seeded redraws and then a seeded walk over the values that are left.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/generate/halt.h"
#include "app/generate/plan.h"
#include "app/generate/values.h"
#include "domain/dataset/sink.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::generate {

// Writes the planned tables of the recipe the plan was made from through the writer: Begin,
// one Write per planned row, End, and Finish after the last table. stop is polled before each
// table and each row. The first failure of the writer, the value source or stop is returned
// unchanged and nothing more is called, neither End nor Finish. The values of row r depend
// only on the seed, the recipe and the rows before it in its table.
fault::Status Run(const Plan& plan, const recipe::Recipe& recipe, const Values& values, dataset::Sink& writer,
                  const Halt& stop);

// What follows belongs to this folder and its tests.

// The draws of a unique field's value before its walk, and the attempts at a whole row before
// the key walk.
inline constexpr int kUniqueTries = 20;

// Appends the key text of the values: each value's length in bytes, ":" and the value, so that
// ab and c give 2:ab1:c and no two different lists of values share a text.
void KeyOf(std::string& out, const std::vector<std::string>& values);

}  // namespace rvane::generate
