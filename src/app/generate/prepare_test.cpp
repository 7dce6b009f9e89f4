/*
 * Builds small recipes in memory, hands them to Prepare with a fake value source and a stop check,
 * and compares the resulting plan, or the exact kind, text and hint of the refusal, with what is
 * expected. F, Unique, Root, Child and R assemble the recipe; order and shares turn a plan back
 * into plain lists. stepwise recomputes the children of each parent independently, so the planner
 * is compared with a second method and not with stored numbers. The tests share only the read-only
 * source(), and those that need other generators build their own, so they can run in any order.
 */
#include "app/generate/prepare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/generate/fake_run.h"
#include "app/generate/fake_values.h"
#include "domain/seed/draws.h"
#include "fault/error.h"

namespace rvane::generate {
namespace {

using recipe::Rule;
using recipe::RuleKind;

// The generators every recipe here draws from: three and four count small domains, loose
// counts none, and the birth date, gender and pesel trio carries the agreements.
const FakeValues& source() {
  // Built once, on the first call, and const afterwards, so one test cannot change the generators
  // another one sees. The lambda is needed because the calls that register generators change the
  // object.
  static const FakeValues kValues = [] {
    FakeValues v;
    v.Generator("loose", "")
        .Generator("birth_date", "birth_date")
        .Generator("gender", "gender")
        .Generator("pesel", "", {"birth_date", "gender"})
        .Generator("a_gen", "ra", {"rb"})
        .Generator("b_gen", "rb", {"ra"})
        .Picks("three", "three", {"a", "b", "c"})
        .Picks("four", "four", {"w", "x", "y", "z"})
        .Counts("empty",
                [](const ValueSpec&) {
                  // A domain counted as 0 values, with no function to list them. The matching
                  // Produces call below supplies the error, and the tests expect that error's
                  // text, not one about the count.
                  return Domain{"empty", 0, {}};
                })
        .Produces("empty",
                  [](const ValueSpec&) -> fault::Result<std::string> {
                    // A recipe with a field on this generator must be refused with exactly this
                    // text and kind, so changing either here breaks the case in
                    // RefusesFieldsAndRules.
                    return fault::Error::New(fault::Kind::kData, "empty draws from nothing");
                  })
        .Counts("huge",
                [](const ValueSpec&) {
                  // 2^40 values fit easily in 64 bits, but two such fields in one key make 2^80
                  // combinations, which do not. The last key case in DistinctValuesAndKeys depends
                  // on that.
                  return Domain{"huge", std::int64_t{1} << 40,
                                [](std::int64_t at) { return std::to_string(at); }};
                })
        .CannotServe("gender", "this build has no genders for xx-XX")
        .Refuses("bad", "bad does not fit")
        .ProducesNothingFor("blob");
    return v;
  }();
  return kValues;
}

// The default generator has no counted domain, so a field made with the name alone is never
// refused for having too few values. Tests that want that refusal name a counted generator such as
// three.
recipe::Field F(std::string name, std::string generator = "loose") {
  return recipe::Field{.Name = std::move(name), .Generator = std::move(generator)};
}
// Works on its own copy, so a field passed in by name stays as it was and can be used again
// without being unique.
recipe::Field Unique(recipe::Field field) {
  field.Unique = true;
  return field;
}
// An entity that belongs to nothing. A count of nullopt and a count of 0 both leave Count at 0,
// and only HasCount tells them apart: for a root both give no rows, but for a child nullopt means
// that the drawn shares decide.
recipe::Entity Root(std::string name, std::optional<std::int64_t> count,
                    std::vector<recipe::Field> fields = {F("id")}) {
  return recipe::Entity{.Name = std::move(name),
                        .Count = count.value_or(0),
                        .HasCount = count.has_value(),
                        .Fields = std::move(fields)};
}
// Root with exactly one parent added. min and max bound the children of each single parent row,
// while count, when given, is the total over all the parent rows.
recipe::Entity Child(std::string name, std::string parent, std::int64_t min, std::int64_t max,
                     std::optional<std::int64_t> count, std::vector<recipe::Field> fields = {F("id")}) {
  recipe::Entity entity = Root(std::move(name), count, std::move(fields));
  entity.Parents.push_back(recipe::Parent{std::move(parent), min, max});
  return entity;
}
// The default seed, the locale and the tag are repeated as literals in
// CarriesSeedLocaleTagAndTotal, and the default seed is also passed to stepwise in
// RefusesAUniqueColumnOfDrawnChildren, so they have to change together.
recipe::Recipe R(std::vector<recipe::Entity> entities, std::string seed = "plan seed") {
  recipe::Recipe r;
  r.Seed = std::move(seed);
  r.Locale = "en-US";
  r.Tag = "nightly";
  r.Entities = std::move(entities);
  return r;
}

// Table names as the plan lists them, which is the build order and may differ from the order of
// the recipe.
std::vector<std::string> order(const Plan& plan) {
  std::vector<std::string> names;
  for (const dataset::Table& t : plan.Entities) names.push_back(t.Entity);
  return names;
}

// The children of each parent row, read back from a planned table.
std::vector<std::int64_t> shares(const dataset::Table& table) {
  std::vector<std::int64_t> out;
  std::int64_t before = 0;
  // Ownership keeps running totals, so a share is the difference between neighbouring ends: ends
  // of 2, 4, 6 give shares of 2, 2, 2. An end equal to the one before it is a parent without
  // children.
  for (const std::int64_t end : table.Ownership.Ends()) {
    out.push_back(end - before);
    before = end;
  }
  return out;
}

// The shares as the relation's rule states them, lap by lap: drawn, then, for a count, moved
// one at a time over the parent rows in the drawn order until they add up.
std::vector<std::int64_t> stepwise(const std::string& seedText, const std::string& entity,
                                   std::int64_t parents, std::int64_t min, std::int64_t max,
                                   std::optional<std::int64_t> count) {
  // Has to be the seed text of the recipe under test, since every draw below depends on it.
  const seed::Draws s(seedText);
  // One draw for each parent row, keyed by the entity, the row and a stream name, so it does not
  // depend on how many draws came before. The span is max - min + 1 so that max itself can come
  // up: 1 to 3 draws from three values and adds 1.
  std::vector<std::int64_t> out;
  for (std::int64_t i = 0; i < parents; ++i)
    out.push_back(min + s.IntN({entity, i, "", ":children"}, max - min + 1));
  // Without a count there is no total to reach, so the drawn shares stand as they are.
  if (!count) return out;
  // Each pair is a drawn sort key and the parent row it belongs to. The stream name differs from
  // the one used for the shares, so the visiting order is drawn separately from their sizes.
  std::vector<std::pair<std::int64_t, std::int64_t>> keyed;
  for (std::int64_t i = 0; i < parents; ++i)
    keyed.push_back({s.IntN({entity, i, "", ":share-order"}, 1LL << 31), i});
  // Only the drawn key is compared, and the sort is stable, so two parents that draw the same key
  // stay in row order. An unstable sort could let the result vary between standard libraries.
  std::stable_sort(keyed.begin(), keyed.end(), [](auto a, auto b) { return a.first < b.first; });
  std::int64_t total = 0;
  for (const std::int64_t v : out) total += v;
  // Each step visits the next parent in the drawn order and skips a share already at its limit.
  // With shares 0, 5, 2, a max of 5, a count of 10 and the order 0, 1, 2, the total goes 7, 8, 8,
  // 9, 10 and the shares end as 2, 5, 3. The loop ends only if count lies between min * parents
  // and max * parents, so callers must pass a count in that range.
  for (std::int64_t n = 0; total != *count; ++n) {
    std::int64_t& share = out[static_cast<std::size_t>(keyed[static_cast<std::size_t>(n % parents)].second)];
    if (total < *count && share < max) {
      ++share;
      ++total;
    } else if (total > *count && share > min) {
      --share;
      --total;
    }
  }
  return out;
}

// Covers which tables are planned, in what order and with how many rows, then checks for every
// table that its columns, parent and ownership agree with the recipe.
TEST(Prepare, BuildOrderRowsAndChildren) {
  struct Case {
    const char* name;
    recipe::Recipe recipe;
    std::vector<std::string> order;
    std::vector<std::int64_t> rows;  // in build order
  };
  // Rows multiply down the relations: 4 customers at 2 orders each give 8 orders, and 1 line each
  // gives 8 lines. Where a count is given it has to lie in the span, so 4 parents at 1 to 3 accept
  // 4 to 12, and the cases take both ends. With a parent of 0 rows the count of 50 is ignored, not
  // refused.
  const Case cases[] = {
      {"parents first, in passes over the recipe order",
       R({Child("order_line", "order", 1, 1, std::nullopt), Root("customer", 4),
          Child("order", "customer", 2, 2, std::nullopt)}),
       {"customer", "order", "order_line"},
       {4, 8, 8}},
      {"an entity without a count has no rows", R({Root("t", std::nullopt)}), {"t"}, {0}},
      {"a child of an empty parent has none, whatever its count",
       R({Root("p", 0), Child("c", "p", 1, 3, 50)}),
       {"p", "c"},
       {0, 0}},
      {"a relation of 0 to 0 gives no children",
       R({Root("p", 5), Child("c", "p", 0, 0, std::nullopt)}),
       {"p", "c"},
       {5, 0}},
      {"a count inside the span is met exactly",
       R({Root("p", 5), Child("c", "p", 0, 5, 17)}),
       {"p", "c"},
       {5, 17}},
      {"a count at the top of the span fills every parent",
       R({Root("p", 4), Child("c", "p", 1, 3, 12)}),
       {"p", "c"},
       {4, 12}},
      {"a count at the bottom of the span", R({Root("p", 4), Child("c", "p", 1, 3, 4)}), {"p", "c"}, {4, 4}},
      {"a table of more rows than memory could hold is planned as a number",
       R({Root("big", 1'000'000'000'000)}),
       {"big"},
       {1'000'000'000'000}},
  };
  for (const Case& c : cases) {
    fault::Result<Plan> plan = Prepare(c.recipe, source(), NeverStops());
    ASSERT_TRUE(plan.ok()) << c.name << ": " << plan.error().Text();
    EXPECT_EQ(order(*plan), c.order) << c.name;
    std::vector<std::int64_t> rows;
    for (const dataset::Table& t : plan->Entities) rows.push_back(t.Rows);
    EXPECT_EQ(rows, c.rows) << c.name;
    for (const dataset::Table& t : plan->Entities) {
      // Looked up by name because the plan's position may differ from the recipe's: order_line is
      // first in the first recipe and last in its plan.
      const recipe::Entity& e = *c.recipe.Entity(t.Entity);
      EXPECT_EQ(t.Columns, e.FieldNames()) << c.name;
      // A root has no owner to record, so its ownership has to equal a default one. This also
      // holds for the table of 1'000'000'000'000 rows, which is planned without an entry for each
      // row.
      if (e.Parents.empty()) {
        EXPECT_EQ(t.Parent, "") << c.name;
        EXPECT_EQ(t.Ownership, dataset::Ownership()) << c.name;
        continue;
      }
      EXPECT_EQ(t.Parent, e.Parents.front().Entity) << c.name;
      // The last running total and the planned row count are two records of the same number and
      // must not drift apart.
      EXPECT_EQ(t.Ownership.Rows(), t.Rows) << c.name;
      // Moving shares to meet a count must not push any of them out of the relation's range, so
      // the limits are checked after that step for every parent row.
      for (const std::int64_t s : shares(t)) {
        EXPECT_GE(s, e.Parents.front().Min) << c.name;
        EXPECT_LE(s, e.Parents.front().Max) << c.name;
      }
    }
  }
}

// Three parents with exactly 2 children each leave nothing to chance: 3 + 6 is 9 rows in total,
// and the child ends are the running totals 2, 4, 6.
TEST(Prepare, CarriesSeedLocaleTagAndTotal) {
  const recipe::Recipe r = R({Root("p", 3), Child("c", "p", 2, 2, std::nullopt)});
  fault::Result<Plan> plan = Prepare(r, source(), NeverStops());
  ASSERT_TRUE(plan.ok());
  EXPECT_EQ(plan->Seed, "plan seed");
  EXPECT_EQ(plan->Locale, "en-US");
  EXPECT_EQ(plan->Tag, "nightly");
  EXPECT_EQ(plan->TotalRows(), 9);
  EXPECT_EQ(plan->Entities[1].Ownership.Ends(), (std::vector<std::int64_t>{2, 4, 6}));
}

// The shares, with or without a count, are exactly what drawing them and moving them one lap
// at a time gives: the planner works out whole laps at once, so this compares it with the laps.
TEST(Prepare, SharesMatchTheLapByLapRepair) {
  // Guards against loops that compare nothing. For each number of parents the five ranges give 15
  // * parents + 10 recipes, which over 1 to 9 parents comes to 765, well above the 500 asked for
  // at the end.
  int compared = 0;
  for (std::int64_t parents = 1; parents <= 9; ++parents) {
    for (const auto& [min, max] :
         std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 5}, {1, 3}, {0, 1}, {2, 9}, {3, 3}}) {
      std::vector<std::optional<std::int64_t>> counts = {std::nullopt};
      // Tries every total the relation can reach and no other, since Prepare refuses the rest and
      // stepwise would not finish on them. Two parents at 1 to 3 give the counts 2 to 6.
      for (std::int64_t count = min * parents; count <= max * parents; ++count) counts.push_back(count);
      for (const std::optional<std::int64_t>& count : counts) {
        // The seed changes with the number of parents for more variety in the draws, and the same
        // text goes to both the recipe and stepwise.
        const std::string seedText = "laps " + std::to_string(parents);
        const recipe::Recipe r = R({Root("p", parents), Child("c", "p", min, max, count)}, seedText);
        fault::Result<Plan> plan = Prepare(r, source(), NeverStops());
        ASSERT_TRUE(plan.ok()) << plan.error().Text();
        const std::vector<std::int64_t> want = stepwise(seedText, "c", parents, min, max, count);
        // The child is at index 1 because its parent is planned first. A count shown as -1 in the
        // failure message means the recipe had none.
        ASSERT_EQ(shares(plan->Entities[1]), want)
            << parents << " parents at " << min << "-" << max << ", count " << count.value_or(-1);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 500);
}

// Planning depends on the recipe and its seed alone, so two runs must agree in every table, and a
// new seed must show in the plan.
TEST(Prepare, SameRecipeSamePlan) {
  const recipe::Recipe r = R({Root("p", 40), Child("c", "p", 0, 5, 77)});
  fault::Result<Plan> a = Prepare(r, source(), NeverStops());
  fault::Result<Plan> b = Prepare(r, source(), NeverStops());
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->Entities, b->Entities);
  // Keeps the same entities and changes only the seed. The parent table has no shares, and both
  // plans have 77 child rows, so the seed can only show in how those rows are divided, which is
  // what is compared below.
  fault::Result<Plan> other = Prepare(R(r.Entities, "another seed"), source(), NeverStops());
  ASSERT_TRUE(other.ok());
  EXPECT_NE(a->Entities[1].Ownership, other->Entities[1].Ownership);
}

// A recipe that must be refused. The text is the whole message and is compared exactly. The hint
// is what InsteadOf gives, with an empty string where the refusal offers none.
struct Refusal {
  const char* name;
  recipe::Recipe recipe;
  fault::Kind kind;
  std::string text;
  std::string hint;
};

// Returns void because the fatal ASSERT needs it. That ASSERT leaves only this function, so a
// recipe that is planned by mistake skips the remaining cases, while the calling test goes on.
void expectRefusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    // The poll limit keeps a mistake short: if a huge recipe were planned instead of refused,
    // drawing would end with "stopped" and fail the comparison of kind and text, not run through
    // billions of parents.
    StopsAfter stop(1'000'000, fault::Error::New(fault::Kind::kInterrupted, "stopped"));
    fault::Result<Plan> plan = Prepare(c.recipe, source(), stop);
    ASSERT_FALSE(plan.ok()) << c.name;
    EXPECT_EQ(fault::KindOf(plan.error()), c.kind) << c.name;
    EXPECT_EQ(plan.error().Text(), c.text) << c.name;
    EXPECT_EQ(fault::InsteadOf(plan.error()), c.hint) << c.name;
  }
}

