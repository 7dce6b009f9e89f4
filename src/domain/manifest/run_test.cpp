/*
 * Checks Run::Problems, Instant and Run::Unlisted from tables of cases, each case carrying its
 * input and the full expected answer. For Problems a case names a function that builds a sound
 * envelope and one that changes it, and the loop applies both to a fresh copy. Lists are compared
 * whole and in order, so a surplus message or a changed order fails as well as a missing one. The
 * message texts are written out here, so rewording one in the code means changing it here too.
 */
#include "domain/manifest/run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace rvane::manifest {
namespace {

using ::testing::ElementsAreArray;
// Inside a test body Run names the test's own member function.
using Envelope = manifest::Run;

// The envelope of a generate run over two tables: sound as it stands.
Envelope generated() {
  Envelope r;
  r.GeneratedAt = "2024-05-01T10:00:00Z";
  r.Seed = "0";
  r.Locale = "en-US";
  r.CatalogVersion = "0.1";
  r.Recipe = "shop";
  // The entity rows below, 3 + 2, have to make this total, or cases built on this envelope would
  // get a message about the sum as well.
  r.RowsTotal = 5;
  r.RowsMutated = 2;
  r.Entities = {{"a", 3}, {"b", 2}};
  return r;
}

// The envelope of a corrupt run over one file: sound as it stands.
Envelope corrupted() {
  Envelope r = generated();
  r.Recipe.clear();
  r.Source = "people.csv";
  // The total of 5 comes from generated, so the only table here has to hold 5 rows.
  r.Entities = {{"people", 5}};
  // Two of three columns are described, and the relation names birth_date, which is not among
  // them: neither is a problem.
  r.Inference = Inference{
      .Method = "values-validated",
      .Columns = {{"email", "email", "", "every value is an address"},
                  {"pesel", "text", "pesel", "every check digit holds"}},
      .Relations = {{"pesel", "birth_date", "birth date", "every value agrees"}},
      .NotInferred = {"primary keys"},
      .ColumnsTotal = 3,
  };
  return r;
}

const std::string kAddUpTo5 =
    "the rows the envelope lists for its entities do not add up to the 5 rows it counts in the "
    "dataset";
const std::string kNegative = "the envelope counts a negative number of rows";
const std::string kNoBasis = " carries no basis, so it is a conclusion nobody can argue with";

TEST(RunProblems, EnvelopeRulesInTheirFixedOrder) {
  // Constant, so the lambdas below can use it without a capture and still convert to the plain
  // function pointer in Case.
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* what;
    Envelope (*base)();
    void (*change)(Envelope&);
    std::vector<std::string> want;
  } cases[] = {
      {"generated", generated, [](Envelope&) {}, {}},
      {"corrupted", corrupted, [](Envelope&) {}, {}},
      {"every required member blank",
       generated,
       [](Envelope& r) {
         // The blank stamp is expected once, as missing, and not a second time as a malformed
         // time.
         r.GeneratedAt = "";
         r.Seed = " ";
         r.Locale = "\t";
         r.CatalogVersion = "\xe3\x80\x80";
       },
       {"the envelope has no generated_at, so nothing says when this ran",
        "the envelope has no seed, so the run cannot be reproduced",
        "the envelope has no locale, so nothing explains which mutators were even available",
        "the envelope has no catalog_version, so nothing says which catalog these identifiers "
        "came from"}},
      {"a time stamp that is no time",
       generated,
       [](Envelope& r) { r.GeneratedAt = "yesterday"; },
       {"the envelope's generated_at \"yesterday\" is not a time such as 2024-05-01T10:00:00Z, so nothing says "
        "when this ran"}},
      {"nothing that may be empty is required",
       generated,
       [](Envelope& r) {
         r.Recipe = r.Policy = r.Tag = r.Source = "";
         r.RowsMutated = 0;
       },
       {}},
      {"fixed order, not byte order",
       generated,
       [](Envelope& r) {
         // Sorted by bytes, "the envelope counts" would come before "the envelope has"; the
         // expected list keeps the order in which Problems runs its checks. The one unnamed entity
         // holds 5 rows, so the sum adds nothing.
         r.Seed = "";
         r.RowsMutated = -1;
         r.Entities = {{"", 5}};
         r.Inference =
             Inference{.Method = "m", .Columns = {{"f", "t", "", "b"}}, .ColumnsTotal = 1};
       },
       {"the envelope has no seed, so the run cannot be reproduced", kNegative,
        "the envelope lists an entity with no name",
        "the envelope infers a schema without saying what it does not infer, which would read as "
        "a complete account of the file"}},

      // Counts.
      {"negative total",
       generated,
       [](Envelope& r) { r.RowsTotal = -1; },
       {kNegative, "the envelope says 2 of -1 rows were mutated",
        "the rows the envelope lists for its entities do not add up to the -1 rows it counts in "
        "the dataset"}},
      {"negative mutated", generated, [](Envelope& r) { r.RowsMutated = -1; }, {kNegative}},
      {"mutated above the total",
       generated,
       [](Envelope& r) { r.RowsMutated = 6; },
       {"the envelope says 6 of 5 rows were mutated"}},
      {"every row mutated", generated, [](Envelope& r) { r.RowsMutated = 5; }, {}},

      // Entities.
      {"no entity listed", generated, [](Envelope& r) { r.Entities.clear(); }, {}},
      {"listed rows short of the total",
       generated,
       [](Envelope& r) { r.RowsTotal = 6; },
       {"the rows the envelope lists for its entities do not add up to the 6 rows it counts in "
        "the dataset"}},
      {"listed rows past the total",
       generated,
       [](Envelope& r) {
         // The first 3 leaves 2, and the second 3 is more than that, so the overrun is noticed
         // before the list ends.
         r.Entities = {{"a", 3}, {"b", 3}};
       },
       {kAddUpTo5}},
      {"an overrun that a later entity would hide",
       generated,
       [](Envelope& r) {
         // 9 is passed over as too large and 5 then uses up the total exactly, so a check of the
         // remainder alone would find nothing wrong.
         r.Entities = {{"a", 9}, {"b", 5}};
       },
       {kAddUpTo5}},
      {"counts that would wrap around if summed",
       generated,
       [](Envelope& r) {
         // In 64 bits the three counts add up to 2^64, which wraps to 0 and would equal the total
         // set here.
         r.RowsTotal = r.RowsMutated = 0;
         r.Entities = {{"a", kMost}, {"b", kMost}, {"c", 2}};
       },
       {"the rows the envelope lists for its entities do not add up to the 0 rows it counts in "
        "the dataset"}},
      {"a name twice, adding up",
       generated,
       [](Envelope& r) {
         r.Entities = {{"a", 3}, {"a", 2}};
       },
       {"the envelope lists the entity \"a\" twice"}},
      {"a name twice, too many rows",
       generated,
       [](Envelope& r) {
         r.Entities = {{"a", 3}, {"a", 3}};
       },
       {"the envelope lists the entity \"a\" twice", kAddUpTo5}},
      {"names compared exactly",
       generated,
       [](Envelope& r) {
         // The names differ by a trailing space, and nothing is trimmed before they are compared.
         r.Entities = {{"a", 3}, {"a ", 2}};
       },
       {}},
      {"blank names are not duplicates of each other",
       generated,
       [](Envelope& r) {
         // The two names differ as text yet both are blank, so each gets the message about a
         // missing name.
         r.Entities = {{"", 3}, {" ", 2}};
       },
       {"the envelope lists an entity with no name", "the envelope lists an entity with no name"}},
      {"negative rows of an entity, quoted",
       generated,
       [](Envelope& r) {
         // The 2 rows of b use up this total by themselves, so the -3 shows only as a negative
         // count and not in the sum.
         r.RowsTotal = 2;
         r.RowsMutated = 0;
         r.Entities = {{"a\"\n", -3}, {"b", 2}};
       },
       {"the envelope counts a negative number of rows of \"a\\\"\\n\""}},

      // Inference.
      {"inference missing every part",
       corrupted,
       [](Envelope& r) { r.Inference = Inference{.Method = " "}; },
       {"the envelope infers a schema without saying how, so nobody reading it can tell one way "
        "of looking from another",
        "the envelope infers a schema and names no column it decided anything about",
        "the envelope infers a schema without saying what it does not infer, which would read as "
        "a complete account of the file",
        "the envelope infers a schema without saying how many columns the file has, so nothing "
        "tells an account of the whole file from an account of the part of it this build "
        "describes"}},
      {"columns without a name or a basis",
       corrupted,
       [](Envelope& r) {
         // The first column lacks name and basis but is reported for the name alone. The third has
         // no type and no scheme, which is accepted. Three columns match the total of 3, so the
         // count stays quiet.
         r.Inference->Columns = {
             {" ", "text", "", ""}, {"email", "email", "", "\t"}, {"ok", "", "", "b"}};
       },
       {"an inferred column has no name, so nothing says which column was looked at",
        "the inference about email" + kNoBasis}},
      {"relations missing parts",
       corrupted,
       [](Envelope& r) {
         // Each relation gives one message even when more is missing: the third has neither kind
         // nor basis and is reported for the kind.
         r.Inference->Relations = {
             {"", "b", "", ""}, {"a", " ", "k", "b"}, {"a", "b", " ", ""}, {"a", "b", "agree", ""}};
       },
       {"an inferred relation does not name both of the columns it holds between",
        "an inferred relation does not name both of the columns it holds between",
        "the relation between a and b does not say what agrees",
        "the relation between a and b" + kNoBasis}},
      {"no relation at all", corrupted, [](Envelope& r) { r.Inference->Relations.clear(); }, {}},
      {"negative column total",
       corrupted,
       [](Envelope& r) { r.Inference->ColumnsTotal = -1; },
       {"the envelope infers a schema without saying how many columns the file has, so nothing "
        "tells an account of the whole file from an account of the part of it this build "
        "describes"}},
      {"fewer columns than described",
       corrupted,
       [](Envelope& r) { r.Inference->ColumnsTotal = 1; },
       {"the envelope says the file has 1 columns and describes 2 of them, which is more than "
        "there are"}},
      {"exactly the columns described",
       corrupted,
       [](Envelope& r) { r.Inference->ColumnsTotal = 2; },
       {}},
  };
  for (const Case& c : cases) {
    Envelope r = c.base();
    c.change(r);
    // A failed expectation does not end the test, so the name printed here tells which cases
    // broke.
    EXPECT_THAT(r.Problems(), ElementsAreArray(c.want)) << c.what;
  }
}

