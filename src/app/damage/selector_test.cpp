/*
 * Pins how a damage policy turns into orders: which rows are damaged, by which catalog entry and
 * on which column. Most tests build a policy with policyOf, pair it with a schema view, a catalog
 * and a named seed, pass them to NewSelector and then ask for orders row by row from 0 up. A
 * selector carries state between calls, namely its place in the walk and its count of entries
 * dropped for want of a partner row. Tests that compare two runs therefore build a separate
 * selector for each from the same seed. Expect and ShareProblem are checked against the selector's
 * behaviour and against each other, so their wording and counts must move together.
 */
#include "app/damage/selector.h"

#include <gtest/gtest.h>

#include <map>

#include "app/damage/testing.h"

namespace rvane::damage {
namespace {

using testing::BuiltIn;
using testing::Field;
using testing::Table;
using testing::View;

// The defaults choose every row and ask for one entry on each, so a test spells out only what it
// varies. Excluded names are kept exactly as given, blanks included, which the trimming case
// further down relies on.
recipe::Policy policyOf(std::vector<std::string> layers, std::string rows = "100%", recipe::PerRow perRow = recipe::PerRow::kExactlyOne,
                        std::vector<std::string> excluded = {}) {
  recipe::Policy p;
  p.Layers = std::move(layers);
  p.Rows = std::move(rows);
  p.PerRow = perRow;
  p.ExcludeFields = std::move(excluded);
  return p;
}

// Built on first use and kept until the program ends, so the reference stays valid for selectors
// made in different tests. It has two string columns, one date and one column with a numbering
// scheme, so an entry may find several columns to land on, one, or none.
const View& people() {
  static const View kView({Table{"person",
                                {Field("id", "integer"), Field("name", "string"), Field("note", "string"),
                                 Field("born", "date"), Field("pesel", "identifier", "PL.pesel")},
                                {"id"}}});
  return kView;
}

// Copies the identifiers out of the pointers so that a failed comparison prints names instead of
// addresses. Each pointer is followed unchecked, so the walk must hold no null.
std::vector<std::string> ids(const std::vector<const catalog::Entry*>& walk) {
  std::vector<std::string> out;
  for (const catalog::Entry* e : walk) out.push_back(e->ID);
  return out;
}

// A rows share is refused in one wording, under the name it was written under, with what is
// allowed and what to write instead.
TEST(Selector, RowsShareAsWritten) {
  // Shared by the refusals of text that ends in a percent sign but has no usable number before it.
  // Text without the sign, and numbers outside 0 to 100, get hints of their own.
  const std::string plain = "write a plain number between 0 and 100 followed by a percent sign";
  struct Case {
    std::string rows;
    std::string problem;  // empty: usable
    // Read only when the share is refused, so usable cases leave it out.
    std::string hint = {};
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {" 10% ", ""},
      {"+5%", ""},
      {"100%", ""},
      {"0%", ""},
      {"10", "policy.rows says \"10\", which has no percent sign and could mean 10%, or a count of rows, which this "
             "build does not read yet",
       "write 10% if that is the share meant"},
      {" 150", "policy.rows says \" 150\", and this build reads a percentage such as 5%. Particular row numbers are "
               "not read yet",
       "write a percentage, or leave policy.rows out for the default of 5%"},
      {"five", "policy.rows says \"five\", and this build reads a percentage such as 5%. Particular row numbers are "
               "not read yet",
       "write a percentage, or leave policy.rows out for the default of 5%"},
      {"abc%", "policy.rows says \"abc%\", which is not a number followed by a percent sign", plain},
      {"%", "policy.rows says \"%\", which is not a number followed by a percent sign", plain},
      {"1e400%", "policy.rows says \"1e400%\", which is not a number followed by a percent sign", plain},
      // Too small for the number type is as good as none.
      {"1e-400%", ""},
      {"-1e-400%", ""},
      {"0.00001e-320%", ""},
      {"1000e-99999999999999999999%", ""},
      {"1e-400x%", "policy.rows says \"1e-400x%\", which is not a number followed by a percent sign", plain},
      {"+-5%", "policy.rows says \"+-5%\", which is not a number followed by a percent sign", plain},
      {"+-inf%", "policy.rows says \"+-inf%\", which is not a number followed by a percent sign", plain},
      {"10 %", "policy.rows says \"10 %\", which is not a number followed by a percent sign", plain},
      {"inf%", "policy.rows says \"inf%\", which is not a number this build can count rows with", plain},
      {"NaN%", "policy.rows says \"NaN%\", which is not a number this build can count rows with", plain},
      {"-1%", "policy.rows says \"-1%\", and a share of rows runs from 0% to 100%",
       "write a share from 0% up, such as 5%"},
      {"100.5%", "policy.rows says \"100.5%\", and a share of rows runs from 0% to 100%",
       "write 100% to damage every row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    recipe::Policy policy;
    policy.Layers = {"L2"};
    policy.Rows = c.rows;
    // The table name and the 10 rows only fill the call: this test looks at whether the share was
    // accepted and never at the counts.
    const fault::Result<Expected> usable = Expect(policy, BuiltIn(), seed::Draws("s"), "t", 10);
    const std::optional<recipe::Problem> problem = ShareProblem(c.rows, "policy.rows");
    EXPECT_EQ(usable.ok(), c.problem.empty());
    EXPECT_EQ(problem.has_value(), !c.problem.empty());
    // Usable shares have no error to read. If just one of the two functions refused, the two
    // checks above have already recorded the mismatch, and going on would read an error or a
    // problem that is not there.
    if (usable.ok() || !problem) continue;
    EXPECT_EQ(fault::KindOf(usable.error()), fault::Kind::kConfig);
    EXPECT_EQ(usable.error().Message(), c.problem);
    EXPECT_EQ(usable.error().Allowed(), "a percentage from 0% to 100%, such as 5%");
    EXPECT_EQ(usable.error().Instead(), c.hint);
    // Compared whole, so the problem must carry the same message, allowed range and hint as the
    // error from Expect. Rewording one without the other fails here.
    EXPECT_EQ(*problem, (recipe::Problem{"policy.rows", c.problem, "a percentage from 0% to 100%, such as 5%", c.hint, 0}));
  }
  // The command line's name is the one its refusal says.
  EXPECT_EQ(ShareProblem("5", "--rows").value().What,
            "--rows says \"5\", which has no percent sign and could mean 5%, or a count of rows, which this build does "
            "not read yet");
  // The hint repeats the caller's name for the setting too, so someone who typed --rows is not
  // told to edit policy.rows.
  EXPECT_EQ(ShareProblem("lots", "--rows").value().Hint, "write a percentage, or leave --rows out for the default of 5%");
  // Ties the default to the 5% that the hints above quote. A new default has to change those texts
  // as well.
  EXPECT_EQ(DefaultShare(), "5%");
}

TEST(Selector, TheWalkInterleavesLayersInProportionToTheirSizes) {
  // L2 has nine entries here and UNI six, a ratio of three to two, so each group of five places
  // holds three L2 and two UNI entries in the pattern L2, UNI, L2, L2, UNI. Within a layer the
  // entries keep their identifier order. A new built-in entry in either layer shifts this list.
  EXPECT_EQ(ids(Walk({"L2", "UNI"}, BuiltIn())),
            (std::vector<std::string>{
                "L2.coercion.text_to_date", "UNI.case.turkish_dotless_i", "L2.coercion.text_to_number",
                "L2.date.impossible", "UNI.emoji.basic", "L2.date.wrong_format", "UNI.emoji.zwj_sequence",
                "L2.enum.outside_set", "L2.number.comma_decimal_separator", "UNI.normalization.nfc_vs_nfd",
                "L2.string.empty", "UNI.normalization.non_idempotent", "L2.string.exceeds_maxlength",
                "L2.type.string_in_numeric", "UNI.zero_width.space"}));
  // One layer: its entries in identifier order.
  std::vector<std::string> l3;
  for (const catalog::Entry& e : BuiltIn().InLayer("L3")) l3.push_back(e.ID);
  EXPECT_EQ(ids(Walk({"L3"}, BuiltIn())), l3);
  // A layer without entries gives an empty walk and no failure. Refusing such a policy is left to
  // PolicyProblems, as the SEC case in the next test shows.
  EXPECT_TRUE(Walk({"SEC"}, BuiltIn()).empty());
}

TEST(Selector, PolicyProblemsInTheOrderTheyAreChecked) {
  // The table without fields is there on purpose: excluding names takes nothing away from it, so
  // no case below may list it among the entities left with nothing to damage.
  const View view({Table{"person", {Field("id", "integer"), Field("pesel", "identifier")}},
                   Table{"tag", {Field("label", "string")}}, Table{"empty", {}}});
  struct Case {
    recipe::Policy policy;
    // The places are compared in every case. An empty list of messages or hints means they are not
    // compared, which lets the last case check only that the rows problem comes before the layers
    // problem.
    std::vector<std::string> where, what, hints;
  } cases[] = {
      {policyOf({"L2", "UNI", "L2", "L2"}), {"policy.layers"},
       {"policy.layers names \"L2\" more than once, and each layer is walked once, so a repeat would order the "
        "same damage twice on one row"},
       {"name each layer once"}},
      {policyOf({"SEC", "l2"}), {"policy.layers", "policy.layers"},
       {"policy.layers names \"SEC\", and this build describes no damage in that layer, so the policy would order "
        "nothing there",
        "policy.layers names \"l2\", and this build describes no damage in that layer, so the policy would order "
        "nothing there"},
       {"name only layers that hold damage, or remove this one (allowed: L0, L1, L2, L3, L4, L5, REV, UNI)",
        "L2 in place of l2 (allowed: L0, L1, L2, L3, L4, L5, REV, UNI)"}},
      {policyOf({"L2"}, "100%", recipe::PerRow::kExactlyOne, {"PESEL", "nothing_like_it"}), {"policy.exclude_fields", "policy.exclude_fields"},
       {"policy.exclude_fields names \"PESEL\", and no table has a field of that name, so the column it was meant "
        "to spare would be damaged",
        "policy.exclude_fields names \"nothing_like_it\", and no table has a field of that name, so the column it "
        "was meant to spare would be damaged"},
       {"write \"pesel\", as the field is spelled",
        "name fields as the tables spell them, or remove the name from the list"}},
      {policyOf({"L2"}, "100%", recipe::PerRow::kExactlyOne, {"label"}), {"policy.exclude_fields"},
       {"policy.exclude_fields leaves nothing to damage in tag, because it names every field the entity has"},
       {"remove a name from the list, or drop the policy"}},
      // Compared trimmed, so a name with blanks around it still names its field.
      {policyOf({"L2"}, "100%", recipe::PerRow::kExactlyOne, {" label\t"}), {"policy.exclude_fields"},
       {"policy.exclude_fields leaves nothing to damage in tag, because it names every field the entity has"},
       {"remove a name from the list, or drop the policy"}},
      {policyOf({"L2"}, "100%", recipe::PerRow::kExactlyOne, {"label", "id", "pesel"}), {"policy.exclude_fields"},
       {"policy.exclude_fields leaves nothing to damage in person, tag, because it names every field those "
        "entities have"},
       {"remove a name from the list, or drop the policy"}},
      {policyOf({"L9"}, "x"), {"policy.rows", "policy.layers"}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<recipe::Problem> problems = PolicyProblems(c.policy, BuiltIn(), view);
    std::vector<std::string> where, what, hints;
    for (const recipe::Problem& p : problems) {
      where.push_back(p.Where);
      what.push_back(p.What);
      const fault::Error refusal = Refusal(p);
      // Joins the hint and the allowed values into one string, so a single list checks both. The
      // bracket is left off when nothing is listed as allowed.
      hints.push_back(refusal.Instead() + (refusal.Allowed().empty() ? "" : " (allowed: " + refusal.Allowed() + ")"));
    }
    EXPECT_EQ(where, c.where);
    if (!c.what.empty()) {
      EXPECT_EQ(what, c.what);
    }
    if (!c.hints.empty()) {
      EXPECT_EQ(hints, c.hints);
    }
    // The run refuses by the first problem, as a CONFIG failure.
    const auto selector = NewSelector(c.policy, BuiltIn(), view, seed::Draws("s"));
    // Stops here on a selector that was wrongly accepted, since the lines below read its error.
    ASSERT_FALSE(selector.ok());
    EXPECT_EQ(fault::KindOf(selector.error()), fault::Kind::kConfig);
    // A policy can have several problems but the selector reports one, so the order of the list
    // decides what the user sees. For the last case that is the unreadable share \"x\", not the
    // unknown layer.
    EXPECT_EQ(selector.error().Message(), problems.front().What);
  }
  // Excluding id is fine because person still has pesel and tag still has label, so both tables
  // keep something to damage.
  EXPECT_TRUE(PolicyProblems(policyOf({"L2", "UNI"}, "5%", recipe::PerRow::kAny, {"id"}), BuiltIn(), view).empty());
}

TEST(Selector, TheParentColumnOfAChildTableMayBeExcluded) {
  // The column belongs_to adds is named after the parent; it is never damaged, so naming it is no
  // mistake, and it leaves no table with something to damage that it had not.
  const View view({Table{"patient", {Field("id", "integer")}, {"id"}},
                   Table{"visit", {Field("day", "date")}, {}, {}, {{"patient", 0, 3}}}});
  // No table lists a field called patient. The name is accepted because visit has a parent of that
  // name, and day is still there to be damaged.
  EXPECT_TRUE(PolicyProblems(policyOf({"L2"}, "5%", recipe::PerRow::kExactlyOne, {"patient"}), BuiltIn(), view).empty());
  // With day gone as well, visit has only its parent column, which does not count as something to
  // damage. The patient table keeps id, so visit is the one entity named.
  const std::vector<recipe::Problem> problems = PolicyProblems(policyOf({"L2"}, "5%", recipe::PerRow::kExactlyOne, {"patient", "day"}),
                                                               BuiltIn(), view);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].What,
            "policy.exclude_fields leaves nothing to damage in visit, because it names every field the entity has");
}

// The orders of every row of a table, one after another, as a writer would ask.
std::vector<Order> ordersOf(Selector& s, std::string_view entity, std::int64_t rows) {
  // Rows are asked in rising order and the selector is changed by the asking, so a second call on
  // the same selector need not give the same orders. Rows go in counted from 0, while an order
  // reports its row counted from 1.
  std::vector<Order> all;
  for (std::int64_t r = 0; r < rows; ++r)
    for (Order& o : s.Orders(entity, r, rows)) all.push_back(std::move(o));
  return all;
}

// Gives the length of the walk when the identifier is missing. The caller's modulo would then wrap
// to place 0, where the first comparison fails, so a missing entry does not go unnoticed.
std::size_t positionIn(const std::vector<const catalog::Entry*>& walk, std::string_view id) {
  for (std::size_t i = 0; i < walk.size(); ++i)
    if (walk[i]->ID == id) return i;
  return walk.size();
}

TEST(Selector, ConsecutiveChosenRowsTakeWindowsShiftedByOneAcrossTheWholeRun) {
  const View view({Table{"a", {Field("name", "string")}}, Table{"b", {Field("name", "string")}}});
  // With \"any\" and a walk this long, each chosen row gets three orders, which is where the sizes
  // 12 for four rows and 6 for two rows come from.
  const recipe::Policy policy = policyOf({"L2", "UNI"}, "100%", recipe::PerRow::kAny);
  auto selector = NewSelector(policy, BuiltIn(), view, seed::Draws("walk"));
  ASSERT_TRUE(selector.ok());
  const auto walk = Walk(policy.Layers, BuiltIn());
  const std::vector<Order> a = ordersOf(*selector, "a", 4);
  const std::vector<Order> b = ordersOf(*selector, "b", 2);
  ASSERT_EQ(a.size(), 12u);
  ASSERT_EQ(b.size(), 6u);
  // Where the walk starts depends on the seed, so it is read back from the first order and not
  // written down as a number.
  const std::size_t start = positionIn(walk, a[0].Mutator);
  // Chosen row k of the run (table a's four, then table b's two) gets walk entries
  // start+k, start+k+1 and start+k+2.
  std::vector<Order> all = a;
  all.insert(all.end(), b.begin(), b.end());
  // For k = 4, the first row of table b, the orders are numbers 12 to 14 and must be walk entries
  // start+4 to start+6, wrapped at the walk's end. A selector that began again at each table would
  // give start here and fail.
  for (std::size_t k = 0; k < 6; ++k)
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(all[3 * k + i].Mutator, walk[(start + k + i) % walk.size()]->ID) << k << " " << i;
  EXPECT_EQ(b[0].Entity, "b");
  // The row was asked for as 0 and is reported as 1. The same number counted from 1 goes into the
  // order's identifier, between the entity and the entry.
  EXPECT_EQ(b[0].Row, 1);
  EXPECT_EQ(b[0].ID, "b-1-" + b[0].Mutator);
  // With a walk of two entries, "any" gives two orders a row.
  const catalog::Catalog small = testing::Made({testing::Entry("L4.a.one"), testing::Entry("L4.a.two")});
  auto two = NewSelector(policyOf({"L4"}, "100%", recipe::PerRow::kAny), small, view, seed::Draws("walk"));
  ASSERT_TRUE(two.ok());
  // The window is cut to the length of the walk, since a third order would wrap round and put the
  // first entry on the same row twice.
  EXPECT_EQ(two->Orders("a", 0, 1).size(), 2u);
}

TEST(Selector, SetIntegrityEntriesSpanTheNextRowOrAreDroppedWithoutOne) {
  // One table serves for both sizes, because the number of rows is passed with each call and is
  // not part of the view.
  const View view({Table{"t", {Field("id", "integer")}}});
  auto lone = NewSelector(policyOf({"L5"}, "100%", recipe::PerRow::kAny), BuiltIn(), view, seed::Draws("p"));
  ASSERT_TRUE(lone.ok());
  // The row is chosen, but a table of one row has no second row to pair it with, so its orders are
  // dropped and only the count below shows that they were due.
  EXPECT_TRUE(lone->Orders("t", 0, 1).empty());
  EXPECT_EQ(lone->Unpartnered(), 3);  // every slot of the row is used up
  auto pair = NewSelector(policyOf({"L5"}, "100%"), BuiltIn(), view, seed::Draws("p"));
  ASSERT_TRUE(pair.ok());
  const std::vector<Order> orders = ordersOf(*pair, "t", 2);
  ASSERT_EQ(orders.size(), 2u);
  // Row 1 pairs with the row after it. Row 2 is the last and has none after it, so it pairs with
  // row 1 instead of being dropped.
  EXPECT_EQ(orders[0].Partner, 2);
  EXPECT_EQ(orders[1].Partner, 1);
  EXPECT_EQ(pair->Unpartnered(), 0);
  // Other layers never name a partner.
  auto other = NewSelector(policyOf({"L2"}, "100%"), BuiltIn(), view, seed::Draws("p"));
  // Rows are reported from 1, which leaves 0 free to mean that there is no partner.
  EXPECT_EQ(other->Orders("t", 0, 5).at(0).Partner, 0);
}

TEST(Selector, RowsShareChoosesTheSameRowsAsTheSeedShare) {
  const recipe::Policy policy = policyOf({"L2"}, "5%");
  auto selector = NewSelector(policy, BuiltIn(), people(), seed::Draws("rows"));
  ASSERT_TRUE(selector.ok());
  std::vector<std::int64_t> rows;
  // The policy asks for exactly one entry a row, so the number of orders is also the number of
  // chosen rows.
  for (const Order& o : ordersOf(*selector, "person", 100)) rows.push_back(o.Row);
  ASSERT_EQ(rows.size(), 5u);  // one row in each run of twenty
  // The draw is keyed by the table, row 0, no column and a purpose string. It has to match the key
  // the selector uses, because another key would pick other rows and the checks below would fail.
  const seed::Share share = seed::Draws("rows").Share({"person", 0, "", "corrupt:block"}, 5);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(share.Takes(rows[i] - 1));
    // Checks that the i-th chosen row lies in the i-th run of twenty. Row 47, for example, gives
    // (47 - 1) / 20 = 2, so it must be the third one chosen.
    EXPECT_EQ((rows[i] - 1) / 20, static_cast<std::int64_t>(i));
  }
  // A row below 0 is never chosen, not even when every row is.
  auto all = NewSelector(policyOf({"L2"}, "100%"), BuiltIn(), people(), seed::Draws("rows"));
  EXPECT_TRUE(all->Orders("person", -1, 10).empty());
  auto none = NewSelector(policyOf({"L2"}, "0%"), BuiltIn(), people(), seed::Draws("rows"));
  // A share of 0% is a valid policy that orders nothing, not a refused one.
  EXPECT_TRUE(ordersOf(*none, "person", 50).empty());
}

// Unchosen counts the rows from a row on that Orders gives nothing, up to the table's end:
// asked from every row, it agrees with Orders asked of each row in turn, and it leaves the
// orders the selector gives after it as they were.
TEST(Selector, UnchosenRowsAreTheRowsWithoutOrders) {
  constexpr std::int64_t kRows = 700;
  // The ends matter most: at 0% the count from a row reaches the end of the table, and at 100% it
  // is 0 from every row. The shares between them include some that do not divide the rows evenly.
  for (const char* rows : {"0%", "0.5%", "5%", "33.33%", "50.01%", "90%", "100%"}) {
    // L5 is left out because its entries can be dropped for want of a partner. With these layers,
    // a row that gives no orders is one that was not chosen.
    const recipe::Policy policy = policyOf({"L2", "L3"}, rows);
    auto ordering = NewSelector(policy, BuiltIn(), people(), seed::Draws("u"));
    // A second selector does the counting, so the Orders calls made on the first cannot influence
    // its answers.
    auto counting = NewSelector(policy, BuiltIn(), people(), seed::Draws("u"));
    ASSERT_TRUE(ordering.ok() && counting.ok());
    std::vector<bool> ordered;
    for (std::int64_t row = 0; row < kRows; ++row) ordered.push_back(!ordering->Orders("person", row, kRows).empty());
    for (std::int64_t row = 0; row < kRows; ++row) {
      // Counts forward to the next ordered row. If rows 3 and 7 have orders, the answer from row 4
      // is 3, and from row 7 it is 0.
      std::int64_t expected = 0;
      while (row + expected < kRows && !ordered[static_cast<std::size_t>(row + expected)]) ++expected;
      // Stops at the first wrong count, since one mistake would otherwise be reported again for
      // hundreds of rows.
      ASSERT_EQ(counting->Unchosen("person", row, kRows), expected) << rows << " from row " << row;
    }
    EXPECT_EQ(counting->Unchosen("person", kRows, kRows), 0) << rows;
    // Asking left nothing behind: the same orders as a selector never asked.
    auto fresh = NewSelector(policy, BuiltIn(), people(), seed::Draws("u"));
    for (std::int64_t row = 0; row < kRows; ++row) {
      ASSERT_EQ(counting->Orders("person", row, kRows), fresh->Orders("person", row, kRows)) << rows << " row " << row;
    }
  }
}

TEST(Selector, ColumnsAreDrawnFromTheCoveredOnesWithTheOthersInstead) {
  const View view({Table{"person",
                         {Field("id", "integer"), Field("name", "string"), Field("note", "string"),
                          Field("born", "date"), Field("pesel", "identifier", "PL.pesel")},
                         {"id"}}});
  // Each row's window moves on by one entry, so the sixty rows asked for below cover 62 places of
  // the walk in a row, room for every entry the test names.
  auto selector = NewSelector(policyOf({"UNI", "L3", "L0"}, "100%", recipe::PerRow::kAny), BuiltIn(), view, seed::Draws("c"));
  ASSERT_TRUE(selector.ok());
  std::map<std::string, std::vector<std::string>> fields;  // entry to the columns it landed on
  for (const Order& o : ordersOf(*selector, "person", 60)) {
    fields[o.Mutator].push_back(o.Field);
    if (o.Mutator == "UNI.emoji.basic") {
      EXPECT_TRUE(o.Field == "name" || o.Field == "note") << o.Field;
      // The covered column that was not drawn is kept as the alternative, so the two string
      // columns always appear as one field and one substitute.
      EXPECT_EQ(o.Instead, std::vector<std::string>{o.Field == "name" ? "note" : "name"});
    }
    if (o.Mutator == "L3.checksum.off_by_one") {
      // Only pesel follows a numbering scheme, so there is no second column to offer.
      EXPECT_EQ(o.Field, "pesel");
      EXPECT_TRUE(o.Instead.empty());
    }
    // Damage to the whole file aims at no column.
    if (o.Mutator == "L0.file.truncated") {
      EXPECT_EQ(o.Field, "");
    }
    // A date in the future covers dates; none is covered for a birth date beyond the column's
    // own type, so the typed column is named.
    if (o.Mutator == "L3.date.future_birthdate") {
      EXPECT_EQ(o.Field, "born");
    }
    // No column holds money: the first available column is named, for the engine to refuse.
    if (o.Mutator == "L3.currency.wrong_scale") {
      EXPECT_EQ(o.Field, "id");
    }
  }
  // The checks in the loop run only when their entry comes up. Without this, an entry that was
  // never ordered would pass unexamined.
  for (const char* id : {"L3.checksum.off_by_one", "L0.file.truncated", "L3.date.future_birthdate",
                         "L3.currency.wrong_scale"})
    EXPECT_FALSE(fields[id].empty()) << id << " was never ordered";
  // Both string columns are drawn now and then.
  const auto& emoji = fields["UNI.emoji.basic"];
  EXPECT_NE(std::find(emoji.begin(), emoji.end(), "name"), emoji.end());
  EXPECT_NE(std::find(emoji.begin(), emoji.end(), "note"), emoji.end());
}

TEST(Selector, ExclusionsMoveColumnsButNeverRowsOrEntries) {
  const recipe::Policy open = policyOf({"UNI", "L2"}, "10%", recipe::PerRow::kAny);
  recipe::Policy spared = open;
  spared.ExcludeFields = {"note"};
  auto a = NewSelector(open, BuiltIn(), people(), seed::Draws("x"));
  auto b = NewSelector(spared, BuiltIn(), people(), seed::Draws("x"));
  ASSERT_TRUE(a.ok() && b.ok());
  const std::vector<Order> first = ordersOf(*a, "person", 400);
  const std::vector<Order> second = ordersOf(*b, "person", 400);
  // The loop reads both lists by one index, so their lengths must agree first. The next check
  // keeps two empty lists from passing as equal.
  ASSERT_EQ(first.size(), second.size());
  ASSERT_FALSE(first.empty());
  bool moved = false;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].Row, second[i].Row);
    EXPECT_EQ(first[i].Mutator, second[i].Mutator);
    // An excluded column must be missing from the alternatives too, or the damage could still
    // reach it when the first column does not suit.
    EXPECT_NE(second[i].Field, "note");
    for (const std::string& f : second[i].Instead) EXPECT_NE(f, "note");
    moved = moved || first[i].Field != second[i].Field;
  }
  // Shows that the exclusion had an effect: some order that aimed at note in the open run must aim
  // elsewhere now.
  EXPECT_TRUE(moved);
  // The same seed and policy again: the same orders.
  auto again = NewSelector(open, BuiltIn(), people(), seed::Draws("x"));
  EXPECT_EQ(ordersOf(*again, "person", 400), first);
}