// A rule that the field agrees with each field named in with. The same helper builds the rules
// given to a recipe and the implied rule expected back.
Rule Matches(std::string field, std::vector<std::string> with) {
  return Rule{.Field = std::move(field), .Kind = RuleKind::kMatches, .With = std::move(with)};
}

TEST(Prepare, RefusesOrderAndRelations) {
  // Child sets a single parent, so the second is pushed on afterwards. Its recipe also holds a
  // loop between x and y, and the expected text shows which of the two problems is reported.
  recipe::Entity twoParents = Child("c", "a", 1, 1, std::nullopt);
  twoParents.Parents.push_back(recipe::Parent{"b", 1, 1});
  recipe::Entity namedLikeParent = Child("order", "customer", 1, 1, std::nullopt, {F("id"), F("customer")});
  const std::string loop =
      "the relations form a loop, so no entity can be produced before the one it belongs to";
  // The limits are met from just outside. kMaxChildRows is 4000000000, so one parent more is
  // refused even at 0 children each, and 2000000001 parents at up to 2 could need 4000000002 rows.
  // A table of kMaxInt rows uses up the whole total, so the single row of b is already too much
  // and c is not named.
  expectRefusals({
      {"a second parent, before the loop is looked at",
       R({Child("x", "y", 1, 1, 1), Child("y", "x", 1, 1, 1), Root("a", 1), Root("b", 1), twoParents}),
       fault::Kind::kConfig,
       "entities.c.belongs_to: c belongs to a and b, and this build produces one relation per entity",
       "keep one parent under belongs_to. A field for the other one's key may be declared as a plain field, and its "
       "values will not join that entity's rows"},
      {"two entities that belong to each other", R({Child("x", "y", 1, 1, 1), Child("y", "x", 1, 1, 1)}),
       fault::Kind::kConfig, loop, ""},
      {"a parent the recipe does not have", R({Child("x", "ghost", 1, 1, 1)}), fault::Kind::kConfig, loop, ""},
      {"a field named like the parent", R({Root("customer", 2), namedLikeParent}), fault::Kind::kConfig,
       "entities.order has a field called customer and also belongs to an entity of that name, so the "
       "relation "
       "and the field would need the same column",
       "rename the field"},
      {"a count outside the span", R({Root("customer", 5), Child("order", "customer", 1, 3, 2)}),
       fault::Kind::kData,
       "order asks for 2 rows and belongs to customer, which has 5 rows at 1 to 3 each, so the count has to "
       "be "
       "between 5 and 15",
       "change the count, or the range of the relation"},
      {"a count above 0 over a relation of 0 to 0", R({Root("p", 5), Child("c", "p", 0, 0, 1)}),
       fault::Kind::kData,
       "c asks for 1 rows and belongs to p, which has 5 rows at 0 to 0 each, so the count has to be between "
       "0 and 0",
       "change the count, or the range of the relation"},
      {"one parent row more than MaxChildRows",
       R({Root("p", kMaxChildRows + 1), Child("c", "p", 0, 0, std::nullopt)}), fault::Kind::kData,
       "c belongs to p, which has 4000000001 rows, and this build shares children out between at most "
       "4000000000 "
       "parents. Lower the number of rows in p",
       ""},
      {"more child rows than MaxChildRows",
       R({Root("p", kMaxChildRows / 2 + 1), Child("c", "p", 0, 2, std::nullopt)}), fault::Kind::kData,
       "c belongs to p at up to 2 children each, and p has 2000000001 rows, so this asks for more than the "
       "4000000000 rows this build plans for a table that belongs to another. Lower the range or the number "
       "of "
       "parents",
       ""},
      {"a range that runs backwards", R({Root("p", 2), Child("c", "p", 3, 1, std::nullopt)}),
       fault::Kind::kConfig, "entities.c.belongs_to.p: the range 3-1 has no number of children in it",
       "write the smaller number first, both 0 or more"},
      {"rows past what a total can count", R({Root("a", kMaxInt), Root("b", 1), Root("c", 1)}),
       fault::Kind::kConfig,
       "the rows of every table in this recipe add up to more than the 9223372036854775807 this build can "
       "count, "
       "and b is the table that goes past it. A count is not refused on its own here, so this is about the "
       "total. "
       "Lower the counts, or split the recipe into runs that each ask for fewer rows",
       ""},
  });
  // A single table of the largest count is within the total.
  EXPECT_TRUE(Prepare(R({Root("a", kMaxInt), Root("b", 0)}), source(), NeverStops()).ok());
}

