/*
 * Drives Engine::ApplyInRow over small in-memory records and checks the manifest entry, the change
 * and the row's damage that come back. A Fixture ties together a one-table view, its column facts
 * and a registry of scripted mutators; a test registers its answers, builds an engine with the
 * capabilities it wants, then hands it a record and a RowDamage. Passing one RowDamage to several
 * calls plays several orders on one record. Engines view the registry and the catalog, so both
 * have to outlive them. Reasons are compared in full, so rewording one in the engine fails a test
 * here.
 */
#include "app/damage/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/damage/testing.h"

namespace rvane::damage {
namespace {

using enum catalog::Expectation;
using enum catalog::Confidence;

// The word of an entry's failure kind; empty for none.
std::string_view kindOf(const manifest::Defect& d) { return d.FailureKind ? manifest::Text(*d.FailureKind) : ""; }

using testing::BuiltIn;
using testing::Field;

// A mutator whose answer a test decides, by the value it is given.
class Scripted final : public mutator::Mutator {
 public:
  Scripted(std::string id, std::function<mutator::Outcome(const mutator::Target&)> answer)
      : id_(std::move(id)), answer_(std::move(answer)) {}
  std::string_view ID() const override { return id_; }
  // The answer runs as it was given, so a test can note what the engine handed over through a
  // capture.
  mutator::Outcome Damage(const mutator::Target& t) const override { return answer_(t); }

 private:
  std::string id_;
  std::function<mutator::Outcome(const mutator::Target&)> answer_;
};

// An identifier never added gives null, which is how a test makes a damage that nothing
// implements.
class Registry final : public Mutators {
 public:
  void Add(const std::string& id, std::function<mutator::Outcome(const mutator::Target&)> answer) {
    // A second Add of the same identifier changes nothing, since emplace keeps the first. Map
    // nodes stay where they are, so pointers from Lookup survive later additions. Tests still add
    // everything before building an engine, because the engine keeps a mutator pointer for each
    // entry it prepares.
    rows_.emplace(id, Scripted(id, std::move(answer)));
  }
  const mutator::Mutator* Lookup(std::string_view id) const override {
    // The map compares plain strings, so the view is copied into one to search with.
    const auto at = rows_.find(std::string(id));
    return at == rows_.end() ? nullptr : &at->second;
  }

 private:
  std::map<std::string, Scripted> rows_;
};

// Every mutator answers by appending "!" to a value that holds no "?", and finds a value with
// "?" unfit.
mutator::Outcome bang(const mutator::Target& t) {
  if (t.Value.find('?') != std::string_view::npos) return mutator::Outcome::Unfit("the value asks a question");
  return mutator::Outcome::Damaged(std::string(t.Value) + "!");
}

// A record as the damaging writer holds it: its columns with their values and schema facts.
class Record final : public Cells {
 public:
  // Keeps a reference to the columns but its own copy of the values: the fixture must outlive the
  // record.
  Record(const Columns& columns, std::map<std::string, std::string> values)
      : columns_(columns), values_(std::move(values)) {}
  bool Find(std::string_view column, Cell& cell) const override {
    const Column* c = columns_.Find(column);
    // Filled before the value is looked for, so a column missing from the record still reports its
    // schema facts. One missing from the schema gets Undescribed() and not null, as "nowhere" does
    // in the first test.
    cell.Column = c != nullptr ? c : &Undescribed();
    const auto at = values_.find(std::string(column));
    if (at == values_.end()) return false;
    // A view into this record's map, good for as long as the record lives.
    cell.Value = at->second;
    // The cell's row is 0 in every record here, while the orders say row 3. The entry's location
    // comes from the order and the mutator sees this coordinate, so a mix-up of the two shows in
    // the expected values.
    cell.At = {columns_.Entity(), 0, at->first, "corrupt"};
    return true;
  }

