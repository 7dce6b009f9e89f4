#pragma once
// Planning a recipe before any row is drawn: the tables in build order (parents first), their
// row counts and the children of each parent row, and every check that can be made before a
// row exists. The row producer then writes exactly the planned tables.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/generate/halt.h"
#include "app/generate/plan.h"
#include "app/generate/values.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::generate {

// The most parent rows a relation shares children out over, and the most child rows planned
// for one table that belongs to another.
inline constexpr std::int64_t kMaxChildRows = 4'000'000'000;
// The most rows all tables of one recipe may add up to.
inline constexpr std::int64_t kMaxInt = std::numeric_limits<std::int64_t>::max();

// The plan of the recipe, or the first refusal; on a failure no plan is returned. Planning
// draws from the recipe's seed only for the children of each parent row and the order in which
// a count is met, so the same recipe and seed always give the same plan. stop is polled before
// each entity and while the children of parent rows are drawn.
fault::Result<Plan> Prepare(const recipe::Recipe& recipe, const Values& values, const Halt& stop);

// Every refusal Prepare could make, in the order planning meets them, the first being the one
// Prepare returns: planning goes on past a refused table (leaving out the tables that belong
// to it), and each field, count and relation of a table is judged, so that each problem is
// told once. Nothing is drawn but the children of each parent row.
std::vector<fault::Error> Refusals(const recipe::Recipe& recipe, const Values& values);

// The refusals of each field by its own declaration (its generator, listed values, type,
// bounds and maximum length), for a recipe too broken to plan: they need no other table.
std::vector<fault::Error> FieldRefusals(const recipe::Recipe& recipe, const Values& values);

// The refusal of a field at where that names a generator this build lacks: what it asks for,
// the generators this build has (names, in the order to show them) as what is allowed, and the
// nearest of them as the hint. validate words the problem with it too.
fault::Error UnknownGenerator(const std::string& where, std::string_view generator,
                              const std::vector<std::string>& names);

// The recipe's entities with parents before children, the order of the plan's tables; refused
// when an entity has more than one parent or the relations form a loop.
fault::Result<std::vector<const recipe::Entity*>> InDependencyOrder(const recipe::Recipe& recipe);

// What follows belongs to the row producer of this folder.

// A field that never gets a value: it has an expression, or it has no generator and no listed
// values and the value source produces nothing for its type alone.
bool LeftBlank(const recipe::Field& field, const Values& values);

// The fields of the primary key that take part in keeping keys distinct: the key's fields in
// key order, leaving out a name that names no field and a field that is leftBlank. Empty when
// none remains, and empty when a part is unique, since a unique part already makes every key
// distinct.
std::vector<const recipe::Field*> KeyParts(const recipe::Entity& entity, const Values& values);

}  // namespace rvane::generate
