/*
 * Runs small recipes built in memory through Run, with a scripted value source and a writer that
 * keeps its calls, tables and records, and compares these with what the rules for rows promise.
 * Recipes pass through the planner where it should accept them; a bare hand-made plan is used
 * where the run itself must meet too few values, too few keys or a circle of rules. Several tests
 * work out the expected rows from the same seeded draws, so purposes such as value:unique#1 and
 * value:key#walk are pinned along with the values. The value source also records its draws, and
 * tests that read them do a single run, since a second one would add to the list. The last tests
 * check the walker alone against a plain search.
 */
#include "app/generate/rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/generate/fake_run.h"
#include "app/generate/fake_values.h"
#include "app/generate/joined_key.h"
#include "app/generate/prepare.h"
#include "app/generate/walker.h"
#include "domain/seed/share.h"
#include "domain/seed/draws.h"
#include "fault/error.h"

namespace rvane::generate {
namespace {

using recipe::Rule;
using recipe::RuleKind;

// The whole domain of the stuck generator, so its size sets the numbers other tests expect: a
// unique field fills 4 rows and fails at the 5th, and a key of two such parts has 4 x 4 = 16
// combinations. It must stay sorted, because sorted columns are compared with it.
const std::vector<std::string> kLetters = {"a", "b", "c", "d"};

// Positions run from 0 to the size less one, and the index is not checked, so a caller must stay
// in that range. The function owns the list through a shared pointer, which keeps it alive after
// this helper has returned.
Domain listDomain(std::string key, std::vector<std::string> values) {
  auto held = std::make_shared<const std::vector<std::string>>(std::move(values));
  // The size is read from the held list, since values was moved from on the line before.
  return Domain{std::move(key), static_cast<std::int64_t>(held->size()),
                [held](std::int64_t at) { return (*held)[static_cast<std::size_t>(at)]; }};
}

// Draws that always repeat, over a counted domain (stuck) or one that is not counted (jammed),
// so that the redraws run out and the walks are reached.
FakeValues stuckValues() {
  FakeValues v;
  v.Generator("loose", "")
      .Produces("stuck", [](const ValueSpec&) -> fault::Result<std::string> { return std::string("a"); })
      .Counts("stuck", [](const ValueSpec&) { return listDomain("letters", kLetters); })
      .Produces("jammed", [](const ValueSpec&) -> fault::Result<std::string> { return std::string("a"); })
      .Produces("vast", [](const ValueSpec&) -> fault::Result<std::string> { return std::string("0"); })
      .Counts(
          "vast",
          [](const ValueSpec&) {
            // Two key parts of 2^40 values each make 2^80 combinations, more than 64 bits can
            // count, which is what the test of running out of keys needs.
            return Domain{"vast", std::int64_t{1} << 40, [](std::int64_t at) { return std::to_string(at); }};
          })
      .Picks("three", "three", {"a", "b", "c"})
      .Produces("serial",
                [](const ValueSpec& r) -> fault::Result<std::string> { return std::to_string(r.At.Row); })
      .Produces("fails at row 5",
                [](const ValueSpec& r) -> fault::Result<std::string> {
                  // Rows count from 0 here and from 1 in failure texts, so index 4 is row 5.
                  if (r.At.Row == 4) return fault::Error::New(fault::Kind::kConfig, "the later field failed");
                  return std::string("fine");
                })
      .Picks("", "values", {});
  return v;
}

// The default generator suits fields whose value does not matter to the test.
recipe::Field F(std::string name, std::string generator = "loose") {
  return recipe::Field{.Name = std::move(name), .Generator = std::move(generator)};
}
// Takes the field by value, so the caller's own stays as it was and the wrappers nest, as in
// Emptied(Unique(F("k", "serial")), 50).
recipe::Field Unique(recipe::Field field) {
  field.Unique = true;
  return field;
}
// The share is in percent: 50 empties 20 of the first 40 rows in the test of empty shares. A
// required field keeps its values whatever its share says.
recipe::Field Emptied(recipe::Field field, double share, bool required = false) {
  field.HasEmptyShare = true;
  field.EmptyShare = share;
  field.Required = required;
  return field;
}
// The count is marked as given, and no parent is named, so the rows of such a table are written
// with kNoParent.
recipe::Entity Root(std::string name, std::int64_t count, std::vector<recipe::Field> fields,
                    std::vector<std::string> key = {}) {
  return recipe::Entity{.Name = std::move(name),
                        .Count = count,
                        .HasCount = true,
                        .PrimaryKey = std::move(key),
                        .Fields = std::move(fields)};
}
// Sets no count of its own; the link to the parent carries min and max instead. It is the first
// and sole parent, and Run looks at the first one to learn which tables are parents.
recipe::Entity Child(std::string name, std::string parent, std::int64_t min, std::int64_t max,
                     std::vector<recipe::Field> fields) {
  recipe::Entity e{.Name = std::move(name), .Fields = std::move(fields)};
  e.Parents.push_back(recipe::Parent{std::move(parent), min, max});
  return e;
}
// Tests that work out rows themselves repeat the literal "row seed", so a change of this default
// has to be made there too.
recipe::Recipe R(std::vector<recipe::Entity> entities, std::string seed = "row seed") {
  recipe::Recipe r;
  r.Seed = std::move(seed);
  r.Locale = "en-US";
  r.Entities = std::move(entities);
  return r;
}

// A plan of one table per root entity with the rows asked, made without the planner's checks,
// so that a run meets what the planner would refuse.
Plan planOf(const recipe::Recipe& r, std::int64_t rows) {
  Plan plan;
  // Parent stays empty, so each record is written with kNoParent and the table's ownership is not
  // asked.
  for (const recipe::Entity& e : r.Entities)
    plan.Entities.push_back({.Entity = e.Name, .Columns = e.FieldNames(), .Rows = rows});
  return plan;
}

// A value is returned, so the check is an EXPECT: the fatal ASSERT form needs a void function.
// After a refused plan the test goes on with an empty one and is already marked as failed.
Plan prepared(const recipe::Recipe& r, const Values& values) {
  fault::Result<Plan> plan = Prepare(r, values, NeverStops());
  EXPECT_TRUE(plan.ok()) << plan.error().Text();
  return plan.ok() ? *plan : Plan{};
}

// at() throws when a record has too few values, where plain indexing would read past the end.
std::vector<std::string> column(const std::vector<dataset::Record>& records, std::size_t at) {
  std::vector<std::string> out;
  for (const dataset::Record& record : records) out.push_back(record.Values.at(at));
  return out;
}

// The fatal check leaves this helper but not the test that called it, and keeps error() from being
// read on a status that is ok. An empty hint means that the failure gives no advice.
void expectFailure(const fault::Status& ran, fault::Kind kind, const std::string& text,
                   const std::string& hint) {
  ASSERT_FALSE(ran.ok()) << text;
  EXPECT_EQ(fault::KindOf(ran.error()), kind) << text;
  EXPECT_EQ(ran.error().Text(), text);
  EXPECT_EQ(fault::InsteadOf(ran.error()), hint) << text;
}

TEST(Run, WritesTablesInPlanOrderWithTheirParents) {
  const FakeValues v = stuckValues();
  // The child stands first in the recipe on purpose: the order of writing has to come from the
  // plan, which puts the parent first.
  const recipe::Recipe r = R(
      {Child("line", "order", 0, 3, {F("sku", "three")}), Root("order", 4, {F("id", "serial"), F("note")})});
  const Plan plan = prepared(r, v);
  KeptWriter w;
  ASSERT_TRUE(generate::Run(plan, r, v, w, NeverStops()).ok());

  // Index 1, although line is entity 0 of the recipe, because the plan lists order before it.
  const dataset::Table& lines = plan.Entities[1];
  std::vector<std::string> calls = {"begin order", "write order", "write order", "write order",
                                    "write order", "end order",   "begin line"};
  // The number of lines is taken from the plan, as it varies with the seed between 0 and 4 x 3 =
  // 12.
  for (std::int64_t i = 0; i < lines.Rows; ++i) calls.push_back("write line");
  calls.insert(calls.end(), {"end line", "finish"});
  EXPECT_EQ(w.Calls, calls);
  EXPECT_EQ(w.Tables, plan.Entities);
  const std::vector<dataset::Record>& orders = w.Records["order"];
  EXPECT_EQ(column(orders, 0), (std::vector<std::string>{"0", "1", "2", "3"}));
  for (const dataset::Record& o : orders) {
    EXPECT_EQ(o.Parent, dataset::kNoParent);
    // A table in which no field can be empty carries no flags at all, rather than a list of false
    // ones.
    EXPECT_TRUE(o.Absent.empty());
    EXPECT_EQ(o.Values.size(), 2u);
  }
  for (std::size_t i = 0; i < w.Records["line"].size(); ++i) {
    // The parent is a row position in the order table, the one the plan's ownership gives for this
    // line.
    EXPECT_EQ(w.Records["line"][i].Parent, lines.Ownership.ParentOf(static_cast<std::int64_t>(i)));
  }
}

TEST(Run, FirstAttemptsDrawEveryFieldForTheValue) {
  const FakeValues v = stuckValues();
  // The serial id differs on each row, so neither the key nor the unique code ever repeats and
  // nothing is drawn twice: 6 rows of 3 fields make 18 draws.
  const recipe::Recipe r =
      R({Root("t", 6, {F("id", "serial"), F("note"), Unique(F("code", "serial"))}, {"id", "note"})});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(prepared(r, v), r, v, w, NeverStops()).ok());
  ASSERT_EQ(v.Draws().size(), 18u);
  for (std::size_t i = 0; i < v.Draws().size(); ++i) {
    const FakeValues::Drawn& d = v.Draws()[i];
    EXPECT_EQ(d.Entity, "t");
    // Draws come row by row and, within a row, in field order: draw 7 is row 7 / 3 = 2 and field 7
    // % 3 = 1, the note.
    EXPECT_EQ(d.Row, static_cast<std::int64_t>(i / 3));
    EXPECT_EQ(d.Field, r.Entities[0].Fields[i % 3].Name);
    EXPECT_EQ(d.Purpose, "value");
  }
}

// pesel reads the birth date and the gender: the row's own values reach its request, and a
// partner left empty by its share says nothing.
TEST(Run, AgreedValuesReachTheSubject) {
  FakeValues v;
  v.Generator("birth_date", "birth_date")
      .Generator("gender", "gender")
      .Generator("pesel", "", {"birth_date", "gender"})
      .Produces(
          "birth_date",
          [](const ValueSpec& r) -> fault::Result<std::string> { return "19" + std::to_string(50 + r.At.Row); })
      .Produces("gender",
                [](const ValueSpec& r) -> fault::Result<std::string> {
                  return std::string(r.At.Row % 2 == 0 ? "F" : "M");
                })
      .Produces("pesel", [](const ValueSpec& r) -> fault::Result<std::string> {
        // A role the agreement lacks shows up as "?". Row 3 gives P1953/M, or P1953/? when its sex
        // was left empty.
        return "P" + std::string(r.Agrees.Value("birth_date").value_or("?")) + "/" +
               std::string(r.Agrees.Value("gender").value_or("?"));
      });
  // pesel is drawn first in field order, but it is bound, so it waits for its partners.
  const recipe::Recipe r = R(
      {Root("person", 30, {F("pesel", "pesel"), F("born", "birth_date"), Emptied(F("sex", "gender"), 50)})});
  const Plan plan = prepared(r, v);
  // The recipe states no consistency rule, so the one binding comes from the roles the pesel
  // generator declares that it reads.
  ASSERT_EQ(plan.Implied.size(), 1u);
  KeptWriter w;
  ASSERT_TRUE(generate::Run(plan, r, v, w, NeverStops()).ok());
  int emptied = 0;
  for (const dataset::Record& p : w.Records["person"]) {
    // An emptied cell is turned into the "?" the generator wrote for it, so both kinds of row go
    // through one comparison.
    const std::string sex = p.Values[2].empty() ? "?" : p.Values[2];
    emptied += p.Values[2].empty() ? 1 : 0;
    EXPECT_EQ(p.Values[0], "P" + p.Values[1] + "/" + sex);
  }
  // Both kinds of row must occur among the 30, or the comparison above would have shown half of
  // what it is for.
  EXPECT_GT(emptied, 0);
  EXPECT_LT(emptied, 30);
}

// Each rule of a subject draws with its own partners only, row after row, although the
// subject's agreement is kept and reused between its draws.
TEST(Run, EachRuleOfASubjectAgreesOnItsOwnPartners) {
  FakeValues v;
  v.Generator("agen", "ra").Generator("bgen", "rb").Generator("sgen", "");
  recipe::Entity e = Root("t", 3, {F("a", "agen"), F("b", "bgen"), F("s", "sgen")});
  // Two rules with the same subject make s draw twice in a row, once for a and once for b.
  e.Consistency = {Rule{"s", RuleKind::kMatches, {"a"}}, Rule{"s", RuleKind::kMatches, {"b"}}};
  const recipe::Recipe r = R({e});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(prepared(r, v), r, v, w, NeverStops()).ok());
  std::vector<provider::Agreement> seen;
  for (const FakeValues::Drawn& d : v.Draws()) {
    if (d.Field == "s") seen.push_back(d.Agrees);
  }
  ASSERT_EQ(seen.size(), 6u);  // two draws a row
  for (std::size_t i = 0; i < seen.size(); i += 2) {
    // Even entries belong to the rule on a and odd ones to the rule on b. A role left over from
    // the draw before would make an agreement of two roles and fail the comparison.
    EXPECT_EQ(seen[i], provider::NewAgreement({{"ra", "agen"}}));
    EXPECT_EQ(seen[i + 1], provider::NewAgreement({{"rb", "bgen"}}));
  }
}