// The refused texts stop at different checks: "2024-05-01T10:00Z" is too short at 17 characters,
// "+024" keeps the right length but is not four digits, and "+02:00 " makes a zone of seven
// characters where six are required.
TEST(Instant, ReadsTheDateAndTimeOfAManifest) {
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"2024-05-01T10:00:00Z", true},
      {"2024-05-01t10:00:00.125z", true},
      {"2024-05-01T10:00:00+02:00", true},
      {"2024-05-01T23:59:60-11:30", true},  // a leap second
      {"2024-02-29T00:00:00Z", true},
      {"2000-02-29T00:00:00Z", true},
      {"1900-02-29T00:00:00Z", false},
      {"2023-02-29T00:00:00Z", false},
      {"2024-04-31T00:00:00Z", false},
      {"2024-13-01T00:00:00Z", false},
      {"2024-05-00T00:00:00Z", false},
      {"2024-05-01T24:00:00Z", false},
      {"2024-05-01T10:60:00Z", false},
      {"2024-05-01 10:00:00Z", false},
      {"2024-05-01T10:00:00", false},
      {"2024-05-01T10:00:00.Z", false},
      {"2024-05-01T10:00:00+2:00", false},
      {"2024-05-01T10:00:00+02:00 ", false},
      {"2024-05-01T10:00Z", false},
      {"+024-05-01T10:00:00Z", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Instant(c.text), c.want) << c.text;
}