// A relation, a count or a unique column out of reach is refused from the numbers alone: not a
// share is drawn (the stop check is polled once per entity and nothing more), so nothing the
// size of the parent table is made.
TEST(Prepare, RefusesWhatCannotBeMetBeforeDrawingAShare) {
  // Large enough that drawing a share for each parent would be far slower than a check on the
  // numbers, and above the poll limit used below.
  constexpr std::int64_t kBillion = 1'000'000'000;
  struct Case {
    const char* name;
    recipe::Recipe recipe;
    std::string text;
  };
  const Case cases[] = {
      {"a count out of reach of a billion parents", R({Root("p", kBillion), Child("c", "p", 1, 3, 5)}),
       "c asks for 5 rows and belongs to p, which has 1000000000 rows at 1 to 3 each, so the count has to be "
       "between 1000000000 and 3000000000"},
      {"a unique column of a billion rows over 1000 values",
       R({Root("p", kBillion), Child("c", "p", 1, 1, kBillion, {Unique(F("code", "thousand"))})}),
       "entities.c.fields.code is unique and can take 1000 different values, and the table has 1000000000 "
       "rows"},
      {"the same at the top of a table", R({Root("t", kBillion, {Unique(F("code", "thousand"))})}),
       "entities.t.fields.code is unique and can take 1000 different values, and the table has 1000000000 "
       "rows"},
      {"a key too small for the count",
       R({Root("p", kBillion),
          [kBillion] {
            // The primary key has no parameter in Child, so the entity is finished in a lambda
            // inside the table of cases. The key is one field of 1000 values, far short of a
            // billion rows.
            recipe::Entity c = Child("c", "p", 1, 1, kBillion, {F("a", "thousand")});
            c.PrimaryKey = {"a"};
            return c;
          }()}),
       "entities.c.primary_key: the fields of the key can make 1000 different keys, and the table has "
       "1000000000 "
       "rows"},
  };
  // Separate from source(), which has no generator called thousand. Its Counts call is enough to
  // make the name known, as the expected texts are about the 1000 values and not about a missing
  // generator.
  FakeValues thousand;
  thousand.Generator("loose", "");
  thousand.Counts("thousand", [](const ValueSpec&) {
    return Domain{"thousand", 1000, [](std::int64_t at) { return std::to_string(at); }};
  });
  for (const Case& c : cases) {
    // The limit is a thousandth of the number of parents, so any attempt to draw all the shares
    // would end as kInterrupted and miss the kData expected here.
    StopsAfter stop(1'000'000, fault::Error::New(fault::Kind::kInterrupted, "stopped"));
    fault::Result<Plan> plan = Prepare(c.recipe, thousand, stop);
    ASSERT_FALSE(plan.ok()) << c.name;
    EXPECT_EQ(fault::KindOf(plan.error()), fault::Kind::kData) << c.name;
    EXPECT_EQ(plan.error().Text(), c.text) << c.name;
    // Two polls for p and c, or one for t alone. A poll made while drawing shares would raise the
    // number, so equality proves that the refusal came first.
    EXPECT_EQ(stop.Polls, static_cast<std::int64_t>(c.recipe.Entities.size())) << c.name;
  }
}