// A bound field whose partner is itself bound is drawn after it, in the row being built.
TEST(Run, BoundPartnersAreDrawnFirst) {
  FakeValues v;
  v.Generator("gender", "gender")
      .Generator("dated", "birth_date", {"gender"})
      .Generator("pesel", "", {"birth_date", "gender"})
      .Produces("gender",
                [](const ValueSpec& r) -> fault::Result<std::string> { return "g" + std::to_string(r.At.Row); })
      .Produces("dated",
                [](const ValueSpec& r) -> fault::Result<std::string> {
                  // Nesting the partner's text records the order of drawing: a partner that had no
                  // value yet would leave a "?" inside.
                  return "d(" + std::string(r.Agrees.Value("gender").value_or("?")) + ")";
                })
      .Produces("pesel", [](const ValueSpec& r) -> fault::Result<std::string> {
        return "p(" + std::string(r.Agrees.Value("birth_date").value_or("?")) + ")";
      });
  // The fields stand in the reverse of the order they need. Row 1 draws sex as g1, then born as
  // d(g1), then pesel as p(d(g1)).
  const recipe::Recipe r =
      R({Root("person", 3, {F("pesel", "pesel"), F("born", "dated"), F("sex", "gender")})});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(prepared(r, v), r, v, w, NeverStops()).ok());
  EXPECT_EQ(column(w.Records["person"], 0), (std::vector<std::string>{"p(d(g0))", "p(d(g1))", "p(d(g2))"}));
}