TEST(Selector, ColumnsTheDamageCannotStandOnAreNotCovered) {
  recipe::FieldInfo surname = Field("surname", "string");
  surname.NamePart = "surname";
  // Carries the same name part as surname and stands before it in the table, so only its
  // uniqueness keeps the null surname damage away from it.
  recipe::FieldInfo login = Field("login", "string");
  login.NamePart = "surname";
  login.Unique = true;
  // The one rule ties pesel to born and no rule mentions a gender. The id column comes first and
  // shares pesel's type, so it is the column named when an entry finds none that is covered.
  const View view({Table{"p",
                         {Field("id", "identifier"), login, surname, Field("pesel", "identifier", "PL.pesel"),
                          Field("born", "date")},
                         {"id"},
                         {recipe::Rule{"pesel", recipe::RuleKind::kMatches, {"born"}}}}});
  auto selector = NewSelector(policyOf({"REV", "L4"}, "100%", recipe::PerRow::kAny), BuiltIn(), view, seed::Draws("n"));
  ASSERT_TRUE(selector.ok());
  const std::vector<Order> orders = ordersOf(*selector, "p", 40);
  for (const char* id : {"REV.name.null_surname", "L4.coherence.national_id_vs_birthdate",
                         "L4.coherence.national_id_vs_gender"})
    EXPECT_TRUE(std::any_of(orders.begin(), orders.end(), [&](const Order& o) { return o.Mutator == id; })) << id;
  for (const Order& o : orders) {
    // The surname Null must be taken without question, so never on a unique column.
    if (o.Mutator == "REV.name.null_surname") {
      EXPECT_EQ(o.Field, "surname");
      EXPECT_TRUE(o.Instead.empty());
    }
    // The PESEL is tied to a date, so its birth date can be made to disagree; nothing ties it to
    // a gender, so the gender damage finds no covered column and names the typed one.
    if (o.Mutator == "L4.coherence.national_id_vs_birthdate") {
      EXPECT_EQ(o.Field, "pesel");
    }
    if (o.Mutator == "L4.coherence.national_id_vs_gender") {
      EXPECT_EQ(o.Field, "id");
      EXPECT_TRUE(o.Instead.empty());
    }
  }
}