 private:
  const Columns& columns_;
  std::map<std::string, std::string> values_;
};

Order orderOf(std::string mutator, std::string field, std::vector<std::string> instead = {}) {
  Order o;
  o.Mutator = std::move(mutator);
  o.Entity = "person";
  o.Row = 3;
  o.Field = std::move(field);
  o.Instead = std::move(instead);
  // Reads o.Mutator because the parameter was moved from above. Two orders of the same damage
  // therefore share an identifier, for example "person-3-L2.test.bang".
  o.ID = "person-3-" + o.Mutator;
  return o;
}

// A string column with a declared limit. The unit decides what is counted: "abc" followed by two
// accented letters is 5 characters but 7 bytes.
recipe::FieldInfo sized(std::string name, std::int64_t max, std::string unit) {
  recipe::FieldInfo f = Field(std::move(name), "string");
  f.MaxLength = max;
  f.HasMaxLength = true;
  f.LengthUnit = std::move(unit);
  return f;
}

struct Fixture {
  testing::View view;
  Columns columns;
  Registry registry;

  // The columns are built from the view, and members are initialised in the order they are
  // declared, so view has to stay declared before columns.
  explicit Fixture(testing::Table table) : view({std::move(table)}), columns(view, "person") {}
  // Gives no schemes and no typed table, so neither can cause a refusal. The seed "engine" is
  // repeated by the test of the seeded order, which works out the engine's draw for itself; change
  // both together.
  Engine engine(std::vector<capability::Name> can, const catalog::Catalog& described = BuiltIn()) const {
    return Engine(described, registry, nullptr, capability::NewSet(can), seed::Draws("engine"));
  }
};

// Orders that a check must stop before the mutator's answer counts. Cases that fail two checks at
// once fix which one speaks first: a missing implementation before the run's capabilities, and the
// column's type and scheme before what the damage needs of the column.
TEST(Engine, RefusalsBeforeDamageInTheirOrder) {
  recipe::FieldInfo surname = Field("surname", "string");
  surname.NamePart = "surname";
  // Being unique is what bars this column from the surname damage; its name part alone would not
  // produce the expected reason.
  surname.Unique = true;
  recipe::FieldInfo sex = Field("sex", "string");
  sex.Closed = true;
  // The one rule ties pesel to born and to no column of genders, so on the same column the birth
  // date damage goes through and the gender damage is refused.
  Fixture f(testing::Table{"person",
                           {Field("note", "string"), Field("count", "integer"), Field("loose", ""),
                            Field("code", "identifier"), Field("pesel", "identifier", "PL.pesel"),
                            Field("born", "date"), surname, sex},
                           {},
                           {recipe::Rule{"pesel", recipe::RuleKind::kMatches, {"born"}}}});
  // L2.enum.outside_set is left out, so the first case meets a damage without an implementation.
  // No value in the record below holds "?", so bang would damage each of them and a refusal can
  // only come from the engine's own checks.
  for (const char* id : {"L3.checksum.off_by_one", "L2.string.empty", "UNI.emoji.basic", "REV.name.null_surname",
                         "L4.coherence.national_id_vs_gender", "L4.coherence.national_id_vs_birthdate"})
    f.registry.Add(id, bang);
  // With every known capability on offer the run itself lacks nothing, and a run_lacks_capability
  // answer must then be about the column.
  const std::vector<capability::Name> everything = capability::KnownNames();
  struct Case {
    std::string mutator, field;
    // What the run offers. Empty means a run that offers nothing, as in the first L2.string.empty
    // case; the second offers the capability and fails on the column instead.
    std::vector<capability::Name> can;
    std::string kind, reason;
  } cases[] = {
      // Nothing implements it: that comes first, whatever else the run lacks.
      {"L2.enum.outside_set", "note", {}, "unimplemented",
       "this build carries no implementation of this damage, only its description"},
      {"L3.checksum.off_by_one", "code", {"identifier.check-digit"}, "scheme_not_covered",
       "the field holds values of no numbering scheme and this damage applies to PL.pesel or PL.nip or PL.regon "
       "or PL.id_card or US.aba or iban or vin or imei or ean or isbn or card"},
      {"L2.string.empty", "note", {}, "run_lacks_capability",
       "this damage needs a column declared as required, which this run does not have"},
      {"L2.string.empty", "note", {"schema.required-fields"}, "run_lacks_capability",
       "this damage needs to land on a column declared as required, and the column \"note\" is not one"},
      {"UNI.emoji.basic", "count", everything, "field_type_not_covered",
       "the field is integer and this damage applies to string"},
      {"UNI.emoji.basic", "loose", everything, "field_type_not_covered",
       "the field is of no declared type and this damage applies to string"},
      {"UNI.emoji.basic", "nowhere", everything, "field_type_not_covered",
       "the field is of no declared type and this damage applies to string"},
      {"REV.name.null_surname", "surname", everything, "run_lacks_capability",
       "this damage needs to land on a column that is neither unique nor part of the primary key, and the column "
       "\"surname\" is not one"},
      {"L4.coherence.national_id_vs_gender", "pesel", everything, "run_lacks_capability",
       "this damage needs to land on a column tied by a consistency rule to a column of genders, and the column "
       "\"pesel\" is not one"},
      // What the damage itself needs of a column is asked only of a column of its type and scheme.
      {"L4.coherence.national_id_vs_birthdate", "code", everything, "scheme_not_covered",
       "the field holds values of no numbering scheme and this damage applies to PL.pesel"},
      {"L4.coherence.national_id_vs_gender", "note", everything, "field_type_not_covered",
       "the field is string and this damage applies to identifier"},
      {"UNI.emoji.basic", "sex", everything, "run_lacks_capability",
       "this damage needs to land on a column of free text rather than of values from a closed set or of one "
       "fixed shape, and the column \"sex\" is not one"},
  };
  for (const Case& c : cases) {
    // The capabilities are fixed when an engine is built, so each case needs its own.
    const Engine engine = f.engine(c.can);
    const Record record(f.columns, {{"note", "n"}, {"count", "1"}, {"loose", "l"}, {"code", "c"},
                                    {"pesel", "p"}, {"born", "b"}, {"surname", "s"}, {"sex", "x"}});
    RowDamage row;
    const Applied a = engine.ApplyInRow(orderOf(c.mutator, c.field), record, row);
    EXPECT_FALSE(a.Entry.Applied) << c.mutator;
    EXPECT_FALSE(a.Write);
    EXPECT_EQ(kindOf(a.Entry), c.kind) << c.mutator << " on " << c.field;
    EXPECT_EQ(a.Entry.FailureReason, c.reason);
    // A refused order changes nothing, so its entry may not claim a value after.
    EXPECT_FALSE(a.Entry.HasValueAfter);
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // on an empty list.
    EXPECT_TRUE(a.Entry.Problems().empty()) << a.Entry.Problems().front();
  }
  // The birth date damage on the tied PESEL passes every check and reaches its mutator.
  const Record record(f.columns, {{"pesel", "44051401458"}});
  RowDamage row;
  const Applied a = f.engine(everything).ApplyInRow(orderOf("L4.coherence.national_id_vs_birthdate", "pesel"), record, row);
  EXPECT_TRUE(a.Entry.Applied);
  EXPECT_EQ(a.Change, (Change{"pesel", "44051401458!"}));
}

// The layer is the text before the first point, "X9" for "X9.foo.bar". Without a point, or with
// nothing before it, the whole identifier stands in, so the layer is not left empty. The registry
// is empty as well, so this also shows that "undescribed" wins over "unimplemented".
TEST(Engine, AnUndescribedOrderIsRecordedAsSuch) {
  Fixture f(testing::Table{"person", {Field("note", "string")}});
  const Record record(f.columns, {{"note", "n"}});
  struct Case {
    std::string id, layer;
  } cases[] = {{"X9.foo.bar", "X9"}, {"nopoint", "nopoint"}, {".lead", ".lead"}};
  for (const Case& c : cases) {
    RowDamage row;
    const Applied a = f.engine({}).ApplyInRow(orderOf(c.id, "note"), record, row);
    EXPECT_EQ(a.Entry.Mutator, c.id);
    EXPECT_EQ(a.Entry.Layer, c.layer);
    // With no catalog entry to read them from, the expectation and confidence fall back to these
    // fixed values.
    EXPECT_EQ(a.Entry.Expectation, kRejection);
    EXPECT_EQ(a.Entry.Confidence, kSoft);
    EXPECT_EQ(a.Entry.Rationale, "Damage this build cannot describe was ordered.");
    EXPECT_EQ(a.Entry.FailureReason, "no entry in the corruption catalog carries this identifier");
    EXPECT_EQ(kindOf(a.Entry), "undescribed");
    EXPECT_EQ(a.Entry.Location.Row, 3);
    EXPECT_FALSE(a.Write);
  }
}

TEST(Engine, AnAppliedDefectCarriesWhatTheFileNowHolds) {
  catalog::Entry cut = testing::Entry("L2.test.cut");
  // The entry of a damage that cannot be undone leaves out the value before, which the second half
  // checks.
  cut.Reversible = false;
  const catalog::Catalog described = testing::Made({testing::Entry("L2.test.bang"), cut});
  Fixture f(testing::Table{"person", {Field("note", "string")}});
  f.registry.Add("L2.test.bang", bang);
  // Damages to an empty text, which only HasValueAfter can tell from having no value at all.
  f.registry.Add("L2.test.cut", [](const mutator::Target&) { return mutator::Outcome::Damaged(""); });
  const Engine engine = f.engine({}, described);
  const Record record(f.columns, {{"note", "n"}});
  Order order = orderOf("L2.test.bang", "note");
  // The partner row turns into one related location, row 4 in the order's own table.
  order.Partner = 4;
  RowDamage row;
  const Applied a = engine.ApplyInRow(order, record, row);
  EXPECT_TRUE(a.Write);
  EXPECT_EQ(a.Change, (Change{"note", "n!"}));
  const manifest::Defect& d = a.Entry;
  EXPECT_EQ(d.ID, "person-3-L2.test.bang");
  EXPECT_EQ(d.Location.Entity, "person");
  EXPECT_EQ(d.Location.Row, 3);
  EXPECT_EQ(d.Location.Field, "note");
  // An assertion and not an expectation, so the test stops here before it indexes an empty list.
  ASSERT_EQ(d.Location.Related.size(), 1u);
  EXPECT_EQ(d.Location.Related[0].Row, 4);
  EXPECT_EQ(d.Location.Related[0].Entity, "person");
  EXPECT_TRUE(d.Applied);
  EXPECT_TRUE(d.HasValueBefore);
  EXPECT_EQ(d.ValueBefore, "n");
  EXPECT_EQ(d.ValueAfter, "n!");
  EXPECT_EQ(d.Rationale, "A damage made for a test.");
  EXPECT_TRUE(d.FailureReason.empty());
  EXPECT_EQ(d.FailureKind, std::nullopt);
  // Not reversible: no value before; an empty value after is still there.
  row.Clear();
  // Works only because the row was cleared: note already carries the first damage, and this order
  // names no other column to move to.
  const Applied b = engine.ApplyInRow(orderOf("L2.test.cut", "note"), record, row);
  EXPECT_FALSE(b.Entry.HasValueBefore);
  EXPECT_TRUE(b.Entry.HasValueAfter);
  EXPECT_EQ(b.Entry.ValueAfter, "");
  EXPECT_TRUE(b.Write);
}

// Columns with limits in different units and values chosen to land on either side of them. The
// length is checked on the damaged value, after the mutator has answered.
TEST(Engine, AValueTooLongForItsColumnIsDeclinedAndTheOtherColumnsTried) {
  Fixture f(testing::Table{"person", {sized("short", 5, "bytes"), sized("wide", 50, "characters"),
                                      sized("grapheme", 3, "graphemes"), sized("decomposed", 3, "graphemes")}});
  // Adds two letters that take two bytes each in UTF-8. "abc" becomes 7 bytes, over the 5 of
  // short, but 5 characters, well within the 50 of wide.
  f.registry.Add("UNI.emoji.basic", [](const mutator::Target& t) {
    return mutator::Outcome::Damaged(std::string(t.Value) + "\u00e9\u00e9");
  });
  // Adds ten characters, so "abc" in short becomes 13 bytes against a limit of 5.
  f.registry.Add("L2.string.exceeds_maxlength", [](const mutator::Target& t) {
    return mutator::Outcome::Damaged(std::string(t.Value) + "xxxxxxxxxx");
  });
  const Engine engine = f.engine(capability::KnownNames());
  const Record record(f.columns, {{"short", "abc"}, {"wide", "abc"}, {"grapheme", "e"}, {"decomposed", "e\u0301"}});
  // The first refusal leaves no mark on the row, so the next order can use it without a clear.
  RowDamage row;
  // Alone, the aimed column's refusal.
  Applied a = engine.ApplyInRow(orderOf("UNI.emoji.basic", "short"), record, row);
  EXPECT_FALSE(a.Entry.Applied);
  EXPECT_EQ(kindOf(a.Entry), "declined_by_mutator");
  EXPECT_EQ(a.Entry.FailureReason,
            "with this damage the value would be 7 bytes long, and the column allows at most 5, so the application "
            "would be right to refuse it for its length rather than for this damage");
  // In graphemes a value fits for certain only when its characters fit as well: e and two more
  // letters do, e with a combining accent and two more letters make 3 graphemes but 4 characters.
  a = engine.ApplyInRow(orderOf("UNI.emoji.basic", "grapheme"), record, row);
  EXPECT_TRUE(a.Entry.Applied);
  row.Clear();
  a = engine.ApplyInRow(orderOf("UNI.emoji.basic", "decomposed"), record, row);
  EXPECT_FALSE(a.Entry.Applied);
  EXPECT_EQ(kindOf(a.Entry), "declined_by_mutator");
  EXPECT_EQ(a.Entry.FailureReason,
            "with this damage the value would be 3 graphemes but 4 characters long, and the column allows at most 3 "
            "graphemes, so an application that counts characters would be right to refuse it for its length, and "
            "this build cannot promise that it fits");
  // With another column, that one carries it and the entry names it.
  a = engine.ApplyInRow(orderOf("UNI.emoji.basic", "short", {"wide"}), record, row);
  // The order still aims at short; its refusal there for length sends it on to wide.
  EXPECT_TRUE(a.Entry.Applied);
  EXPECT_EQ(a.Entry.Location.Field, "wide");
  EXPECT_EQ(a.Change, (Change{"wide", "abc\u00e9\u00e9"}));
  // Going past the limit is the damage itself, so it is never refused for its length.
  row.Clear();
  a = engine.ApplyInRow(orderOf("L2.string.exceeds_maxlength", "short"), record, row);
  // The same column that refused 7 bytes now takes 13, so the exemption belongs to the damage and
  // not to the column.
  EXPECT_TRUE(a.Entry.Applied);
}

// Works out which column the engine should try first and then makes more and more columns unfit,
// to see it try the first, fall to the second and finally give up.
TEST(Engine, OtherColumnsAreTriedInASeededOrder) {
  Fixture f(testing::Table{"person", {Field("a", "string"), Field("b", "string"), Field("c", "string")}});
  f.registry.Add("UNI.emoji.basic", bang);
  const Engine engine = f.engine(capability::KnownNames());
  const Order order = orderOf("UNI.emoji.basic", "a", {"b", "c"});
  // The first try draws among the two others at purpose "corrupt:field:1", keyed on the 1-based
  // row and the entry.
  const std::int64_t d =
      seed::Draws("engine").IntN({"person", 3, "UNI.emoji.basic", "corrupt:field:1"}, 2);
  const std::string firstTried = d == 0 ? "b" : "c";
  const std::string secondTried = d == 0 ? "c" : "b";
  {
    // The "?" makes bang find a unfit, which is what sends the order to the others.
    const Record record(f.columns, {{"a", "?"}, {"b", "b"}, {"c", "c"}});
    RowDamage row;
    const Applied a = engine.ApplyInRow(order, record, row);
    EXPECT_EQ(a.Entry.Location.Field, firstTried);
    EXPECT_EQ(a.Change.Value, firstTried + "!");
  }
  {
    std::map<std::string, std::string> values = {{"a", "?"}, {"b", "b"}, {"c", "c"}};
    // Now the first column tried is unfit too, and one candidate is left.
    values[firstTried] = "?";
    const Record record(f.columns, values);
    RowDamage row;
    EXPECT_EQ(engine.ApplyInRow(order, record, row).Entry.Location.Field, secondTried);
  }
  {
    const Record record(f.columns, {{"a", "?"}, {"b", "?"}, {"c", "?"}});
    RowDamage row;
    const Applied a = engine.ApplyInRow(order, record, row);
    EXPECT_FALSE(a.Entry.Applied);
    EXPECT_FALSE(a.Write);
    // When all fail, the entry returns to the aimed column and gives that column's reason, with
    // one sentence added about the others. It does not name the last column tried.
    EXPECT_EQ(a.Entry.Location.Field, "a");
    EXPECT_EQ(a.Entry.FailureReason,
              "the value asks a question. The other columns of this row that this damage covers were tried as "
              "well, and none of them could carry it");
    // Without other columns, the aimed column's refusal alone.
    EXPECT_EQ(engine.ApplyInRow(orderOf("UNI.emoji.basic", "a"), record, row).Entry.FailureReason,
              "the value asks a question");
  }
}

// Follows the row's damage through four orders: a is taken, then b, then nothing is left, then a
// clear frees both.
TEST(Engine, OneCellTakesOneDefect) {
  Fixture f(testing::Table{"person", {Field("a", "string"), Field("b", "string")}});
  f.registry.Add("UNI.emoji.basic", bang);
  f.registry.Add("UNI.emoji.zwj_sequence", bang);
  const Engine engine = f.engine(capability::KnownNames());
  const Record record(f.columns, {{"a", "x"}, {"b", "y"}});
  RowDamage row;
  // Marks a as damaged in the row; the later orders depend on it.
  EXPECT_TRUE(engine.ApplyInRow(orderOf("UNI.emoji.basic", "a"), record, row).Write);
  EXPECT_TRUE(row.Holds("a"));
  // A second damage aimed at the same cell moves to another column it covers...
  const Applied moved = engine.ApplyInRow(orderOf("UNI.emoji.zwj_sequence", "a", {"b"}), record, row);
  EXPECT_TRUE(moved.Write);
  EXPECT_EQ(moved.Entry.Location.Field, "b");
  // ...and with none left it is recorded as not applied, saying why.
  const Applied refused = engine.ApplyInRow(orderOf("UNI.emoji.zwj_sequence", "a", {"b"}), record, row);
  EXPECT_FALSE(refused.Entry.Applied);
  EXPECT_FALSE(refused.Write);
  EXPECT_EQ(kindOf(refused.Entry), "declined_by_mutator");
  EXPECT_EQ(refused.Entry.FailureReason,
            "the column already carries other damage in this record, and damaging a damaged value would leave the "
            "manifest describing a value the file does not hold. The other columns of this row that this damage "
            "covers were tried as well, and none of them could carry it");
  // The next record starts afresh.
  row.Clear();
  // The record still reads "x" in a, since a change is returned to the caller and not written into
  // the record.
  EXPECT_TRUE(engine.ApplyInRow(orderOf("UNI.emoji.zwj_sequence", "a"), record, row).Write);
}

// Rejection entries owe a refusal, acceptance and warning entries both owe a taking. The first
// damage applied settles which of the two the record owes, and later orders must agree with it.
TEST(Engine, OneRecordGetsOneAnswer) {
  Fixture f(testing::Table{"person", {Field("a", "string"), Field("b", "string"), Field("c", "string")}});
  // rejection, acceptance and warning entries, all implemented.
  const catalog::Catalog described = testing::Made({testing::Entry("L2.test.refuse", kRejection),
                                                    testing::Entry("L2.test.take", kAcceptance),
                                                    testing::Entry("L2.test.mark", kWarning)});
  for (const char* id : {"L2.test.refuse", "L2.test.take", "L2.test.mark"}) f.registry.Add(id, bang);
  const Engine engine = f.engine({}, described);
  const Record record(f.columns, {{"a", "x"}, {"b", "y"}, {"c", "z"}});
  {
    RowDamage row;
    EXPECT_TRUE(engine.ApplyInRow(orderOf("L2.test.take", "a"), record, row).Write);
    EXPECT_TRUE(engine.ApplyInRow(orderOf("L2.test.mark", "b"), record, row).Write);  // take and mark agree
    // The value "z" in c is fit and undamaged, so only the answer already owed stands in the way.
    // The reason carries no sentence about other columns, which shows the engine stopped before
    // trying them.
    const Applied refused = engine.ApplyInRow(orderOf("L2.test.refuse", "c", {"a", "b"}), record, row);
    EXPECT_FALSE(refused.Write);
    EXPECT_EQ(refused.Entry.Location.Field, "c");  // no other column is tried: none would help
    EXPECT_EQ(kindOf(refused.Entry), "declined_by_mutator");
    EXPECT_EQ(refused.Entry.FailureReason,
              "the record already carries damage the application is expected to take, and a record gets one "
              "answer, so damage it is expected to refuse cannot be judged beside it");
  }
  {
    RowDamage row;
    EXPECT_TRUE(engine.ApplyInRow(orderOf("L2.test.refuse", "a"), record, row).Write);
    // Two refusals on different cells agree, so the second is applied as well.
    EXPECT_TRUE(engine.ApplyInRow(orderOf("L2.test.refuse", "b"), record, row).Write);
    // A warning is judged as a taking here, just as it was beside the acceptance above.
    EXPECT_EQ(engine.ApplyInRow(orderOf("L2.test.mark", "c"), record, row).Entry.FailureReason,
              "the record already carries damage the application is expected to refuse, and a record gets one "
              "answer, so damage it is expected to take cannot be judged beside it");
  }
  {
    // A refused order sets no answer.
    RowDamage row;
    const Record questions(f.columns, {{"a", "?"}, {"b", "y"}});
    // The "?" makes the mutator decline. The answer is settled only by damage that was applied, so
    // the opposite damage still fits on b.
    EXPECT_FALSE(engine.ApplyInRow(orderOf("L2.test.refuse", "a"), questions, row).Write);
    EXPECT_TRUE(engine.ApplyInRow(orderOf("L2.test.take", "b"), questions, row).Write);
  }
}

TEST(Engine, NothingIsAppliedWhereTheRecordHasNoValue) {
  Fixture f(testing::Table{"person", {Field("a", "string"), Field("b", "string")}});
  f.registry.Add("UNI.emoji.basic", bang);
  const Engine engine = f.engine(capability::KnownNames());
  const Record record(f.columns, {{"b", "y"}});  // the schema has a, the record does not
  RowDamage row;
  // The schema's facts about a are filled in although the value is missing, so the order passes
  // the type check and is refused for the missing value, not for an undeclared type.
  Applied a = engine.ApplyInRow(orderOf("UNI.emoji.basic", "a"), record, row);
  EXPECT_FALSE(a.Entry.Applied);
  EXPECT_FALSE(a.Write);
  EXPECT_EQ(a.Entry.FailureReason, "the record has no column \"a\", so there is no value to write this damage into");
  // A missing value counts as a refusal that another column can make good. The row needs no clear,
  // as nothing has been applied yet.
  a = engine.ApplyInRow(orderOf("UNI.emoji.basic", "a", {"b"}), record, row);
  EXPECT_TRUE(a.Write);
  EXPECT_EQ(a.Entry.Location.Field, "b");
}

// Captures what reaches the mutator, to check the cell's value and coordinate, the column's scheme
// and the entry's default parameters in one string.
TEST(Engine, TheMutatorIsGivenTheCellTheSchemeAndTheDefaults) {
  class Schemes final : public provider::Schemes {
   public:
    // Notes the name asked for and answers null. The order is still expected to be applied, so the
    // engine has to go on when a scheme is not found.
    const provider::Scheme* SchemeNamed(std::string_view scheme) const override {
      asked = std::string(scheme);
      return nullptr;
    }
    // Mutable because the lookup that writes it is const.
    mutable std::string asked;
  } schemes;
  Fixture f(testing::Table{"person", {Field("pesel", "identifier", "PL.pesel")}});
  std::string seen;
  // Holds references to locals of this test, so the registry must not be used after they are gone.
  f.registry.Add("L3.checksum.off_by_one", [&](const mutator::Target& t) {
    seen = std::string(t.Value) + "|" + std::string(t.At.Entity) + "|" + std::to_string(t.At.Row) + "|" +
           std::string(t.At.Field) + "|" + std::string(t.At.Purpose) + "|" +
           std::string(t.Params.Text("position").value_or("none")) + "|" + t.Field.Scheme;
    return mutator::Outcome::Damaged("changed");
  });
  // Built by hand because the fixture's engine() passes no schemes.
  const Engine engine(BuiltIn(), f.registry, &schemes, capability::NewSet(capability::KnownNames()),
                      seed::Draws("s"));
  const Record record(f.columns, {{"pesel", "44051401458"}});
  RowDamage row;
  EXPECT_TRUE(engine.ApplyInRow(orderOf("L3.checksum.off_by_one", "pesel"), record, row).Write);
  // Row 0 is the cell's, not the order's 3. "last" was not set by the order, so it comes from the
  // catalog entry's defaults; "none" here would mean they were not passed on.
  EXPECT_EQ(seen, "44051401458|person|0|pesel|corrupt|last|PL.pesel");
  EXPECT_EQ(schemes.asked, "PL.pesel");
}

}  // namespace
}  // namespace rvane::damage