// A field's agreement says where its partner's value was picked from, and nothing for a
// partner left empty.
TEST(Run, AnAgreementCarriesWhereThePartnerWasPicked) {
  const std::vector<std::string> towns = {"Ash", "Birch", "Cedar"};
  FakeValues v;
  v.Generator("town", "city")
      .Generator("zip", "", {"city"})
      .Picks("town", "towns", towns)
      .Produces("zip", [](const ValueSpec& r) -> fault::Result<std::string> {
        // Expected to keep a null List when the agreement has no city, which makes the zip
        // "-@none".
        provider::Origin from;
        const std::string city(r.Agrees.Value("city", from).value_or("-"));
        return city + "@" + (from.List == nullptr ? std::string("none") : std::to_string(from.Position));
      });
  const recipe::Recipe r = R({Root("person", 60, {F("zip", "zip"), Emptied(F("place", "town"), 30)})});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(prepared(r, v), r, v, w, NeverStops()).ok());
  const std::vector<std::string> zips = column(w.Records["person"], 0);
  const std::vector<std::string> places = column(w.Records["person"], 1);
  std::set<std::string> seen;
  for (std::size_t row = 0; row < zips.size(); ++row) {
    const auto at = std::find(towns.begin(), towns.end(), places[row]);
    // A place that is in no list position was left empty. Birch stands at position 1, so its row
    // must read Birch@1.
    const std::string expected =
        at == towns.end() ? "-@none" : places[row] + "@" + std::to_string(at - towns.begin());
    EXPECT_EQ(zips[row], expected) << "row " << row;
    seen.insert(zips[row]);
  }
  // The 60 rows have to show each town and the empty case at least once, so none of the four
  // outcomes goes unchecked.
  EXPECT_EQ(seen, (std::set<std::string>{"-@none", "Ash@0", "Birch@1", "Cedar@2"}));
}

TEST(Run, EmptySharesExpressionsAndAbsentFlags) {
  const FakeValues v = stuckValues();
  recipe::Field expression = F("calc");
  // An expression is not worked out in this step: the run leaves the cell empty and flags it
  // absent.
  expression.Expression = "a + b";
  const recipe::Recipe r =
      R({Root("t", 40,
              {F("id", "serial"), Emptied(F("half", "serial"), 50), Emptied(F("kept", "serial"), 50, true),
               expression, Emptied(F("all", "serial"), 100)})});
  // Two runs into separate writers must agree, so emptied cells follow from the seed and not from
  // any state left by the first run.
  KeptWriter first;
  KeptWriter second;
  ASSERT_TRUE(generate::Run(prepared(r, v), r, v, first, NeverStops()).ok());
  ASSERT_TRUE(generate::Run(prepared(r, v), r, v, second, NeverStops()).ok());
  EXPECT_EQ(first.Records, second.Records);

  // The same share the run uses, rebuilt from its address: entity, row 0, field and the purpose
  // empty:block. Row 0 is part of the address of the whole share, which is then asked about each
  // row.
  const seed::Share half = seed::Draws("row seed").Share({"t", 0, "half", "empty:block"}, 50);
  const std::vector<dataset::Record>& rows = first.Records["t"];
  ASSERT_EQ(rows.size(), 40u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool empty = half.Takes(static_cast<std::int64_t>(i));
    // In field order: id has no share, half follows the share, kept is required, calc is an
    // expression and all has a share of 100.
    EXPECT_EQ(rows[i].Absent, (std::vector<bool>{false, empty, false, true, true})) << i;
    EXPECT_EQ(rows[i].Values[1], empty ? "" : std::to_string(i)) << i;
    EXPECT_EQ(rows[i].Values[2], std::to_string(i)) << "a required field is never emptied";
    EXPECT_EQ(rows[i].Values[3], "");
  }
  // Over these 40 rows the half is exact, not an average that chance may miss.
  EXPECT_EQ(half.Within(40), 20);
}

// Every attempt at a row keeps its empty cells: the share does not follow the attempt.
TEST(Run, RedrawnRowsKeepTheirEmptyCells) {
  // Both key parts always draw a, so rows 1 to 3 go through all 20 attempts and the walk, and each
  // of these attempts could have changed the empty cell.
  const FakeValues v = stuckValues();
  const recipe::Recipe r =
      R({Root("t", 4, {F("a", "stuck"), F("b", "stuck"), Emptied(F("gap", "serial"), 50)}, {"a", "b"})});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(planOf(r, 4), r, v, w, NeverStops()).ok());
  const seed::Share gap = seed::Draws("row seed").Share({"t", 0, "gap", "empty:block"}, 50);
  for (std::int64_t i = 0; i < 4; ++i) {
    EXPECT_EQ(w.Records["t"][static_cast<std::size_t>(i)].AbsentAt(2), gap.Takes(i)) << i;
  }
}

// What a unique field's walk gives, worked out from its rule: a value no earlier row holds by
// draws, else the first free value of the domain from a seeded start, round the end.
std::vector<std::string> walkedUnique(const std::string& entity, const std::string& field, std::int64_t rows,
                                      const std::string& drawn, const std::vector<std::string>& domain) {
  // Has to be the seed of the recipe under test. There may be no more rows than free values, since
  // the search below would go round forever in a used up domain.
  const seed::Draws s("row seed");
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (std::int64_t r = 0; r < rows; ++r) {
    std::string value = drawn;
    if (seen.contains(value)) {
      const auto n = static_cast<std::int64_t>(domain.size());
      // With a and d taken and a start of 3, position 3 is taken, (3 + 1) % 4 = 0 is taken too,
      // and position 1 gives b.
      std::int64_t at = s.IntN({entity, r, field, "value:unique#walk"}, n);
      while (seen.contains(domain[static_cast<std::size_t>(at)])) at = (at + 1) % n;
      value = domain[static_cast<std::size_t>(at)];
    }
    seen.insert(value);
    out.push_back(value);
  }
  return out;
}