TEST(RunUnlisted, JudgesTheNamesEntriesStandIn) {
  const std::string unnamedOf2 =
      "an entry stands in a row without naming its entity, and the envelope lists 2";
  const auto unlisted = [](std::string quoted) {
    return "an entry stands in the entity " + quoted + ", which the envelope does not list";
  };
  struct Case {
    const char* what;
    std::vector<Entity> listed;
    // A set, so a name that many entries share is judged once, and the empty string stands for a
    // row without an entity.
    std::set<std::string> named;
    std::vector<std::string> want;
  } cases[] = {
      {"no entity listed accepts anything", {}, {"", "x"}, {}},
      {"nothing named", {{"a", 5}}, {}, {}},
      {"one table accepts rows without an entity", {{"a", 5}}, {"", "a"}, {}},
      {"one table, another name", {{"a", 5}}, {"b"}, {unlisted("\"b\"")}},
      {"two tables, rows without an entity", {{"a", 3}, {"b", 2}}, {"", "a", "b"}, {unnamedOf2}},
      {"names compared exactly",
       {{"a", 3}, {"b", 2}},
       {"A", "b "},
       {unlisted("\"A\""), unlisted("\"b \"")}},
      {"sorted by the quoted text, not the name",
       {{"a", 3}, {"b", 2}},
       {"z\x01", "z\t", ""},
       {unnamedOf2, unlisted("\"z\\t\""), unlisted("\"z\\x01\"")}},
  };
  for (const Case& c : cases) {
    Envelope r;
    // The total stays 0 although rows are listed, because Unlisted looks at names and not at
    // counts.
    r.Entities = c.listed;
    // In the last case the set gives \x01 before \t, while the quoted forms sort the other way, so
    // the order proves that messages and not names are sorted.
    EXPECT_THAT(r.Unlisted(c.named), ElementsAreArray(c.want)) << c.what;
  }
}

}  // namespace
}  // namespace rvane::manifest