TEST(Selector, ExpectCountsWhatTheOrdersWouldBe) {
  struct Case {
    recipe::Policy policy;
    std::int64_t rows;
  } cases[] = {
      {policyOf({"L2", "UNI"}, "5%"), 1000},
      {policyOf({"L2", "L5"}, "33.33%", recipe::PerRow::kAny), 97},
      {policyOf({"L5"}, "100%", recipe::PerRow::kAny), 1},
      {policyOf({"L5"}, "100%"), 2},
      {policyOf({"L2"}, "75%"), 40},
      {policyOf({"L2"}, "1e-400%"), 40},
      {policyOf({"SEC"}, "50%"), 40},
  };
  const View view({Table{"t", {Field("name", "string")}}});
  for (const Case& c : cases) {
    // Expect is given no view, only the table's name and row count, so its figures cannot depend
    // on columns. It must use the same seed and table name as the selector below to choose the
    // same rows.
    const auto expected = Expect(c.policy, BuiltIn(), seed::Draws("e"), "t", c.rows);
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(expected->Rows, c.rows);
    // What a selector does over the same table (the walk without entries is refused by the
    // selector, and orders nothing by Expect).
    auto selector = NewSelector(c.policy, BuiltIn(), view, seed::Draws("e"));
    // Reached by the policy whose only layer is SEC. Expect accepts it and counts no defects, so
    // there is no selector to compare the other figures with.
    if (!selector.ok()) {
      EXPECT_EQ(expected->Defects, 0);
      continue;
    }
    std::int64_t chosen = 0, defects = 0;
    for (std::int64_t r = 0; r < c.rows; ++r) {
      const std::int64_t before = selector->Unpartnered();
      const auto orders = selector->Orders("t", r, c.rows);
      // A chosen row can give no orders when its entries lack a partner, and then only the rise in
      // the count shows it was chosen. With L5 on a single row, the count goes from 0 to 3, so one
      // row is chosen and there are no defects.
      if (!orders.empty() || selector->Unpartnered() != before) ++chosen;
      defects += static_cast<std::int64_t>(orders.size());
    }
    EXPECT_EQ(expected->Chosen, chosen);
    EXPECT_EQ(expected->Defects, defects);
    EXPECT_EQ(expected->Unpartnered, selector->Unpartnered());
  }
  // A share that cannot be read is refused, not counted as a share of nothing.
  EXPECT_FALSE(Expect(policyOf({"L2"}, "abc%"), BuiltIn(), seed::Draws("e"), "t", 5).ok());
}

}  // namespace
}  // namespace rvane::damage