TEST(Run, UniqueFieldsWalkWhenDrawsRepeat) {
  const FakeValues v = stuckValues();
  const recipe::Recipe r = R({Root("t", 4, {Unique(F("code", "stuck")), F("note")})});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(prepared(r, v), r, v, w, NeverStops()).ok());
  EXPECT_EQ(column(w.Records["t"], 0), walkedUnique("t", "code", 4, "a", kLetters));
  std::vector<std::string> sorted = column(w.Records["t"], 0);
  std::sort(sorted.begin(), sorted.end());
  // Four rows from four values leave no choice: each letter is used once, in an order set by the
  // seed.
  EXPECT_EQ(sorted, kLetters);

  // Row 1: its 20 draws, the first with the plain purpose, then the walk.
  std::vector<std::string> purposes;
  for (const FakeValues::Drawn& d : v.Draws()) {
    if (d.Row == 1 && d.Field == "code") purposes.push_back(d.Purpose);
  }
  std::vector<std::string> want = {"value"};
  // The redraws are numbered 1 to 19, which with the first draw makes 20. The walk adds none to
  // the list, as it takes its value from the domain.
  for (int n = 1; n < kUniqueTries; ++n) want.push_back("value:unique#" + std::to_string(n));
  EXPECT_EQ(purposes, want);
}

// The values of a unique field bound to another (itself bound to a third), and the keys of two
// parts, are held by the row and attempt that drew them and drawn again to be told from a
// repeat: with draws that repeat often, the rows are those of a model that keeps every value
// whole.
TEST(Run, ValuesHeldByTheirRowsAreToldApartWhole) {
  // The generators draw from this seed at the address they are asked for, so the model below gets
  // the same values by naming the same entity, row, field and purpose. The recipe's own seed has
  // no part in them.
  const seed::Draws s("repeats");
  const std::vector<std::string> names = {"ann", "bo", "cy"};
  const std::vector<std::string> letters = {"x", "y", "z"};
  FakeValues v;
  v.Generator("sex", "gender")
      .Generator("given", "given_name", {"gender"})
      .Generator("mail", "", {"given_name"})
      .Produces("sex",
                [&](const ValueSpec& q) -> fault::Result<std::string> {
                  // Each answer depends on the address and the agreement alone, so asking again
                  // for an earlier row's value gives that value again. Telling held values apart
                  // by drawing them again needs this.
                  return std::string(s.IntN(q.At, 2) == 0 ? "F" : "M");
                })
      .Produces("given",
                [&](const ValueSpec& q) -> fault::Result<std::string> {
                  return names[s.IntN(q.At, 3)] + std::string(q.Agrees.Value("gender").value_or("?"));
                })
      .Produces("mail",
                [&](const ValueSpec& q) -> fault::Result<std::string> {
                  return std::string(q.Agrees.Value("given_name").value_or("?")) + "@" +
                         std::to_string(s.IntN(q.At, 6));
                })
      .Produces("letter", [&](const ValueSpec& q) -> fault::Result<std::string> { return letters[s.IntN(q.At, 3)]; })
      .Produces("digit",
                [&](const ValueSpec& q) -> fault::Result<std::string> { return std::to_string(s.IntN(q.At, 6)); });
  // 14 rows against 3 x 6 = 18 possible keys, so repeats are frequent while free keys remain.
  constexpr std::int64_t kRows = 14;
  const recipe::Recipe r = R({Root("t", kRows,
                                   {F("given", "given"), Unique(F("mail", "mail")), F("a", "letter"), F("b", "digit"),
                                    F("sex", "sex")},
                                   {"a", "b"})});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(planOf(r, kRows), r, v, w, NeverStops()).ok());

  std::set<std::string> mails;
  std::set<std::string> keys;
  int redrawn = 0;
  std::vector<std::vector<std::string>> want;
  for (std::int64_t row = 0; row < kRows; ++row) {
    // Sex is the last field but is drawn before given, which reads it, and given before mail.
    const std::string sex = s.IntN({"t", row, "sex", "value"}, 2) == 0 ? "F" : "M";
    const std::string given = names[s.IntN({"t", row, "given", "value"}, 3)] + sex;
    std::string a;
    std::string b;
    // A repeated key draws both parts again under value:key#1, value:key#2 and so on, while given,
    // mail and sex keep their values.
    for (int attempt = 0;; ++attempt) {
      // The model knows redraws but no walk. A seed or row count that needed the walk stops here
      // rather than giving wrong expected rows.
      ASSERT_LT(attempt, kUniqueTries) << "the model does not walk";
      const std::string purpose = attempt == 0 ? "value" : "value:key#" + std::to_string(attempt);
      a = letters[s.IntN({"t", row, "a", purpose}, 3)];
      b = std::to_string(s.IntN({"t", row, "b", purpose}, 6));
      std::string key;
      KeyOf(key, {a, b});
      if (keys.insert(key).second) break;
      ++redrawn;
    }
    // Mail redraws alone and keeps its given name, so a row with annF tries annF@ with another
    // digit. The order of this loop and the one for the key does not matter, since neither reads
    // the other's values.
    std::string mail;
    for (int attempt = 0;; ++attempt) {
      ASSERT_LT(attempt, kUniqueTries) << "the model does not walk";
      const std::string purpose = attempt == 0 ? "value" : "value:unique#" + std::to_string(attempt);
      mail = given + "@" + std::to_string(s.IntN({"t", row, "mail", purpose}, 6));
      if (mails.insert(mail).second) break;
      ++redrawn;
    }
    // The order is that of the recipe's fields, not that of the draws.
    want.push_back({given, mail, a, b, sex});
  }
  // Guards the test itself: with hardly any repeats the comparison below would pass without
  // telling any held values apart.
  EXPECT_GE(redrawn, 5) << "too few repeats to show that held values are told apart";
  std::vector<std::vector<std::string>> got;
  for (const dataset::Record& record : w.Records["t"]) got.push_back(record.Values);
  EXPECT_EQ(got, want);
}

// A unique field whose rule names a partner that a later rule binds draws before that partner
// has a value, so its agreement lacks the partner's role; a repeat of one of its values is
// still told apart, as a model that keeps every value whole tells it.
TEST(Run, AUniqueFieldDrawnBeforeItsPartnerStaysDistinct) {
  const seed::Draws s("repeats");
  FakeValues v;
  v.Generator("tone", "tone")
      .Generator("sub", "")
      .Produces("tone", [&](const ValueSpec& q) -> fault::Result<std::string> { return std::to_string(s.IntN(q.At, 3)); })
      .Produces("sub",
                [&](const ValueSpec& q) -> fault::Result<std::string> {
                  return std::string(q.Agrees.Value("tone").value_or("?")) + "@" + std::to_string(s.IntN(q.At, 8));
                });
  constexpr std::int64_t kRows = 6;
  recipe::Entity e = Root("t", kRows, {Unique(F("s", "sub")), F("p", "tone"), F("q", "tone")});
  // The rule on s stands before the rule that binds p to q, so s is drawn while p is still blank.
  e.Consistency = {Rule{"s", RuleKind::kMatches, {"p"}}, Rule{"p", RuleKind::kMatches, {"q"}}};
  const recipe::Recipe r = R({e});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(planOf(r, kRows), r, v, w, NeverStops()).ok());

  std::set<std::string> taken;
  int redrawn = 0;
  std::vector<std::string> want;
  for (std::int64_t row = 0; row < kRows; ++row) {
    for (int attempt = 0;; ++attempt) {
      ASSERT_LT(attempt, kUniqueTries) << "the model does not walk";
      const std::string purpose = attempt == 0 ? "value" : "value:unique#" + std::to_string(attempt);
      // The "?" stands for the missing tone. If an earlier row took ?@5 and this one draws 5 as
      // well, the draw is made again under value:unique#1, with the tone still missing.
      const std::string value = "?@" + std::to_string(s.IntN({"t", row, "s", purpose}, 8));
      if (taken.insert(value).second) {
        want.push_back(value);
        break;
      }
      ++redrawn;
    }
  }
  // As in the test before, the seed has to give some repeats, or nothing is shown.
  EXPECT_GE(redrawn, 2) << "too few repeats to show that held values are told apart";
  EXPECT_EQ(column(w.Records["t"], 0), want);
}

