/*
 * Works out which fields of an entity must agree within a row and in what order their rules are
 * drawn. Keep matches the roles a generator reads against the fields that play them, and extends
 * or adds "matches" rules where exactly one other field fits; Unsure runs the same search and
 * reports the roles where two or more fit. InAgreementOrder takes a rule list from its caller and
 * sorts it by the waits that waitsFor finds, or refuses it when some rules can never be placed. No
 * state is kept between calls.
 */
#include "app/generate/rules.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>

#include "fault/error.h"
#include "shared/prose.h"

namespace rvane::generate {

namespace {

using recipe::Rule;
using recipe::RuleKind;

// Role to the names of the fields that play it, in field order.
using Players = std::map<std::string, std::vector<std::string>, std::less<>>;

// The generator is tested before the source is asked, so the answer for such a field does not
// depend on what RoleOf returns for an empty name.
std::optional<std::string> roleOfField(const recipe::Field& field, const Values& values) {
  if (field.Generator.empty()) return std::nullopt;  // a field without a generator plays none
  return values.RoleOf(field.Generator);
}

// A role gets an entry only once a field plays it, so no list in the map is empty. Names stay in
// the order of entity.Fields, and Unsure relies on that for the field it puts in its example.
Players playersOf(const recipe::Entity& entity, const Values& values) {
  Players players;
  for (const recipe::Field& field : entity.Fields) {
    if (std::optional<std::string> role = roleOfField(field, values)) {
      players[*role].push_back(field.Name);
    }
  }
  return players;
}

// The roles played by the fields named; a name that names no field is passed over.
std::set<std::string, std::less<>> rolesOf(const recipe::Entity& entity, const Values& values,
                                           const std::vector<std::string>& names) {
  std::set<std::string, std::less<>> roles;
  for (const std::string& name : names) {
    const recipe::Field* field = entity.Field(name);
    if (field == nullptr) continue;
    if (std::optional<std::string> role = roleOfField(*field, values)) roles.insert(*role);
  }
  return roles;
}

// The players of a role other than the field that asks: a field never follows itself, so it
// is no candidate for a role its own generator both plays and reads.
std::vector<std::string> othersPlaying(const Players& players, std::string_view role,
                                       std::string_view subject) {
  std::vector<std::string> others;
  auto found = players.find(role);
  if (found == players.end()) return others;
  for (const std::string& name : found->second) {
    if (name != subject) others.push_back(name);
  }
  return others;
}

// The partners the subject's generator needs that the named partners do not cover: for each
// role it reads, in RolesRead order, the one field that plays it, when exactly one other does.
std::vector<std::string> missing(const recipe::Entity& entity, const Values& values,
                                 const Players& players, std::string_view subject,
                                 const std::vector<std::string>& named) {
  std::vector<std::string> partners;
  const recipe::Field* field = entity.Field(subject);
  if (field == nullptr || field->Generator.empty()) return partners;
  // Partners cover by role, not by name: with born and dob both playing birth_date, naming either
  // one covers the role and nothing is added for it.
  const std::set<std::string, std::less<>> covered = rolesOf(entity, values, named);
  for (const std::string& role : values.RolesRead(field->Generator)) {
    if (covered.contains(role)) continue;
    std::vector<std::string> others = othersPlaying(players, role, subject);
    // No other player leaves nothing to follow, and two or more leave a choice for the recipe, so
    // both are passed over. For a generator that reads birth_date and gender, with born and dob
    // playing the first and sex the second, the result is [sex].
    if (others.size() == 1) partners.push_back(std::move(others.front()));
  }
  return partners;
}

// The positions rule i waits for: every earlier rule with the same subject, then, when the
// subject's generator reads a partner's value, every other rule drawing that partner. A
// position may appear more than once; it only has to be placed.
std::vector<std::size_t> waitsFor(const recipe::Entity& entity, const std::vector<Rule>& rules,
                                  const Values& values, std::size_t i) {
  std::vector<std::size_t> waits;
  const Rule& rule = rules[i];
  // Looking only backwards keeps rules with one subject in their given order; if each also waited
  // for the later ones, none could be placed first.
  for (std::size_t j = 0; j < i; ++j) {
    if (rules[j].Field == rule.Field) waits.push_back(j);
  }
  const recipe::Field* subject = entity.Field(rule.Field);
  if (subject == nullptr || subject->Generator.empty()) return waits;
  for (const std::string& partner : rule.With) {
    // Being listed as a partner is not enough to cause a wait. Without this test, two fields that
    // name each other while only one reads the other would be refused as a circle.
    if (!ReadsValueOf(entity, values, subject->Generator, partner)) continue;
    for (std::size_t k = 0; k < rules.size(); ++k) {
      // Without k != i, a rule that lists its own subject as a partner and reads that role would
      // wait for itself and never be placed.
      if (k != i && rules[k].Field == partner) waits.push_back(k);
    }
  }
  return waits;
}

fault::Error inACircle(std::string_view entity, const std::vector<std::string>& subjects) {
  return fault::Error::New(fault::Kind::kConfig,
                           "entities." + std::string(entity) + ".consistency: the rules of " +
                               shared::Joined(subjects) +
                               " wait on each other in a circle, so no row can draw them in any order")
      .DoInstead("remove one of the rules that closes the circle");
}

}  // namespace

std::vector<Rule> Rules(const recipe::Entity& entity, const Values& values) {
  return Keep(entity, values).Rules;
}

std::set<std::string, std::less<>> BoundFields(const std::vector<Rule>& rules) {
  std::set<std::string, std::less<>> bound;
  for (const Rule& rule : rules) bound.insert(rule.Field);
  return bound;
}

Kept Keep(const recipe::Entity& entity, const Values& values) {
  const Players players = playersOf(entity, values);
  // Holds subjects of rules of whatever kind. The views point into entity.Consistency, which stays
  // unchanged here, so they remain valid for the lookups below.
  std::set<std::string_view> subjects;
  for (const Rule& rule : entity.Consistency) subjects.insert(rule.Field);

  Kept kept;
  for (const Rule& rule : entity.Consistency) {
    Rule effective = rule;  // the recipe's own rule is never changed
    if (rule.Kind == RuleKind::kMatches) {
      std::vector<std::string> more = missing(entity, values, players, rule.Field, rule.With);
      if (!more.empty()) {
        // The names are copied here because more is moved into Added next; with the two steps
        // swapped, the effective rule would be extended from an emptied list.
        effective.With.insert(effective.With.end(), more.begin(), more.end());
        kept.Added.push_back(Rule{.Field = rule.Field, .Kind = RuleKind::kMatches, .With = std::move(more)});
      }
    }
    kept.Rules.push_back(std::move(effective));
  }
  for (const recipe::Field& field : entity.Fields) {
    // A derived_from rule is left alone by the loop above, yet it still keeps its subject from
    // getting an implied rule here.
    if (field.Generator.empty() || subjects.contains(field.Name)) continue;
    std::vector<std::string> more = missing(entity, values, players, field.Name, {});
    if (more.empty()) continue;
    Rule added{.Field = field.Name, .Kind = RuleKind::kMatches, .With = std::move(more)};
    kept.Rules.push_back(added);
    kept.Added.push_back(std::move(added));
  }
  return kept;
}

std::vector<Note> Unsure(const recipe::Entity& entity, const Values& values) {
  const Players players = playersOf(entity, values);
  std::vector<Note> notes;
  for (const recipe::Field& field : entity.Fields) {
    if (field.Generator.empty()) continue;
    // Partners are pooled over all the field's own rules, so a role covered by one of them raises
    // no note. Keep instead looks at each rule by itself.
    std::vector<std::string> named;
    for (const Rule& rule : entity.Consistency) {
      if (rule.Field == field.Name) named.insert(named.end(), rule.With.begin(), rule.With.end());
    }
    const std::set<std::string, std::less<>> covered = rolesOf(entity, values, named);
    for (const std::string& role : values.RolesRead(field.Generator)) {
      if (covered.contains(role)) continue;
      const std::vector<std::string> others = othersPlaying(players, role, field.Name);
      if (others.size() < 2) continue;
      notes.push_back(Note{
          .Where = "entities." + entity.Name + ".fields." + field.Name,
          .What = field.Name + " could follow " + shared::Joined(others, " or ") +
                  ", so it follows neither. Write which one under consistency, for example " +
                  field.Name + " matches: [" + others.front() + "]",
      });
    }
  }
  return notes;
}

fault::Result<std::vector<Rule>> InAgreementOrder(const recipe::Entity& entity,
                                                  const std::vector<Rule>& rules,
                                                  const Values& values) {
  std::vector<std::vector<std::size_t>> waits;
  waits.reserve(rules.size());
  for (std::size_t i = 0; i < rules.size(); ++i) waits.push_back(waitsFor(entity, rules, values, i));

  std::vector<bool> placed(rules.size(), false);
  std::vector<Rule> ordered;
  ordered.reserve(rules.size());
  // Each pass places at least one rule or ends the call, so n rules need at most n passes. If 0
  // waits on 1 and 1 waits on 2, the passes place 2, then 1, then 0.
  while (ordered.size() < rules.size()) {
    bool progressed = false;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      if (placed[i]) continue;
      // all_of is true for an empty list, so rules with nothing to wait for go out in the first
      // pass.
      const bool ready = std::all_of(waits[i].begin(), waits[i].end(),
                                     [&placed](std::size_t j) { return static_cast<bool>(placed[j]); });
      if (!ready) continue;
      placed[i] = true;  // counts as placed for the rest of this pass
      ordered.push_back(rules[i]);
      progressed = true;
    }
    if (!progressed) {
      // A whole pass without progress means none of the remaining rules can become ready. Subjects
      // are listed once each, by the position of their first unplaced rule.
      std::vector<std::string> subjects;
      for (std::size_t i = 0; i < rules.size(); ++i) {
        if (placed[i]) continue;
        if (std::find(subjects.begin(), subjects.end(), rules[i].Field) == subjects.end()) {
          subjects.push_back(rules[i].Field);
        }
      }
      return inACircle(entity.Name, subjects);
    }
  }
  return ordered;
}

bool ReadsValueOf(const recipe::Entity& entity, const Values& values, std::string_view generator,
                  std::string_view column) {
  const recipe::Field* field = entity.Field(column);
  if (field == nullptr) return false;
  const std::optional<std::string> role = roleOfField(*field, values);
  if (!role) return false;
  // Roles are compared, not names: a column birth counts as read when its own generator plays
  // birth_date and the given generator reads birth_date.
  const std::vector<std::string> read = values.RolesRead(generator);
  return std::find(read.begin(), read.end(), *role) != read.end();
}

}  // namespace rvane::generate