// Without a count, the drawn shares decide the rows; when those could be refused the shares are
// counted first, and the refusal names the rows they add up to.
TEST(Prepare, RefusesAUniqueColumnOfDrawnChildren) {
  const recipe::Recipe r =
      R({Root("p", 4), Child("c", "p", 0, 5, std::nullopt, {Unique(F("code", "three"))})});
  // The expected row count is worked out from the same seed, entity name and range as the recipe,
  // so no drawn number is written into the test. The ASSERT makes sure that this seed gives more
  // than 3 rows, without which there would be nothing to refuse.
  std::int64_t rows = 0;
  for (const std::int64_t s : stepwise("plan seed", "c", 4, 0, 5, std::nullopt)) rows += s;
  ASSERT_GT(rows, 3);
  fault::Result<Plan> plan = Prepare(r, source(), NeverStops());
  ASSERT_FALSE(plan.ok());
  EXPECT_EQ(plan.error().Text(),
            "entities.c.fields.code is unique and can take 3 different values, and the table has " +
                std::to_string(rows) + " rows");
  // Children few enough to fit are planned as drawn.
  const recipe::Recipe fits =
      R({Root("p", 3), Child("c", "p", 0, 1, std::nullopt, {Unique(F("code", "three"))})});
  // Three parents with at most one child each make 3 rows or fewer, so the 3 values are enough
  // whatever is drawn.
  EXPECT_TRUE(Prepare(fits, source(), NeverStops()).ok());
}