TEST(Run, UniqueListFillsItsTable) {
  const FakeValues v = stuckValues();
  recipe::Field listed = Unique(F("pick", ""));
  // The field names no generator; the list is what it draws from, and it counts as a domain of
  // three.
  listed.Values = std::vector<std::string>{"x", "y", "z"};
  const recipe::Recipe r = R({Root("t", 3, {listed})});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(prepared(r, v), r, v, w, NeverStops()).ok());
  // Sorted, because the seed decides which row gets which value; the rule is that three rows use
  // up all three.
  std::vector<std::string> got = column(w.Records["t"], 0);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"x", "y", "z"}));
}

TEST(Run, UniqueFieldsRunningOut) {
  const FakeValues v = stuckValues();
  struct Case {
    const char* name;
    recipe::Recipe recipe;
    std::int64_t rows;
    std::string text;
    std::string hint;
    std::size_t written;
  };
  // Letters give the stuck field 4 values, so four rows are written and the fifth finds none left.
  // The jammed field has no counted domain to walk, so its second row fails as soon as its 20
  // draws have all given a.
  const Case cases[] = {
      {"a counted domain used up mid-run", R({Root("t", 5, {Unique(F("code", "stuck"))})}), 5,
       "entities.t.fields.code is unique and every one of the 4 values it can take in this row is already "
       "used, "
       "at row 5 of 5",
       "lower the count, drop unique, or widen what the field draws from", 4},
      // A unique field is told from the values taken after the free fields that follow it
      // are drawn; its failure still comes before theirs, in field order.
      {"a domain used up in the row where a later field fails",
       R({Root("t", 5, {Unique(F("code", "stuck")), F("late", "fails at row 5")})}), 5,
       "entities.t.fields.code is unique and every one of the 4 values it can take in this row is already "
       "used, at row 5 of 5",
       "lower the count, drop unique, or widen what the field draws from", 4},
      {"a domain that is not counted", R({Root("t", 3, {Unique(F("code", "jammed"))})}), 3,
       "entities.t.fields.code is unique and 20 draws in a row landed on a value already used, at row 2 of "
       "3. This "
       "build does not count how many values the field can take, so it cannot tell whether any are left",
       "lower the count, drop unique, or draw the field from a list under values", 1},
  };
  for (const Case& c : cases) {
    KeptWriter w;
    // The bare plan is needed here: it asks for 5 rows from 4 values, which the planner is there
    // to refuse.
    expectFailure(generate::Run(planOf(c.recipe, c.rows), c.recipe, v, w, NeverStops()), fault::Kind::kData,
                  c.text, c.hint);
    EXPECT_EQ(w.Records["t"].size(), c.written) << c.name;
    // The failing row is not handed to the writer, so the last call is the write of the row before
    // it.
    EXPECT_EQ(w.Calls.back(), "write t") << c.name << ": neither End nor Finish after a failure";
  }
}

TEST(Run, KeysRedrawTheirPartsThenWalk) {
  // Two parts of two values make 4 keys for 4 rows, so the table succeeds only if the walk finds
  // each free one. The note between the parts shows that a key need not be made of neighbouring
  // fields.
  recipe::Entity e = Root("t", 4, {F("a", "stuck"), F("note"), F("b", "stuck"), F("echo", "echo")}, {"a", "b"});
  e.Consistency = {Rule{"echo", RuleKind::kMatches, {"a"}}};
  const recipe::Recipe r = R({e});
  FakeValues two;
  two.Generator("stuck", "letter")
      .Generator("echo", "", {"letter"})
      .Produces("stuck", [](const ValueSpec&) -> fault::Result<std::string> { return std::string("a"); })
      .Counts("stuck", [](const ValueSpec&) {
        return listDomain("ab", {"a", "b"});
      })
      .Produces("echo", [](const ValueSpec& q) -> fault::Result<std::string> {
        return "echo " + std::string(q.Agrees.Value("letter").value_or("?"));
      });
  KeptWriter w;
  ASSERT_TRUE(generate::Run(planOf(r, 4), r, two, w, NeverStops()).ok());
  const std::vector<dataset::Record>& rows = w.Records["t"];
  std::set<std::pair<std::string, std::string>> keys;
  for (const dataset::Record& row : rows) {
    keys.insert({row.Values[0], row.Values[2]});
    EXPECT_EQ(row.Values[3], "echo " + row.Values[0]) << "a field agreeing with a part follows it";
  }
  EXPECT_EQ(keys,
            (std::set<std::pair<std::string, std::string>>{{"a", "a"}, {"a", "b"}, {"b", "a"}, {"b", "b"}}));

  // Row 1 at the walk: its start and the first free combination, the last part changing fastest.
  const std::int64_t start = seed::Draws("row seed").IntN({"t", 1, "", "value:key#walk"}, 4);
  // Position p takes value p / 2 for a and p % 2 for b: position 2 is b for the first part and a
  // for the second.
  const std::vector<std::pair<std::string, std::string>> combinations = {
      {"a", "a"}, {"a", "b"}, {"b", "a"}, {"b", "b"}};
  std::int64_t at = start == 0 ? 1 : start;  // combination 0 is row 0's key
  EXPECT_EQ((std::pair{rows[1].Values[0], rows[1].Values[2]}), combinations[static_cast<std::size_t>(at)]);

  // Only the key's parts draw anew from one attempt to the next, and the field agreeing with a
  // part draws again with it (once more for the walked key); the rest keep their first values.
  std::vector<std::string> aPurposes;
  std::vector<std::string> notePurposes;
  std::vector<std::string> echoPurposes;
  for (const FakeValues::Drawn& d : two.Draws()) {
    // Row 1 is the first whose drawn key is taken, as row 0 already holds a with a.
    if (d.Row != 1) continue;
    if (d.Field == "a") aPurposes.push_back(d.Purpose);
    if (d.Field == "note") notePurposes.push_back(d.Purpose);
    if (d.Field == "echo") echoPurposes.push_back(d.Purpose);
  }
  std::vector<std::string> want = {"value"};
  // The numbers run from 1 to 19, since the first of the 20 attempts uses the plain purpose.
  for (int n = 1; n < kUniqueTries; ++n) want.push_back("value:key#" + std::to_string(n));
  EXPECT_EQ(aPurposes, want) << "the walked values are forced, not drawn";
  EXPECT_EQ(notePurposes, std::vector<std::string>{"value"});
  // 20 attempts and the walked key make 21 draws, all under the plain purpose, because echo is no
  // part of the key.
  EXPECT_EQ(echoPurposes, std::vector<std::string>(kUniqueTries + 1, "value"));
}

