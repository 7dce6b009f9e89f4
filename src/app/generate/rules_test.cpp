/*
 * Runs the rule functions against one shared FakeValues source whose generators play and read
 * roles in different combinations. In the table tests a case gives fields and rules or a question
 * about them, and the loop compares the answer with the expected rules, notes, positions or error
 * text, printing the case's name or inputs on failure. Expected messages are compared as whole
 * strings, so a change of wording in the code fails here. One circle test passes the output of
 * Rules on to InAgreementOrder and so checks the two steps together. The tests share only
 * constants and do not depend on the order they run in.
 */
#include "app/generate/rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/generate/fake_values.h"

namespace rvane::recipe {
// Rules printed as the recipe writes them, so that a failed comparison reads at once.
void PrintTo(const Rule& rule, std::ostream* out) {
  *out << rule.Field << ' ' << String(rule.Kind) << ": [";
  // The separator goes before each partner but the first, so an empty list prints as [] and two
  // partners as [birth, sex].
  for (std::size_t i = 0; i < rule.With.size(); ++i) *out << (i > 0 ? ", " : "") << rule.With[i];
  *out << ']';
}
}  // namespace rvane::recipe

namespace rvane::generate {
namespace {

using recipe::Rule;
using recipe::RuleKind;

// The generators every case draws from. The empty name answers a role on purpose: a field
// without a generator plays none whatever the source would say.
const FakeValues& source() {
  // The lambda runs once, on the first call, and later calls return a reference to the same
  // object.
  static const FakeValues kValues = [] {
    // After its name, a generator is given the role it plays and then the roles it reads. The
    // order of the roles read matters: pesel reads birth_date before gender, and the expected
    // partner lists and notes follow that order.
    FakeValues v;
    v.Generator("birth_date", "birth_date")
        .Generator("gender", "gender")
        .Generator("pesel", "", {"birth_date", "gender"})
        .Generator("name", "")
        .Generator("anniversary", "birth_date", {"birth_date"})  // plays the role it reads
        .Generator("dated", "birth_date", {"gender"})
        .Generator("a_gen", "ra", {"rb"})  // a and b read each other's roles
        .Generator("b_gen", "rb", {"ra"})
        .Generator("", "birth_date");
    return v;
  }();
  return kValues;
}

// With no second argument the generator stays empty, which is how the cases write a field that
// plays no role and reads none, such as plain.
recipe::Field F(std::string name, std::string generator = "") {
  return recipe::Field{.Name = std::move(name), .Generator = std::move(generator)};
}
Rule Matches(std::string field, std::vector<std::string> with) {
  return Rule{.Field = std::move(field), .Kind = RuleKind::kMatches, .With = std::move(with)};
}
// Has the same shape as Matches but the kind that Keep leaves as written; the ordering treats both
// kinds alike.
Rule DerivedFrom(std::string field, std::vector<std::string> with) {
  return Rule{.Field = std::move(field), .Kind = RuleKind::kDerivedFrom, .With = std::move(with)};
}
// The fixed name person is what puts entities.person into the expected notes and errors. Neither
// list is checked here, so a case can write a rule for a field that does not exist.
recipe::Entity person(std::vector<recipe::Field> fields, std::vector<Rule> rules) {
  return recipe::Entity{.Name = "person", .Fields = std::move(fields), .Consistency = std::move(rules)};
}

// Field sets the cases share.
const recipe::Field kBirth = F("birth", "birth_date");
const recipe::Field kSex = F("sex", "gender");
// Of the three shared fields, the one whose generator reads roles: it follows birth and then sex
// when each role has a single player.
const recipe::Field kPesel = F("pesel", "pesel");

TEST(Keep, EffectiveAndAddedRules) {
  struct Case {
    const char* name;
    std::vector<recipe::Field> fields;
    std::vector<Rule> rules;
    // The whole effective list, recipe rules included, in the order Keep must return it.
    std::vector<Rule> want;
    // Only what Keep contributed: for an extended rule just the new partners, for an implied rule
    // the rule itself.
    std::vector<Rule> added;
  };
  // In the case with two rules for pesel, the first names birth and gains sex, the second names
  // sex and gains birth. Each rule is measured by its own partners, so both are extended although
  // together they cover both roles. In the ann cases the generator both plays and reads
  // birth_date: ann can be pesel's partner but not its own, so beside pesel it gets no rule, and
  // beside born it follows born.
  const Case cases[] = {
      {"the one player of a read role becomes a partner",
       {kBirth, kPesel}, {}, {Matches("pesel", {"birth"})}, {Matches("pesel", {"birth"})}},
      {"partners come in the order the generator reads their roles",
       {kSex, kPesel, kBirth}, {}, {Matches("pesel", {"birth", "sex"})}, {Matches("pesel", {"birth", "sex"})}},
      {"a written rule is extended and only the extension is added",
       {kBirth, kPesel, kSex}, {Matches("pesel", {"birth"})},
       {Matches("pesel", {"birth", "sex"})}, {Matches("pesel", {"sex"})}},
      {"a written rule that covers every role stays as written",
       {kBirth, kPesel, kSex}, {Matches("pesel", {"sex", "birth"})}, {Matches("pesel", {"sex", "birth"})}, {}},
      {"a role two fields play gets no partner, the others still do",
       {F("born", "birth_date"), F("dob", "birth_date"), kPesel, kSex}, {},
       {Matches("pesel", {"sex"})}, {Matches("pesel", {"sex"})}},
      {"only ambiguous roles: nothing is added",
       {F("born", "birth_date"), F("dob", "birth_date"), kPesel}, {}, {}, {}},
      {"derived_from is never extended and its subject gets no implied rule",
       {kBirth, kPesel, kSex}, {DerivedFrom("pesel", {"birth"})}, {DerivedFrom("pesel", {"birth"})}, {}},
      {"a field is not made its own partner",
       {F("ann", "anniversary"), kPesel}, {}, {Matches("pesel", {"ann"})}, {Matches("pesel", {"ann"})}},
      {"a field that plays a role it reads follows the one other player",
       {F("ann", "anniversary"), F("born", "birth_date")}, {},
       {Matches("ann", {"born"})}, {Matches("ann", {"born"})}},
      {"a rule whose subject names no field is kept as written",
       {kBirth, kPesel}, {Matches("ghost", {"birth"})},
       {Matches("ghost", {"birth"}), Matches("pesel", {"birth"})}, {Matches("pesel", {"birth"})}},
      {"a partner that names no field covers no role",
       {kBirth, kPesel}, {Matches("pesel", {"ghost"})},
       {Matches("pesel", {"ghost", "birth"})}, {Matches("pesel", {"birth"})}},
      {"a field without a generator plays no role",
       {kBirth, F("plain"), kPesel}, {}, {Matches("pesel", {"birth"})}, {Matches("pesel", {"birth"})}},
      {"a subject without a generator is not extended",
       {F("plain"), kBirth}, {Matches("plain", {"birth"})}, {Matches("plain", {"birth"})}, {}},
      {"recipe rules first, then the added ones in field order",
       {F("p2", "pesel"), kBirth, F("p1", "pesel"), F("p3", "pesel")}, {Matches("p3", {"birth"})},
       {Matches("p3", {"birth"}), Matches("p2", {"birth"}), Matches("p1", {"birth"})},
       {Matches("p2", {"birth"}), Matches("p1", {"birth"})}},
      {"two rules with one subject are extended each on its own",
       {kBirth, kSex, kPesel}, {Matches("pesel", {"birth"}), Matches("pesel", {"sex"})},
       {Matches("pesel", {"birth", "sex"}), Matches("pesel", {"sex", "birth"})},
       {Matches("pesel", {"sex"}), Matches("pesel", {"birth"})}},
      {"generators that read nothing need no rule",
       {kBirth, kSex, F("nm", "name")}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    // person takes its arguments by value, so the case's lists stay intact and c.rules can serve
    // below as the state before the call.
    const recipe::Entity entity = person(c.fields, c.rules);
    const Kept kept = Keep(entity, source());
    EXPECT_EQ(kept.Rules, c.want) << c.name;
    EXPECT_EQ(kept.Added, c.added) << c.name;
    // Rules returns the first list of Keep, so the same expectation has to hold for both.
    EXPECT_EQ(Rules(entity, source()), c.want) << c.name;
    EXPECT_EQ(entity.Consistency, c.rules) << c.name << ": the recipe's rules changed";
  }
}

TEST(Unsure, NotesOnRolesMoreThanOneFieldPlays) {
  const recipe::Field born = F("born", "birth_date");
  const recipe::Field dob = F("dob", "birth_date");
  // The part of a note between its candidates and its example. The first case spells out the whole
  // text; the later ones build it from this piece.
  const std::string neither = ", so it follows neither. Write which one under consistency, for example ";
  struct Case {
    const char* name;
    std::vector<recipe::Field> fields;
    std::vector<Rule> rules;
    std::vector<Note> want;
  };
  // Candidates come in field order, not sorted: fields c, a, b give "c or a or b", and the example
  // takes c. A rule of the field itself settles a role when one of its partners plays it; another
  // field's rule, or a partner that names no field, does not. For ann beside born and dob, two
  // candidates remain once ann is left out, so a note is due; beside born alone one remains and
  // there is none.
  const Case cases[] = {
      {"two players of the birth date",
       {born, dob, kPesel}, {},
       {{"entities.person.fields.pesel",
         "pesel could follow born or dob, so it follows neither. Write which one under consistency, "
         "for example pesel matches: [born]"}}},
      {"a matches rule naming one player settles it", {born, dob, kPesel}, {Matches("pesel", {"born"})}, {}},
      {"a derived_from rule naming one player settles it too",
       {born, dob, kPesel}, {DerivedFrom("pesel", {"dob"})}, {}},
      {"another field's rule does not settle it",
       {born, dob, kPesel, F("plain")}, {Matches("plain", {"dob"})},
       {{"entities.person.fields.pesel", "pesel could follow born or dob" + neither + "pesel matches: [born]"}}},
      {"a partner that names no field settles nothing",
       {born, dob, kPesel}, {Matches("pesel", {"ghost"})},
       {{"entities.person.fields.pesel", "pesel could follow born or dob" + neither + "pesel matches: [born]"}}},
      {"three players are all named, the first in the example",
       {F("c", "birth_date"), F("a", "birth_date"), F("b", "birth_date"), kPesel}, {},
       {{"entities.person.fields.pesel", "pesel could follow c or a or b" + neither + "pesel matches: [c]"}}},
      {"one note per role, in the order the generator reads them",
       {F("s1", "gender"), F("s2", "gender"), born, dob, kPesel}, {},
       {{"entities.person.fields.pesel", "pesel could follow born or dob" + neither + "pesel matches: [born]"},
        {"entities.person.fields.pesel", "pesel could follow s1 or s2" + neither + "pesel matches: [s1]"}}},
      {"notes come in field order",
       {F("p1", "pesel"), born, dob, F("p2", "pesel")}, {},
       {{"entities.person.fields.p1", "p1 could follow born or dob" + neither + "p1 matches: [born]"},
        {"entities.person.fields.p2", "p2 could follow born or dob" + neither + "p2 matches: [born]"}}},
      {"one player is no doubt", {kBirth, kPesel}, {}, {}},
      {"a field without a generator is no player", {born, F("plain"), kPesel}, {}, {}},
      {"a field is never among its own candidates", {F("ann", "anniversary"), born}, {}, {}},
      {"the other players of a role the field plays itself",
       {F("ann", "anniversary"), born, dob}, {},
       {{"entities.person.fields.ann", "ann could follow born or dob" + neither + "ann matches: [born]"}}},
  };
  for (const Case& c : cases) {
    const std::vector<Note> got = Unsure(person(c.fields, c.rules), source());
    // The loop below indexes both lists by i, so the test stops here when the sizes differ rather
    // than read past the end of want.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Where, c.want[i].Where) << c.name;
      EXPECT_EQ(got[i].What, c.want[i].What) << c.name;
    }
  }
}

TEST(InAgreementOrder, OrdersSubjectsAfterWhatTheyWaitOn) {
  struct Case {
    const char* name;
    std::vector<recipe::Field> fields;
    std::vector<Rule> rules;
    std::vector<std::size_t> want;  // positions of the rules, in drawing order
  };
  // In the backwards chain pesel (0) reads the role of birth (1), whose generator dated reads the
  // role of sex (2), which reads nothing. The first pass places 2, the second 1 and the third 0.
  // Written the other way round, each rule finds its wait already placed within the same pass. In
  // the case expecting {2, 0, 1}, rule 0 waits on 2 for birth and rule 1 waits on 0 as the earlier
  // rule of pesel, so the second pass places both.
  const Case cases[] = {
      {"no rules", {kBirth, kPesel}, {}, {}},
      {"a later rule of the same subject follows the earlier one",
       {kBirth, kSex, kPesel},
       {Matches("pesel", {"birth"}), Matches("pesel", {"sex"}), DerivedFrom("birth", {"sex"})},
       {2, 0, 1}},
      {"a subject that reads a bound partner comes after it",
       {kBirth, kSex, kPesel}, {Matches("pesel", {"birth"}), Matches("birth", {"sex"})}, {1, 0}},
      {"the kind of rule does not matter for the order",
       {kBirth, kSex, kPesel}, {DerivedFrom("pesel", {"birth"}), Matches("birth", {"sex"})}, {1, 0}},
      {"a bound partner the subject does not read is no wait",
       {kPesel, F("nm", "name")}, {Matches("pesel", {"nm"}), DerivedFrom("nm", {"pesel"})}, {0, 1}},
      {"a subject without a generator waits on no partner",
       {F("plain"), kBirth, kSex}, {Matches("plain", {"birth"}), DerivedFrom("birth", {"sex"})}, {0, 1}},
      {"a chain takes one pass per link when it runs backwards",
       {kPesel, F("birth", "dated"), kSex},
       {Matches("pesel", {"birth"}), Matches("birth", {"sex"}), DerivedFrom("sex", {"pesel"})},
       {2, 1, 0}},
      {"a chain in drawing order is placed in one pass",
       {kPesel, F("birth", "dated"), kSex},
       {DerivedFrom("sex", {"pesel"}), Matches("birth", {"sex"}), Matches("pesel", {"birth"})},
       {0, 1, 2}},
      {"rules naming no field wait on nothing",
       {kBirth, kPesel}, {Matches("ghost", {"birth"}), Matches("pesel", {"ghost"})}, {0, 1}},
  };
  for (const Case& c : cases) {
    const recipe::Entity entity = person(c.fields, c.rules);
    // The rules are handed over as the case wrote them, without Keep, so no added partner can
    // change the order. From the entity, the ordering uses only the fields.
    const fault::Result<std::vector<Rule>> got = InAgreementOrder(entity, c.rules, source());
    // *got below needs a result that holds a value, so a refusal ends the test here and prints its
    // text.
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().Text();
    std::vector<Rule> want;
    // Positions are turned back into rules, so a case need not write its rules a second time in
    // drawing order.
    for (std::size_t i : c.want) want.push_back(c.rules[i]);
    EXPECT_EQ(*got, want) << c.name;
  }
}

TEST(InAgreementOrder, RefusesRulesThatWaitInACircle) {
  struct Case {
    const char* name;
    std::vector<Rule> rules;
    std::string subjects;
  };
  // In the second case b (0) waits on both rules of a (2 and 3), rule 2 waits on 0, and rule 3
  // waits on 0 and 2. The first pass places only c (1) and the second places nothing, so the
  // refusal names b, then a once.
  const Case cases[] = {
      {"two rules reading each other", {Matches("a", {"b"}), Matches("b", {"a"})}, "a, b"},
      {"each subject once, in position order, rules outside the circle placed",
       {Matches("b", {"a"}), DerivedFrom("c", {"a"}), Matches("a", {"b"}), Matches("a", {"b"})}, "b, a"},
  };
  // a_gen and b_gen read each other's roles, so a rule on a naming b and one on b naming a wait
  // for each other. c has no generator and waits on no partner. The entity carries no rules
  // because the ones to order are passed separately.
  const recipe::Entity entity = person({F("a", "a_gen"), F("b", "b_gen"), F("c")}, {});
  for (const Case& c : cases) {
    const fault::Result<std::vector<Rule>> got = InAgreementOrder(entity, c.rules, source());
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error().kind(), fault::Kind::kConfig) << c.name;
    EXPECT_EQ(got.error().Message(), "entities.person.consistency: the rules of " + c.subjects +
                                         " wait on each other in a circle, so no row can draw them in any order")
        << c.name;
    EXPECT_EQ(got.error().Instead(), "remove one of the rules that closes the circle") << c.name;
  }
}

TEST(InAgreementOrder, EffectiveRulesOfTwoMutualReadersCircle) {
  // The recipe writes both rules; keeping them adds nothing, and ordering them is refused.
  const recipe::Entity entity =
      person({F("a", "a_gen"), F("b", "b_gen")}, {Matches("a", {"b"}), Matches("b", {"a"})});
  // Each rule already names the field that plays the role its subject reads, so Rules returns both
  // unchanged and the refusal comes from the ordering step.
  const fault::Result<std::vector<Rule>> got = InAgreementOrder(entity, Rules(entity, source()), source());
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(),
            "entities.person.consistency: the rules of a, b wait on each other in a circle, so no row can "
            "draw them in any order");
}

