#pragma once
// The consistency rules of an entity as generation applies them: the recipe's rules, extended
// by the agreements the planner adds where they are unambiguous, the order a row draws them in,
// and the notes on roles a field could follow from more than one field.
//
// Words used here. A field plays the role its generator has (RoleOf); a field without a
// generator plays none. A generator reads the roles among its RolesRead: its value depends on
// the value of the same row that plays each of them. A field follows the partners (With) of
// its rules.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/generate/plan.h"
#include "app/generate/values.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::generate {

// The effective consistency rules of an entity: its recipe rules in recipe order, each rule of
// kind "matches" extended by the partners its subject's generator needs and its partners do not
// cover, then a "matches" rule for each other field with a generator that needs partners.
// A partner is added for a role only when exactly one other field plays it.
std::vector<recipe::Rule> Rules(const recipe::Entity& entity, const Values& values);

// The fields the rules bind: the subjects of the rules. A bound field is drawn after the
// unbound ones, with an agreement.
std::set<std::string, std::less<>> BoundFields(const std::vector<recipe::Rule>& rules);

// What follows belongs to the planner and the row producer of this folder.

// Rules and the rules the planner added (each with only the partners it added), which the
// planner turns into Implied entries.
struct Kept {
  std::vector<recipe::Rule> Rules{};
  std::vector<recipe::Rule> Added{};
};
Kept Keep(const recipe::Entity& entity, const Values& values);

// A note for each role a field's generator reads that its own rules' partners (of any kind)
// do not cover and more than one other field plays: the field follows none of them.
std::vector<Note> Unsure(const recipe::Entity& entity, const Values& values);

// The rules in the order a row draws their subjects: a rule after every earlier rule with the
// same subject, and after every other rule whose subject is a partner the rule's subject reads.
// Rules that wait on each other in a circle are refused (CONFIG, with a hint).
fault::Result<std::vector<recipe::Rule>> InAgreementOrder(const recipe::Entity& entity,
                                                          const std::vector<recipe::Rule>& rules,
                                                          const Values& values);

// Whether column names a field of the entity that plays a role the generator reads.
bool ReadsValueOf(const recipe::Entity& entity, const Values& values, std::string_view generator,
                  std::string_view column);

}  // namespace rvane::generate