TEST(Run, KeysRunningOut) {
  const FakeValues v = stuckValues();
  struct Case {
    const char* name;
    recipe::Recipe recipe;
    std::int64_t rows;
    std::string text;
  };
  // With letters on both sides 16 rows are written and row 17 fails. One part without a count,
  // jammed, is enough to rule out the walk although the other part has one. For two vast parts the
  // product is 2^80, which would wrap to 0 in 64 bits, so it has to be treated as not counted.
  const Case cases[] = {
      {"every combination used", R({Root("t", 5, {F("a", "stuck"), F("b", "stuck")}, {"a", "b"})}), 17,
       "entities.t.primary_key: every one of the 16 keys the fields can make is already used, at row 17 of "
       "17"},
      {"parts that are not counted", R({Root("t", 2, {F("a", "jammed"), F("b", "stuck")}, {"a", "b"})}), 2,
       "entities.t.primary_key: 20 attempts in a row built a key an earlier row already has, at row 2 of 2. "
       "This "
       "build does not count how many keys the fields can make, so it cannot tell whether any are left"},
      {"combinations past 64 bits are not wrapped round into a small count",
       R({Root("t", 2, {F("a", "vast"), F("b", "vast")}, {"a", "b"})}), 2,
       "entities.t.primary_key: 20 attempts in a row built a key an earlier row already has, at row 2 of 2. "
       "This "
       "build does not count how many keys the fields can make, so it cannot tell whether any are left"},
  };
  for (const Case& c : cases) {
    KeptWriter w;
    expectFailure(generate::Run(planOf(c.recipe, c.rows), c.recipe, v, w, NeverStops()), fault::Kind::kData,
                  c.text, "lower the count, or add a field to the key");
    EXPECT_EQ(w.Records["t"].size(), static_cast<std::size_t>(c.rows - 1)) << c.name;
  }
}

TEST(JoinedKey, JoinsPartsAsChildRowsShowThem) {
  struct Case {
    std::vector<std::string> parts;
    std::string want;
  };
  // Empty parts before the first text add no dash, but a later empty part keeps its own, so x,
  // nothing, y gives x--y. The joined text is not distinct: A-B with C and A with B-C both give
  // A-B-C, which is why parent keys need a check beyond KeyOf.
  const Case cases[] = {
      {{"A", "7"}, "A-7"},     {{"", "7"}, "7"}, {{"A", ""}, "A-"},    {{"A-B", "C"}, "A-B-C"},
      {{"A", "B-C"}, "A-B-C"}, {{}, ""},         {{"", "", "x"}, "x"}, {{"x", "", "y"}, "x--y"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinedKey(c.parts), c.want);
  std::string out = "kept ";
  // Positions pick the parts and set their order: 2 is C and 0 is A. npos and 9 lie outside the
  // three values and add neither text nor dash, and the text already in out does not count as a
  // part, so no dash precedes C.
  JoinedKey(out, {2, std::string::npos, 0, 9}, {"A", "B", "C"});
  EXPECT_EQ(out, "kept C-A");
}

TEST(KeyOf, NoTwoListsShareAText) {
  std::string ab;
  KeyOf(ab, {"ab", "c"});
  std::string a;
  KeyOf(a, {"a", "bc"});
  // Without the lengths both lists would read abc; the count of bytes says where each value ends.
  EXPECT_EQ(ab, "2:ab1:c");
  EXPECT_EQ(a, "1:a2:bc");
}

// Parent rows whose keys join to the same text would leave a child row naming two parents:
// the second is drawn again. A table that is no parent keeps the two keys, which differ.
TEST(Run, ParentKeysJoinToOneTextEach) {
  FakeValues v;
  // Answers with first on row 0, with second on the first attempt at a later row, and with a text
  // marked by the attempt after that. The inner function captures by value because it outlives
  // this call.
  auto scripted = [](std::string first, std::string second, std::string redrawn) {
    return [=](const ValueSpec& r) -> fault::Result<std::string> {
      if (r.At.Row == 0) return first;
      // The prefix value:key# is 10 characters long, so substr(10) leaves the attempt number:
      // value:key#1 turns D into D1.
      return r.At.Purpose == "value" ? second : redrawn + std::string(r.At.Purpose.substr(10));
    };
  };
  v.Generator("loose", "")
      .Produces("ga", scripted("A-B", "A", "D"))
      .Produces("gb", scripted("C", "B-C", "E"));
  const recipe::Entity parent = Root("p", 2, {F("a", "ga"), F("b", "gb")}, {"a", "b"});
  // Rows 0 and 1 first draw A-B with C and A with B-C, which both join to A-B-C. The child makes p
  // a parent, so row 1 is drawn again and gets D1 with E1.
  const recipe::Recipe withChild = R({parent, Child("c", "p", 1, 1, {F("n")})});
  const recipe::Recipe alone = R({parent});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(prepared(withChild, v), withChild, v, w, NeverStops()).ok());
  ASSERT_EQ(w.Records["p"].size(), 2u);
  EXPECT_EQ(w.Records["p"][0].Values, (std::vector<std::string>{"A-B", "C"}));
  EXPECT_EQ(w.Records["p"][1].Values, (std::vector<std::string>{"D1", "E1"}));
  KeptWriter lone;
  ASSERT_TRUE(generate::Run(prepared(alone, v), alone, v, lone, NeverStops()).ok());
  // The two keys differ in KeyOf's text, 3:A-B1:C against 1:A3:B-C, and that is the sole test for
  // a table that is no parent.
  EXPECT_EQ(lone.Records["p"][1].Values, (std::vector<std::string>{"A", "B-C"}));

  // A unique part keeps the values distinct, not their joined text: that is still redrawn.
  recipe::Entity uniquePart = parent;
  // A-B and A already differ, so the unique field has no reason to redraw. D1 shows a redraw for
  // the key: under value:unique#1 the script would have given Due#1.
  uniquePart.Fields[0].Unique = true;
  const recipe::Recipe uniqueParent = R({uniquePart, Child("c", "p", 1, 1, {F("n")})});
  KeptWriter u;
  ASSERT_TRUE(generate::Run(prepared(uniqueParent, v), uniqueParent, v, u, NeverStops()).ok());
  EXPECT_EQ(u.Records["p"][1].Values, (std::vector<std::string>{"D1", "E1"}));
}

// The walk over the key space skips combinations whose joined text an earlier row has.
TEST(Run, KeyWalkSkipsJoinedCollisions) {
  FakeValues v;
  v.Generator("loose", "")
      .Produces("ga",
                [](const ValueSpec& r) -> fault::Result<std::string> {
                  // Each row after the first draws A with B-C, which joins to row 0's text however
                  // often it is drawn, so the redraws run out and the walk decides.
                  return std::string(r.At.Row == 0 ? "A-B" : "A");
                })
      .Counts("ga",
              [](const ValueSpec&) {
                return listDomain("ga", {"A", "A-B"});
              })
      .Produces("gb",
                [](const ValueSpec& r) -> fault::Result<std::string> {
                  return std::string(r.At.Row == 0 ? "C" : "B-C");
                })
      .Counts("gb", [](const ValueSpec&) {
        return listDomain("gb", {"B-C", "C"});
      });
  // The plans below are made from p alone, while Run gets this whole recipe. Parents are read from
  // the recipe and tables from the plan, so p is still held to distinct joined texts and no row of
  // c is written.
  const recipe::Recipe r =
      R({Root("p", 4, {F("a", "ga"), F("b", "gb")}, {"a", "b"}), Child("c", "p", 1, 1, {F("n")})});
  KeptWriter w;
  // Of the four combinations, A/B-C and A-B/C join to the same text: three rows at most.
  ASSERT_TRUE(generate::Run(planOf(R({r.Entities[0]}), 3), r, v, w, NeverStops()).ok());
  std::set<std::string> joined;
  for (const dataset::Record& row : w.Records["p"]) joined.insert(JoinedKey(row.Values));
  // The four combinations join to A-B-C, A-C, A-B-B-C and A-B-C again, which leaves three
  // different texts.
  EXPECT_EQ(joined.size(), 3u);
  KeptWriter four;
  // The fourth row fails although one combination was never written, since its joined text belongs
  // to an earlier row. The failure text still counts all 4 combinations.
  expectFailure(
      generate::Run(planOf(R({r.Entities[0]}), 4), r, v, four, NeverStops()), fault::Kind::kData,
      "entities.p.primary_key: every one of the 4 keys the fields can make is already used, at row 4 of 4",
      "lower the count, or add a field to the key");
}