// Refusals that concern one field or the rules between fields. Several need a source that behaves
// in its own way, so they are planned separately after the shared table.
TEST(Prepare, RefusesFieldsAndRules) {
  recipe::Field listed = F("f", "ghost");  // listed values win: the generator is not looked up
  // The first entry fits, and the refused value comes twice, so the expected values[1] pins the
  // report to the first bad entry, counted from 0.
  listed.Values = std::vector<std::string>{"ok", "bad", "bad"};
  recipe::Field typed{.Name = "n", .Type = recipe::ReadType("integer"), .MaxLength = 3, .HasMaxLength = true};
  // a_gen reads the role that b_gen plays and the other way round, so both rules can be honoured
  // by the generators and only the order of drawing is impossible.
  recipe::Entity circle = Root("t", 1, {F("a", "a_gen"), F("b", "b_gen")});
  circle.Consistency = {Matches("a", {"b"}), Matches("b", {"a"})};
  // Refuses the type itself, for a field that has no generator, and carries its own hint. The
  // checks on typedPlan see whether that hint survives once the field's path is put in front.
  FakeValues unfit;
  unfit.DoesNotFit(
      "integer",
      fault::Error::New(fault::Kind::kConfig, "3 digits cannot hold 1000").DoInstead("raise max_length"));
  // Has no generators at all, so the refusal of an unknown name has none to offer and its allowed
  // list is empty.
  FakeValues nameless;
  // The name with a quote in it shows that names are escaped in messages. No known name is close
  // to it, so the hint is the general one, while the misspelt pesl further down gets a suggestion.
  expectRefusals({
      {"a listed value refused", R({Root("t", 1, {listed})}), fault::Kind::kConfig,
       "entities.t.fields.f.values[1]: bad does not fit",
       "change the entry, or the type or max_length it has to fit"},
      {"a generator not registered", R({Root("t", 1, {F("f", "nope\"x")})}), fault::Kind::kConfig,
       "entities.t.fields.f: this build has no generator called \"nope\\\"x\"",
       "pick one of the names above, or drop the generator and give the field a type"},
      {"a locale not served", R({Root("t", 1, {F("g", "gender")})}), fault::Kind::kConfig,
       "entities.t.fields.g: this build has no genders for xx-XX", ""},
      {"rules in a circle", R({circle}), fault::Kind::kConfig,
       "entities.t.consistency: the rules of a, b wait on each other in a circle, so no row can draw them in "
       "any "
       "order",
       "remove one of the rules that closes the circle"},
      {"a known empty domain speaks for itself", R({Root("t", 1, {F("e", "empty")})}), fault::Kind::kData,
       "empty draws from nothing", ""},
      {"a unique field of 3 values in 4 rows", R({Root("t", 4, {Unique(F("u", "three"))})}),
       fault::Kind::kData,
       "entities.t.fields.u is unique and can take 3 different values, and the table has 4 rows",
       "lower the count, drop unique, or widen what the field draws from"},
  });
  fault::Result<Plan> typedPlan = Prepare(R({Root("t", 1, {typed})}), unfit, NeverStops());
  ASSERT_FALSE(typedPlan.ok());
  EXPECT_EQ(fault::KindOf(typedPlan.error()), fault::Kind::kConfig);
  // Message gives only the outer part, the path of the field, while Text joins it to the cause
  // with a colon. InsteadOf still finds the hint, which was set on the cause.
  EXPECT_EQ(typedPlan.error().Message(), "entities.t.fields.n");
  EXPECT_EQ(typedPlan.error().Text(), "entities.t.fields.n: 3 digits cannot hold 1000");
  EXPECT_EQ(fault::InsteadOf(typedPlan.error()), "raise max_length");
  // A limit the generator's values never fit is refused at the field before a row is drawn; the
  // same generator without a limit is not asked.
  FakeValues wide;
  wide.Generator("pesel", "").TooLongFor(
      "pesel", fault::Error::New(fault::Kind::kConfig, "every value of pesel is 11 characters long, and f accepts 5")
                   .DoInstead("raise max_length to 11 or more, or leave it out"));
  recipe::Field limited = F("f", "pesel");
  limited.MaxLength = 5;
  limited.HasMaxLength = true;
  fault::Result<Plan> narrow = Prepare(R({Root("t", 1, {limited})}), wide, NeverStops());
  ASSERT_FALSE(narrow.ok());
  EXPECT_EQ(fault::KindOf(narrow.error()), fault::Kind::kConfig);
  EXPECT_EQ(narrow.error().Message(), "entities.t.fields.f");
  EXPECT_EQ(narrow.error().Text(), "entities.t.fields.f: every value of pesel is 11 characters long, and f accepts 5");
  EXPECT_EQ(fault::InsteadOf(narrow.error()), "raise max_length to 11 or more, or leave it out");
  // Shows that the limit was judged without producing a value. It has to come before the next
  // Prepare on the same source, which may draw.
  EXPECT_TRUE(wide.Draws().empty());
  EXPECT_TRUE(Prepare(R({Root("t", 1, {F("f", "pesel")})}), wide, NeverStops()).ok());
  fault::Result<Plan> none = Prepare(R({Root("t", 1, {F("f", "nope")})}), nameless, NeverStops());
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().Text(), "entities.t.fields.f: this build has no generator called \"nope\"");
  EXPECT_EQ(none.error().Allowed(), "");
  // The names this build has are what it allows, and the nearest is the hint.
  fault::Result<Plan> near = Prepare(R({Root("t", 1, {F("f", "pesl")})}), source(), NeverStops());
  ASSERT_FALSE(near.ok());
  // The list is sorted by name, not kept in the order of registration, and includes names
  // registered through Picks and Counts as well as Generator.
  EXPECT_EQ(near.error().Allowed(), "a_gen, b_gen, birth_date, empty, four, gender, huge, loose, pesel, three");
  EXPECT_EQ(fault::InsteadOf(near.error()), "pesel in place of pesl");
}

