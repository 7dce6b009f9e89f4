/*
 * Pins the sentences an entry's checks give, their order, and the entity names it stands in. Two
 * builders make sound entries, one applied and one declined, and each case changes a fresh one
 * just enough to break the rules it is about. Lists are compared whole, so a problem too many
 * fails a case as surely as one missing. The comparison with a catalog and the memory of names are
 * not exercised here.
 */
#include "domain/manifest/defect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rvane::manifest {
namespace {

using enum catalog::Expectation;
using enum catalog::Confidence;

using ::testing::ElementsAreArray;

// An applied damage to one value: sound as it stands.
Defect applied() {
  Defect d;
  d.ID = "orders-3-UNI.confusable.homoglyph";
  d.Location = Location{.Entity = "orders", .Row = 3, .Field = "name"};
  d.Mutator = "UNI.confusable.homoglyph";
  d.Layer = "UNI";
  d.Applied = true;
  d.ValueBefore = "Anna";
  d.HasValueBefore = true;
  // The "n" is no hexadecimal digit, so it ends the escape before it. The bytes differ from the
  // value before, which keeps the rule on unchanged values quiet.
  d.ValueAfter = "\xd0\x90nna";
  d.HasValueAfter = true;
  d.Expectation = kRejection;
  d.Confidence = kHard;
  d.Rationale = "A letter from another script that looks the same.";
  return d;
}

// An ordered damage the mutator declined: sound as it stands.
Defect declined() {
  // Starting from the applied entry keeps the vocabulary and the place sound, so only the outcome
  // has to be turned round.
  Defect d = applied();
  d.Applied = false;
  d.ValueBefore.clear();
  // Both flags must go: either one left true would make this entry carry values without being
  // applied.
  d.HasValueBefore = false;
  d.ValueAfter.clear();
  d.HasValueAfter = false;
  // An entry not applied needs both the words and the code; leaving out either is a problem of its
  // own.
  d.FailureReason = "the value has no letter with a look-alike";
  d.FailureKind = FailureKind::kDeclinedByMutator;
  return d;
}

// The prefix is the identifier applied() sets, which declined() inherits. A case that changed the
// ID could not use this helper or the rules built with it below.
std::string of(std::string_view what) {
  return "orders-3-UNI.confusable.homoglyph: " + std::string(what);
}

// These sentences are expected by several cases, so they are written once.
const std::string kValueRule =
    of("a defect in a value needs an entity, a row and a field, or a path");
const std::string kContainerRule = of("a container defect names neither a row nor a path");
const std::string kSetPlaceRule = of("a set integrity defect names no place at all");
const std::string kSetSpanRule =
    of("a set integrity defect spans more than one record, and naming one of them is useless to "
       "whoever has to look");

// The cases follow the order of the checks: vocabulary, outcome, counts, then the place by the
// reach of the layer. Their changes are lambdas without captures, since they are held as plain
// function pointers.
TEST(DefectProblems, FollowVocabularyOutcomeAndLocation) {
  struct Case {
    const char* what;
    Defect (*base)();
    void (*change)(Defect&);
    std::vector<std::string> want;
    // Defaulted, so that only the cases about unread words have to give it.
    Unread unread{};  // the words the entry was read with and no vocabulary holds
  } cases[] = {
      {"applied value damage", applied, [](Defect&) {}, {}},
      {"declined damage", declined, [](Defect&) {}, {}},

      // Vocabulary, in its fixed order, every rule at once.
      {"whole vocabulary broken",
       applied,
       [](Defect& d) {
         // A blank and a tab stand for missing text here, so the case fails if the checks look
         // only for empty strings. The expectation and confidence in the entry stay valid; their
         // two problems come from the unread words alone.
         d.Mutator = " ";
         d.Layer = "L9";
         d.Rationale = "\t";
       },
       {of("no mutator identifier, so nothing says what was done"),
        of("layer \"L9\" is not one this build knows"),
        of("expectation \"refusal\" is not one of rejection, acceptance or warning"),
        of("confidence \"firm\" is neither hard nor soft"),
        of("no rationale, and the entry exists to be read by somebody who was not here")},
       {.Expectation = "refusal", .Confidence = "firm"}},
      {"layer in the wrong case, quoted with escapes",
       applied,
       [](Defect& d) { d.Layer = "l2\n"; },
       {of("layer \"l2\\n\" is not one this build knows")}},
      {"no expectation",
       applied,
       [](Defect&) {},
       {of("expectation \"\" is not one of rejection, acceptance or warning")},
       {.Expectation = ""}},
      {"confidence with a trailing blank",
       applied,
       [](Defect&) {},
       {of("confidence \"hard \" is neither hard nor soft")},
       {.Confidence = "hard "}},
      {"an unread word quoted with escapes",
       applied,
       [](Defect&) {},
       {of("expectation \"re\\\"ject\\n\" is not one of rejection, acceptance or warning")},
       {.Expectation = "re\"ject\n"}},

      // Outcome of an applied entry: at most one of the two.
      {"applied with a reason and a kind",
       applied,
       [](Defect& d) {
         // Both are set and one problem is wanted, the one about the reason.
         d.FailureReason = "x";
         d.FailureKind = FailureKind::kUnimplemented;
       },
       {of("applied and carrying a failure reason, so the entry says both things at once")}},
      {"applied with a kind",
       applied,
       [](Defect& d) { d.FailureKind = FailureKind::kUnimplemented; },
       {of("applied and carrying a failure kind, so the entry says both things at once")}},
      {"applied with a blank reason", applied, [](Defect& d) { d.FailureReason = "  "; }, {}},
      {"applied and leaving the value as it was",
       applied,
       [](Defect& d) { d.ValueAfter = d.ValueBefore; },
       {of("applied and leaving the value as it was before, so it describes a change nobody made")}},
      {"applied and emptying an empty value",
       applied,
       [](Defect& d) { d.ValueBefore = d.ValueAfter = ""; },
       {of("applied and leaving the value as it was before, so it describes a change nobody made")}},
      {"applied, the same text after and no value before", applied, [](Defect& d) {
         // The texts are equal, but without the flag there is no value before to compare with, so
         // nothing is wrong.
         d.ValueAfter = d.ValueBefore;
         d.HasValueBefore = false;
       }, {}},

      // Counts below their origin, on the entry's own place and on a related one.
      {"a negative row and byte offset",
       applied,
       [](Defect& d) {
         // One row gives two problems: -3 is below the first row, and it also leaves the value
         // without a cell, since a cell needs a row above 0.
         d.Location.Row = -3;
         d.Location.ByteOffset = -1;
         d.Location.HasByteOffset = true;
       },
       {of("names row -3, and rows are counted from 1"), of("names byte offset -1, and offsets are counted from 0"),
        kValueRule}},
      {"a negative offset that is not there", applied, [](Defect& d) { d.Location.ByteOffset = -1; }, {}},
      {"a related place of a negative row",
       applied,
       [](Defect& d) { d.Location.Related = {Location{.Entity = "orders", .Row = -7, .ByteOffset = -2, .HasByteOffset = true}}; },
       {of("a related place names row -7, and rows are counted from 1"),
        of("a related place names byte offset -2, and offsets are counted from 0")}},
      {"applied with an empty value after",
       applied,
       [](Defect& d) {
         // The flag of the value after stays true, so this is an empty value that is present, as
         // damage that empties a field leaves it.
         d.ValueAfter.clear();
         d.HasValueBefore = false;
       },
       {}},

      // Outcome of an entry not applied.
      {"not applied, every outcome rule broken",
       declined,
       [](Defect& d) {
         // The reason is only white space and the value after is an empty text with its flag set,
         // so both rules are tried at their edges. The three problems come in the order of the
         // checks.
         d.FailureReason = " \n";
         d.FailureKind.reset();
         d.HasValueAfter = true;
       },
       {of("not applied and no reason given, which is the silence this format exists to prevent"),
        of("not applied and no failure kind given, so nothing but the prose says what happened"),
        of("not applied and carrying values, so it describes a change nobody made")}},
      {"not applied with a kind this format lacks",
       declined,
       [](Defect& d) { d.FailureKind.reset(); },
       {of("\"refused\" is not a failure kind this format defines")},
       {.FailureKind = "refused"}},
      {"applied with a kind this format lacks",
       applied,
       [](Defect&) {},
       {of("applied and carrying a failure kind, so the entry says both things at once")},
       {.FailureKind = "refused"}},
      {"not applied with an empty value before that is present",
       declined,
       [](Defect& d) { d.HasValueBefore = true; },
       {of("not applied and carrying values, so it describes a change nobody made")}},
      {"not applied with a value text but no flag",
       declined,
       [](Defect& d) { d.ValueAfter = "left over"; },
       {}},

      // Location of a value.
      {"value without a field", applied, [](Defect& d) { d.Location.Field.clear(); }, {kValueRule}},
      {"value without an entity",
       applied,
       [](Defect& d) { d.Location.Entity.clear(); },
       {kValueRule}},
      {"value on row 0", applied, [](Defect& d) { d.Location.Row = 0; }, {kValueRule}},
      {"value on a negative row", applied, [](Defect& d) { d.Location.Row = -3; },
       {of("names row -3, and rows are counted from 1"), kValueRule}},
      {"value at a path only",
       applied,
       [](Defect& d) { d.Location = Location{.Path = "$.a[2]"}; },
       {}},
      {"value with only related places",
       applied,
       [](Defect& d) {
         // The related place is a complete cell, yet it does not make up for the entry's own place
         // being empty.
         d.Location = Location{.Related = {Location{.Entity = "orders", .Row = 1, .Field = "n"}}};
       },
       {kValueRule}},
      {"unknown layer judged as a value",
       applied,
       [](Defect& d) {
         // Two groups answer: the vocabulary refuses the layer, and the place is still held to the
         // rule for values.
         d.Layer = "L7";
         d.Location = Location{};
       },
       {of("layer \"L7\" is not one this build knows"), kValueRule}},
      {"declined entries are placed all the same",
       declined,
       [](Defect& d) { d.Location = Location{}; },
       {kValueRule}},

      // Bytes: anywhere.
      {"bytes with no place",
       applied,
       [](Defect& d) {
         // Damage to bytes may name no place at all, so the empty location passes.
         d.Layer = "L0";
         d.Location = Location{};
       },
       {}},

      // Container: a row or a path.
      {"container on a row",
       applied,
       [](Defect& d) {
         // A row is enough without its entity, unlike for a value.
         d.Layer = "L1";
         d.Location = Location{.Row = 2};
       },
       {}},
      {"container at a path",
       applied,
       [](Defect& d) {
         // A path is enough without a row.
         d.Layer = "L1";
         d.Location = Location{.Path = "$"};
       },
       {}},
      {"container at a field of row 0",
       applied,
       [](Defect& d) {
         // The row keeps its default of 0, and the entity and field do not stand in for it.
         d.Layer = "L1";
         d.Location = Location{.Entity = "orders", .Field = "name"};
       },
       {kContainerRule}},

      // Set integrity: a place and a partner.
      {"set with only a related place",
       applied,
       [](Defect& d) {
         // The related place counts twice: it keeps the location from being empty, and it is the
         // second record the rule asks for.
         d.Layer = "L5";
         d.Location = Location{.Related = {Location{.Entity = "orders", .Row = 4}}};
       },
       {}},
      {"set with no place at all",
       applied,
       [](Defect& d) {
         // The empty location has neither a place nor a partner, so both rules speak, the one
         // about the place first.
         d.Layer = "L5";
         d.Location = Location{};
       },
       {kSetPlaceRule, kSetSpanRule}},
      {"set naming one record", applied, [](Defect& d) { d.Layer = "L5"; }, {kSetSpanRule}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no change carries over to the next.
    Defect d = c.base();
    c.change(d);
    // The matcher compares number, order and text, and the case's name tells which one failed.
    EXPECT_THAT(d.Problems(c.unread), ElementsAreArray(c.want)) << c.what;
  }
}

// Breaks one rule in each group, to show that a problem in one group does not stop the next from
// being checked.
TEST(DefectProblems, AllThreeGroupsInOrder) {
  Defect d = declined();
  // A short identifier shows that the prefix is taken from the entry as it stands.
  d.ID = "x";
  d.Rationale.clear();
  // The kind is cleared because the unread word below takes its place; the quoted word is then
  // reported rather than a missing kind.
  d.FailureKind.reset();
  // Row 0 is not below its origin, so the count check stays quiet and only the rule for values
  // answers.
  d.Location.Row = 0;
  EXPECT_THAT(
      d.Problems({.FailureKind = "gone"}),
      ElementsAreArray({std::string("x: no rationale, and the entry exists to be read by "
                                    "somebody who was not here"),
                        std::string("x: \"gone\" is not a failure kind this format defines"),
                        std::string("x: a defect in a value needs an entity, a row and a "
                                    "field, or a path")}));
}

// An entity or a row above 0 is what puts a place in the list; a field or a path does not. The
// longest case gives "orders", "lines", the empty name and "orders" again: the place with only a
// path is skipped, and the repeat is kept.
TEST(DefectNameEntities, LooksOneLevelDown) {
  struct Case {
    const char* what;
    Location at;
    std::vector<std::string> want;
  } cases[] = {
      {"nowhere", Location{}, {}},
      {"a field of no entity on row 0", Location{.Field = "name", .Path = "$.a"}, {}},
      {"an entity without a row", Location{.Entity = "orders"}, {"orders"}},
      {"a row without an entity", Location{.Row = 3, .Field = "name"}, {""}},
      {"own and related places",
       Location{.Entity = "orders",
                .Row = 1,
                .Related = {Location{.Entity = "lines", .Row = 2}, Location{.Path = "$"},
                            Location{.Row = 4}, Location{.Entity = "orders", .Row = 9}}},
       {"orders", "lines", "", "orders"}},
      {"related of related are not looked at",
       Location{
           .Related = {Location{.Field = "f", .Related = {Location{.Entity = "deep", .Row = 1}}}}},
       {}},
  };
  for (const Case& c : cases) {
    // Only the location matters to the names, so the rest of the entry can stay as the builder
    // made it.
    Defect d = applied();
    d.Location = c.at;
    EXPECT_THAT(d.NameEntities(), ElementsAreArray(c.want)) << c.what;
  }
}

}  // namespace
}  // namespace rvane::manifest