// A parent whose key is empty on two rows would give their children the same parent: however
// often such a row is drawn again its key stays empty, so the run is refused at the second.
TEST(Run, AParentKeyThatStaysEmptyIsRefused) {
  const FakeValues v = stuckValues();
  recipe::Field blank = F("k");
  // A field with an expression gets no value in this step, so a key made of it would be empty on
  // each row.
  blank.Expression = "later";
  const recipe::Field sometimes = Emptied(Unique(F("k", "serial")), 50);
  // The address must match the one the run uses, so that the test can tell beforehand which rows
  // have an empty key.
  const seed::Share emptied = seed::Draws("row seed").Share({"p", 0, "k", "empty:block"}, 50);
  std::int64_t second = 0;
  // Stops one past the second emptied position, which is its row number counted from 1: with
  // positions 1 and 4 emptied, second ends as 5. The first empty key is still accepted, because no
  // earlier row has it.
  for (int seenEmpty = 0; seenEmpty < 2; ++second) seenEmpty += emptied.Takes(second) ? 1 : 0;
  struct Case {
    const char* name;
    recipe::Field key;
    std::int64_t row;  // counted from 1
  };
  // A key part that is never filled is refused by the planner before any row is drawn.
  {
    const recipe::Recipe r = R({Root("p", 40, {blank, F("n")}, {"k"}), Child("c", "p", 1, 1, {F("n")})});
    fault::Result<Plan> plan = Prepare(r, v, NeverStops());
    ASSERT_FALSE(plan.ok());
    EXPECT_EQ(fault::KindOf(plan.error()), fault::Kind::kConfig);
  }
  // The serial generator has no counted domain, so there is no walk to fall back on and the
  // failure is the one about 20 attempts.
  const Case cases[] = {{"a unique key with an empty share", sometimes, second}};
  for (const Case& c : cases) {
    const recipe::Recipe r = R({Root("p", 40, {c.key, F("n")}, {"k"}), Child("c", "p", 1, 1, {F("n")})});
    KeptWriter w;
    expectFailure(
        generate::Run(prepared(r, v), r, v, w, NeverStops()), fault::Kind::kData,
        "entities.p.primary_key: 20 attempts in a row built a key an earlier row already has, at row " +
            std::to_string(c.row) +
            " of 40. This build does not count how many keys the fields can make, so it cannot tell "
            "whether any are left",
        "lower the count, or add a field to the key");
    // Without children nothing names the rows, so the same keys are written as drawn.
    const recipe::Recipe alone = R({r.Entities[0]});
    KeptWriter lone;
    // This also shows that a unique field may be empty on several rows: the absent cells do not
    // count as repeats of each other.
    EXPECT_TRUE(generate::Run(prepared(alone, v), alone, v, lone, NeverStops()).ok()) << c.name;
  }
}

// A unique subject of two rules keeps its later value and gives back the earlier one, so two
// values fill two rows.
TEST(Run, AUniqueFieldDrawnTwiceInARowHoldsOneValue) {
  FakeValues v;
  v.Generator("pgen", "r").Generator("sgen", "", {"r"}).Picks("sgen", "xy", {"x", "y"});
  recipe::Entity e = Root("t", 2, {F("p", "pgen"), Unique(F("s", "sgen"))});
  // The same rule twice makes s draw twice in each row. If the first value stayed taken, row 0
  // could hold both x and y and leave nothing for row 1.
  e.Consistency = {Rule{"s", RuleKind::kMatches, {"p"}}, Rule{"s", RuleKind::kMatches, {"p"}}};
  const recipe::Recipe r = R({e});
  KeptWriter w;
  ASSERT_TRUE(generate::Run(prepared(r, v), r, v, w, NeverStops()).ok());
  std::vector<std::string> got = column(w.Records["t"], 1);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"x", "y"}));
}

TEST(Run, SamePlanSameRecordsAndRowsDoNotDependOnLaterOnes) {
  const FakeValues v = stuckValues();
  // The count of 12 is not used, as the bare plans set the rows. They ask for 4 at most, since the
  // unique code has just four letters to take.
  const recipe::Recipe r = R({Root(
      "t", 12, {Unique(F("code", "stuck")), F("a", "three"), F("b", "three"), Emptied(F("e", "serial"), 30)},
      {"a", "b"})});
  KeptWriter first;
  KeptWriter again;
  KeptWriter fewer;
  ASSERT_TRUE(generate::Run(planOf(r, 4), r, v, first, NeverStops()).ok());
  ASSERT_TRUE(generate::Run(planOf(r, 4), r, v, again, NeverStops()).ok());
  ASSERT_TRUE(generate::Run(planOf(r, 3), r, v, fewer, NeverStops()).ok());
  EXPECT_EQ(first.Records, again.Records);
  const std::vector<dataset::Record>& all = first.Records["t"];
  // The table of 3 rows must equal the first 3 of the table of 4: a row may depend on the rows
  // before it but not on the number planned.
  EXPECT_EQ(fewer.Records["t"], std::vector<dataset::Record>(all.begin(), all.begin() + 3));
  KeptWriter reseeded;
  // The entities are the same, so a difference in the records can come from nothing but the seed.
  const recipe::Recipe other = R(r.Entities, "another seed");
  ASSERT_TRUE(generate::Run(planOf(other, 4), other, v, reseeded, NeverStops()).ok());
  EXPECT_NE(reseeded.Records, first.Records);
}

TEST(Run, TheFirstWriterFailureEndsTheRun) {
  const FakeValues v = stuckValues();
  const recipe::Recipe r = R({Root("a", 2, {F("n")}), Root("b", 1, {F("n")})});
  const Plan plan = prepared(r, v);
  // begin a, write a, write a, end a, begin b, write b, end b, finish
  for (std::size_t failing = 0; failing < 8; ++failing) {
    KeptWriter w;
    // The failure is set at a position in the list of calls, so the loop tries each of the 8 calls
    // once.
    w.FailAt(failing, fault::Error::New(fault::Kind::kIO, "cannot write the dataset"));
    expectFailure(generate::Run(plan, r, v, w, NeverStops()), fault::Kind::kIO, "cannot write the dataset",
                  "");
    // The failing call is counted too: a failure at position 3, end a, leaves 4 calls, and begin b
    // is never made.
    EXPECT_EQ(w.Calls.size(), failing + 1) << "nothing is called after call " << failing;
  }
}