// Every refusal of a recipe at once, in the order planning meets them, the first being the one
// Prepare stops at: each field of a table, each table, and a child judged against the rows of
// a parent refused only for its fields; a child of a parent whose rows are unknown is not told.
TEST(Refusals, EveryProblemOnceTheFirstBeingPreparesOwn) {
  // In the second case u is refused for its fields, but its 4 rows are known, so v is still judged
  // against 4 to 8. In the third the 5 rows v asks for are impossible under 2 parents at 1 each,
  // yet they are still held against the 3 values of x. In the fourth v has no valid row count, so
  // w is passed over although 1 row could not meet 9 each.
  struct Case {
    std::string name;
    recipe::Recipe recipe;
    std::vector<std::string> texts;
  } cases[] = {
      {"every field of a table",
       R({Root("t", 1, {F("a", "nope"), F("b", "loose"), F("c", "gender")})}),
       {"entities.t.fields.a: this build has no generator called \"nope\"",
        "entities.t.fields.c: this build has no genders for xx-XX"}},
      {"two unique fields and a count the relation cannot meet",
       R({Root("u", 4, {Unique(F("x", "three")), Unique(F("y", "three"))}), Child("v", "u", 1, 2, 50)}),
       {"entities.u.fields.x is unique and can take 3 different values, and the table has 4 rows",
        "entities.u.fields.y is unique and can take 3 different values, and the table has 4 rows",
        "v asks for 50 rows and belongs to u, which has 4 rows at 1 to 2 each, so the count has to be between 4 "
        "and 8"}},
      {"the count and the fields of one table",
       R({Root("u", 2), Child("v", "u", 1, 1, 5, {Unique(F("x", "three"))})}),
       {"v asks for 5 rows and belongs to u, which has 2 rows at 1 to 1 each, so the count has to be between 2 "
        "and 2",
        "entities.v.fields.x is unique and can take 3 different values, and the table has 5 rows"}},
      {"a child of a refused child is not told",
       R({Root("u", 2), Child("v", "u", 1, 1, 5), Child("w", "v", 9, 9, 1)}),
       {"v asks for 5 rows and belongs to u, which has 2 rows at 1 to 1 each, so the count has to be between 2 "
        "and 2"}},
      {"none", R({Root("u", 2), Child("v", "u", 1, 1, 2)}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts;
    const std::vector<fault::Error> refused = Refusals(c.recipe, source());
    for (const fault::Error& e : refused) texts.push_back(e.Text());
    EXPECT_EQ(texts, c.texts);
    const fault::Result<Plan> plan = Prepare(c.recipe, source(), NeverStops());
    // The two entry points must agree on whether a recipe is good. Stopping here on a mismatch
    // also keeps texts.front() from being read on an empty list.
    ASSERT_EQ(plan.ok(), refused.empty());
    if (!plan.ok()) {
      EXPECT_EQ(plan.error().Text(), texts.front());
    }
  }
  // Each field alone, for a recipe whose tables are not what it meant: a unique field is not
  // judged against a count.
  std::vector<std::string> fields;
  // The 3 values of x could not fill the 9 rows of u, and Refusals would report that. Here only
  // the two generator problems are expected.
  for (const fault::Error& e : FieldRefusals(R({Root("u", 9, {F("a", "nope"), Unique(F("x", "three"))}),
                                                Root("v", 1, {F("c", "gender")})}),
                                             source())) {
    fields.push_back(e.Text());
  }
  EXPECT_EQ(fields, (std::vector<std::string>{
                        "entities.u.fields.a: this build has no generator called \"nope\"",
                        "entities.v.fields.c: this build has no genders for xx-XX"}));
}

// When a unique field or a primary key has too few different values for its table, and when that
// check must be left out because the number of values is unknown or does not matter.
TEST(Prepare, DistinctValuesAndKeys) {
  recipe::Field expression = Unique(F("x", "three"));
  expression.Expression = "a + b";
  recipe::Field emptied = Unique(F("e", "three"));
  // With 100 percent of the rows empty no value is ever repeated, so 3 values are no limit for 9
  // rows.
  emptied.HasEmptyShare = true;
  emptied.EmptyShare = 100;
  // Copied after the empty share is set, so it differs from emptied only in being required. A
  // required field is filled in spite of that share, and the limit of 3 values applies again.
  recipe::Field requiredEmptied = emptied;
  requiredEmptied.Required = true;
  auto keyed = [](std::int64_t rows, std::vector<recipe::Field> fields, std::vector<std::string> key) {
    recipe::Entity e = Root("t", rows, std::move(fields));
    e.PrimaryKey = std::move(key);
    return e;
  };
  // There is one birth_date field, so p can follow b without a rule being written. The 3 values of
  // k alone would not tell 13 rows apart, but p has no fixed number of values to multiply with, so
  // the key is not refused.
  recipe::Entity bound = keyed(13, {F("p", "pesel"), F("b", "birth_date"), F("k", "three")}, {"p", "k"});
  struct Case {
    const char* name;
    recipe::Entity entity;
    std::string refusal;  // empty: planned
  };
  // A key can take the product of its parts: 3 by 4 is 12, so 12 rows pass and 13 do not. One part
  // that is unique or not counted lifts the limit. The last case multiplies 2^40 by 2^40 by 4,
  // which is 2^82; cut to 64 bits that would be 0 and would refuse a key that has room for every
  // row. The key with x has enough values for 3 rows, so only its empty part is to blame.
  const Case cases[] = {
      {"3 values fill 3 rows", Root("t", 3, {Unique(F("u", "three"))}), ""},
      {"an expression is not checked", Root("t", 9, {expression}), ""},
      {"an empty share of 100 is not checked", Root("t", 9, {emptied}), ""},
      {"unless the field is required", Root("t", 9, {requiredEmptied}),
       "entities.t.fields.e is unique and can take 3 different values, and the table has 9 rows"},
      {"a unique field whose domain is not counted", Root("t", 9, {Unique(F("u"))}), ""},
      {"a key of 3 by 4 values holds 12 rows", keyed(12, {F("a", "three"), F("b", "four")}, {"a", "b"}), ""},
      {"but not 13", keyed(13, {F("a", "three"), F("b", "four")}, {"a", "b"}),
       "entities.t.primary_key: the fields of the key can make 12 different keys, and the table has 13 rows"},
      {"a key with a unique part is distinct already",
       keyed(13, {Unique(F("a", "huge")), F("b", "four")}, {"a", "b"}), ""},
      {"a key with a part not counted", keyed(13, {F("a", "three"), F("b")}, {"a", "b"}), ""},
      {"a key with a bound part", bound, ""},
      {"a key part that names no field is left out", keyed(4, {F("a", "three")}, {"ghost", "a"}),
       "entities.t.primary_key: the fields of the key can make 3 different keys, and the table has 4 rows"},
      {"a key part this build never fills", keyed(3, {F("a", "three"), expression}, {"a", "x"}),
       "entities.t.primary_key: x is part of the key, and this build leaves it empty in every row, so no row "
       "would have its whole key"},
      {"key combinations past 64 bits are not wrapped round",
       keyed(kMaxInt, {F("a", "huge"), F("b", "huge"), F("c", "four")}, {"a", "b", "c"}), ""},
  };
  for (const Case& c : cases) {
    fault::Result<Plan> plan = Prepare(R({c.entity}), source(), NeverStops());
    if (c.refusal.empty()) {
      // The text after the check is evaluated only when it fails, so error() is not called on a
      // plan that succeeded.
      EXPECT_TRUE(plan.ok()) << c.name << ": " << plan.error().Text();
      continue;
    }
    ASSERT_FALSE(plan.ok()) << c.name;
    EXPECT_EQ(plan.error().Text(), c.refusal) << c.name;
  }
}

// Problems that do not stop planning are returned as notes, and agreements that are clear from the
// fields alone are added as implied rules.
TEST(Prepare, NotesAndImpliedRules) {
  recipe::Field expression = F("x");
  expression.Expression = "a + b";
  recipe::Field blob{.Name = "raw", .Type = recipe::ReadType("blob")};
  // Two fields play birth_date and one plays gender, so pesel has a choice for the first and none
  // for the second. The other fields each lead to a note: an expression, a type without values,
  // and a field with neither generator nor type.
  recipe::Entity person = Root("person", 2,
                               {
                                   F("pesel", "pesel"),
                                   F("born", "birth_date"),
                                   F("dob", "birth_date"),
                                   F("sex", "gender"),
                                   expression,
                                   blob,
                                   F("nick"),
                                   F("plain", ""),
                               });
  // Neither agreement can be kept, for different reasons: loose reads no roles, and plain plays
  // none. The order of the names here is the order of the two notes below.
  person.Consistency = {Matches("nick", {"sex", "plain"})};
  recipe::Recipe r = R({person});
  // Differs from source() in also producing nothing for the empty type, which is what the field
  // called plain is declared with.
  FakeValues v;
  v.Generator("loose", "")
      .Generator("birth_date", "birth_date")
      .Generator("gender", "gender")
      .Generator("pesel", "", {"birth_date", "gender"})
      .ProducesNothingFor("blob")
      .ProducesNothingFor("");
  fault::Result<Plan> plan = Prepare(r, v, NeverStops());
  ASSERT_TRUE(plan.ok()) << plan.error().Text();
  // The order is part of the check: notes on fields in field order, then those on written rules,
  // then the one on a choice that could not be made.
  const std::vector<Note> want = {
      {"entities.person.fields.x",
       "expressions are not evaluated by this build, so the column will be empty"},
      {"entities.person.fields.raw",
       "this build produces no value for a field declared only as \"blob\", so the column will be empty"},
      {"entities.person.fields.plain",
       "this build produces no value for a field declared only as \"\", so the column will be empty"},
      {"entities.person.consistency.nick",
       "nick is asked to agree with sex, and loose takes no account of gender, so the two are generated "
       "independently"},
      {"entities.person.consistency.nick",
       "nick is asked to agree with plain, and plain plays no role an identifier can read, so the two are "
       "generated independently"},
      {"entities.person.fields.pesel",
       "pesel could follow born or dob, so it follows neither. Write which one under consistency, for "
       "example "
       "pesel matches: [born]"},
  };
  EXPECT_EQ(plan->Notes, want);
  // Only the gender agreement is implied. The birth date is left out because born and dob are
  // equally possible, and guessing one could tie pesel to the wrong field.
  ASSERT_EQ(plan->Implied.size(), 1u);
  EXPECT_EQ(plan->Implied[0].Entity, "person");
  EXPECT_EQ(plan->Implied[0].Rule, Matches("pesel", {"sex"}));
}

// A stop has to come back as the very error the check gave, with its kind and text unchanged,
// wherever in planning it happens.
TEST(Prepare, StopsWhenTold) {
  const fault::Error stopped = fault::Error::New(fault::Kind::kTerminated, "told to stop");
  const recipe::Recipe r = R({Root("p", 10), Child("c", "p", 0, 3, 12)});
  // Before the first entity, before the second, and while the children are drawn.
  for (const int polls : {0, 1, 2, 6}) {
    // Both entities are polled before any share, so a limit of 2 stops at the first poll of the
    // drawing and a limit of 6 stops after four more. With 10 parents the drawing is still under
    // way then.
    StopsAfter stop(polls, stopped);
    fault::Result<Plan> plan = Prepare(r, source(), stop);
    ASSERT_FALSE(plan.ok()) << polls;
    EXPECT_EQ(plan.error().Text(), "told to stop") << polls;
    EXPECT_EQ(fault::KindOf(plan.error()), fault::Kind::kTerminated) << polls;
  }
  StopsAfter enough(1000, stopped);
  EXPECT_TRUE(Prepare(r, source(), enough).ok());
  // A lower bound, as moving the shares towards the count of 12 may poll further. The 12 polls
  // expected here are 2 entities and 10 parent rows, and it is chance that the count is the same
  // number.
  EXPECT_GE(enough.Polls, 2 + 10);  // each entity, and each parent row's share
}

}  // namespace
}  // namespace rvane::generate