TEST(ReadsValueOf, ColumnMustPlayARoleTheGeneratorReads) {
  const recipe::Entity entity = person({kBirth, kSex, F("nm", "name"), F("plain")}, {});
  struct Case {
    const char* generator;
    const char* column;
    bool want;
  };
  // dated plays birth_date but reads only gender, so it answers yes for sex and no for birth: what
  // the generator itself plays does not count. For pesel, nm and plain fail because they play no
  // role it reads, and ghost because it names no field.
  const Case cases[] = {
      {"pesel", "birth", true},  {"pesel", "sex", true},    {"pesel", "nm", false},
      {"pesel", "plain", false}, {"pesel", "ghost", false}, {"gender", "birth", false},
      {"", "birth", false},      {"dated", "sex", true},    {"dated", "birth", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadsValueOf(entity, source(), c.generator, c.column), c.want) << c.generator << " " << c.column;
  }
}

TEST(BoundFields, AreTheSubjectsOfTheRules) {
  // Three rules but two subjects: pesel appears twice and counts once, while sex is only a partner
  // and so is not bound. No entity is needed, since BoundFields looks at the rules alone.
  const std::set<std::string, std::less<>> bound =
      BoundFields({Matches("pesel", {"birth"}), DerivedFrom("birth", {"sex"}), Matches("pesel", {"sex"})});
  // The parentheses around the expected set keep the commas in its template arguments and braces
  // from splitting the macro's arguments.
  EXPECT_EQ(bound, (std::set<std::string, std::less<>>{"birth", "pesel"}));
  EXPECT_TRUE(BoundFields({}).empty());
}

}  // namespace
}  // namespace rvane::generate