TEST(Run, PollsBeforeEachTableAndRow) {
  const FakeValues v = stuckValues();
  const recipe::Recipe r = R({Root("a", 2, {F("n")}), Root("b", 1, {F("n")})});
  const Plan plan = prepared(r, v);
  const fault::Error stop = fault::Error::New(fault::Kind::kInterrupted, "interrupted");
  struct Case {
    int polls;
    std::vector<std::string> calls;
  };
  // The polls come in the order table a, its two rows, table b, its row. With three let through,
  // both rows of a are written and end a still follows, since nothing is polled between the last
  // row and End; the fourth poll then stops the run before begin b.
  const Case cases[] = {
      {0, {}},
      {1, {"begin a"}},
      {2, {"begin a", "write a"}},
      {3, {"begin a", "write a", "write a", "end a"}},
      {4, {"begin a", "write a", "write a", "end a", "begin b"}},
  };
  for (const Case& c : cases) {
    StopsAfter halt(c.polls, stop);
    KeptWriter w;
    expectFailure(generate::Run(plan, r, v, w, halt), fault::Kind::kInterrupted, "interrupted", "");
    EXPECT_EQ(w.Calls, c.calls) << c.polls;
  }
}

// A table of 10^12 rows streams: rows are drawn and written one by one, and a stop after a few
// shows that nothing was laid out for the rest.
TEST(Run, AHugeTableStreams) {
  const FakeValues v = stuckValues();
  const recipe::Recipe r =
      R({Root("big", 1'000'000'000'000, {Unique(F("id", "serial")), F("a", "serial")}, {"a"})});
  const Plan plan = prepared(r, v);
  // Four polls are let through: one for the table and one for each of the first three rows. The
  // fifth stops the run before row 4 is drawn.
  StopsAfter halt(4, fault::Error::New(fault::Kind::kInterrupted, "interrupted"));
  KeptWriter w;
  expectFailure(generate::Run(plan, r, v, w, halt), fault::Kind::kInterrupted, "interrupted", "");
  EXPECT_EQ(w.Records["big"].size(), 3u);
}

TEST(Run, RefusesWhatThePlannerWouldHave) {
  const FakeValues v = stuckValues();
  const recipe::Recipe r = R({Root("a", 1, {F("n")})});
  Plan ghost;
  ghost.Entities.push_back({.Entity = "ghost", .Rows = 1});
  KeptWriter w;
  expectFailure(generate::Run(ghost, r, v, w, NeverStops()), fault::Kind::kRuntime,
                "the plan names an entity the recipe does not have: ghost", "");
  // The entity is looked up before Begin, so the writer hears nothing of a table the recipe does
  // not know.
  EXPECT_TRUE(w.Calls.empty());

  FakeValues circling;
  circling.Generator("a_gen", "ra", {"rb"}).Generator("b_gen", "rb", {"ra"});
  recipe::Entity circle = Root("t", 1, {F("a", "a_gen"), F("b", "b_gen")});
  // Each field waits for the other. The plan is made without Prepare, so the run itself has to
  // notice that no order of drawing exists.
  circle.Consistency = {Rule{"a", RuleKind::kMatches, {"b"}}, Rule{"b", RuleKind::kMatches, {"a"}}};
  const recipe::Recipe c = R({circle});
  KeptWriter cw;
  // The circle is found while the table is being run, after Begin was called, so the check for an
  // untouched writer made above is not repeated for this one.
  expectFailure(
      generate::Run(planOf(c, 1), c, circling, cw, NeverStops()), fault::Kind::kConfig,
      "entities.t.consistency: the rules of a, b wait on each other in a circle, so no row can draw them in "
      "any order",
      "remove one of the rules that closes the circle");
}

TEST(Run, ValueSourceFailuresPassUnchanged) {
  FakeValues v;
  v.Produces("broken", [](const ValueSpec& r) -> fault::Result<std::string> {
    // Row 2 is the third row, so two rows are written before the failure. Its text comes through
    // as it is, with no entity or row number added.
    if (r.At.Row == 2) return fault::Error::New(fault::Kind::kData, "the generator gave up");
    return std::string("ok") + std::to_string(r.At.Row);
  });
  const recipe::Recipe r = R({Root("t", 5, {F("x", "broken")})});
  KeptWriter w;
  expectFailure(generate::Run(prepared(r, v), r, v, w, NeverStops()), fault::Kind::kData,
                "the generator gave up", "");
  EXPECT_EQ(w.Records["t"].size(), 2u);
}

// Memory that runs out while rows are drawn ends the run with a failure that says so, not with
// a crash.
TEST(Run, MemoryRunningOutIsAFailure) {
  FakeValues v;
  v.Produces("greedy", [](const ValueSpec& r) -> fault::Result<std::string> {
    // Thrown inside the value source, it passes through the drawing of the row up to rowOf, which
    // catches it and turns it into a status. Position 2 is reported as row 3, because the text
    // counts from 1.
    if (r.At.Row == 2) throw std::bad_alloc();
    return std::to_string(r.At.Row);
  });
  const recipe::Recipe r = R({Root("t", 5, {Unique(F("x", "greedy"))})});
  KeptWriter w;
  expectFailure(
      generate::Run(prepared(r, v), r, v, w, NeverStops()), fault::Kind::kData,
      "entities.t: there is not enough memory left to draw row 3 of 5, since the values that keep its "
      "unique fields and key distinct grow with every row",
      "lower the count, or drop unique from fields that do not need it");
  // The rows written before memory ran out stay with the writer; the failing one is not handed
  // over.
  EXPECT_EQ(w.Records["t"].size(), 2u);
}

// The walk finds what a plain search for the first free position from the start would find,
// however many searches came before it.
TEST(Walker, FindsTheFirstFreePositionFromTheStart) {
  const seed::Draws s("walker");
  for (std::int64_t size = 1; size <= 40; ++size) {
    Walker w(size);
    std::vector<bool> taken(static_cast<std::size_t>(size), false);
    // One round more than there are positions: in the last one all are taken, and both searches
    // must come back empty.
    for (std::int64_t round = 0; round <= size; ++round) {
      // The size fills the address's row and the round its purpose, so each search gets a start of
      // its own that is the same on every run of the test.
      const std::int64_t start = s.IntN({"walk", size, "", std::to_string(round)}, size);
      std::optional<std::int64_t> want;
      for (std::int64_t i = 0; i < size; ++i) {
        // With size 5, a start of 3 and positions 3 and 4 taken, the third step gives (3 + 2) % 5
        // = 0, past the end and round to the front.
        const std::int64_t at = (start + i) % size;
        if (!taken[static_cast<std::size_t>(at)]) {
          want = at;
          break;
        }
      }
      const std::optional<std::int64_t> got =
          w.next(start, [&](std::int64_t at) { return !taken[static_cast<std::size_t>(at)]; });
      ASSERT_EQ(got, want) << "size " << size << ", round " << round;
      // Positions are taken and never given back, so the test says nothing about a Walker whose
      // taken positions become free again.
      if (got) taken[static_cast<std::size_t>(*got)] = true;
    }
  }
  Walker empty(0);
  // An empty range has no position to offer, even to a test that accepts anything.
  EXPECT_EQ(empty.next(0, [](std::int64_t) { return true; }), std::nullopt);
}

}  // namespace
}  // namespace rvane::generate
