/*
 * Runs UsableForm over a table of forms and dialects, accepted and refused, and compares both the
 * refusal and its advice word for word. Each case goes through a fresh copy of one small recipe,
 * once the format and dialect are set on it.
 */
#include "run/generate/form.h"

#include <gtest/gtest.h>

#include "fault/error.h"
#include "run/generate/testing.h"
#include "testkit/refusal.h"

namespace rvane::run::generate {
namespace {

// Each refusal of an output form or dialect says where the name came from, the recipe or a
// flag, and what to write instead in that place.
TEST(UsableForm, RefusesWhatThisBuildDoesNotWriteWhereverTheNameCameFrom) {
  // A minimal recipe with one integer field, so that the accepted cases also get through the
  // writers' own checks.
  const recipe::Recipe read = testing::recipeOf(
      "version: \"0.1\"\nentities:\n  a:\n    count: 2\n    fields:\n      x:\n        type: integer\n");
  const std::vector<Override> none;
  // One list serves every flag case, because UsableForm looks only at the setting names to tell
  // where a value came from. The recorded values need not match the case: "jsno" runs with an
  // override that says "sql".
  const std::vector<Override> fromFlags = {{"output.format", "csv", "sql"}, {"output.dialect", "", "x"}};
  // An empty text means the form is accepted, and instead is then not compared. The refused names
  // come in two sorts: "oracle" and "xml" resemble nothing known and bring the full list, while
  // "postgres" and "jsno" are near misses and bring the one likely name.
  struct Case {
    std::string form, dialect;
    const std::vector<Override>* overrides;
    std::string text, instead;
  } cases[] = {
      {"csv", "", &none, "", ""},
      {"json", "", &none, "", ""},
      {"sql", "sqlite", &fromFlags, "", ""},
      {"sql", "", &none,
       "the sql form writes statements for one database, and neither the recipe nor the command line says which",
       "add --dialect with one of postgresql, mysql, sqlserver, sqlite, or a dialect: line under output in the "
       "recipe"},
      {"sql", "oracle", &none, "this build writes sql for postgresql, mysql, sqlserver, sqlite, and the recipe asks for oracle",
       "write one of postgresql, mysql, sqlserver, sqlite as dialect under output in the recipe, or give --dialect"},
      {"sql", "postgres", &fromFlags,
       "this build writes sql for postgresql, mysql, sqlserver, sqlite, and the command line asks for postgres",
       "postgresql in place of postgres"},
      {"xml", "", &none, "this build writes csv, json, sql, and the recipe asks for xml",
       "write one of csv, json, sql as format under output in the recipe, or give --format"},
      {"xml", "", &fromFlags, "this build writes csv, json, sql, and the command line asks for xml",
       "give --format one of csv, json, sql"},
      {"jsno", "", &fromFlags, "this build writes csv, json, sql, and the command line asks for jsno",
       "json in place of jsno"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form + "/" + c.dialect);
    // Copied afresh so that no case sees the format or dialect of the one before.
    recipe::Recipe r = read;
    r.Output.Format = c.form;
    r.Output.Dialect = c.dialect;
    // The maker takes the recipe's own locale and seed.
    const fault::Status usable = UsableForm(r, *c.overrides, values::Maker::New(r.Locale, r.Seed));
    EXPECT_EQ(testkit::RefusalText(usable), c.text);
    // An accepted form has no error to take apart, so the kind and the advice are read only after
    // this point.
    if (usable.ok()) continue;
    EXPECT_EQ(fault::KindOf(usable.error()), fault::Kind::kConfig);
    EXPECT_EQ(fault::InsteadOf(usable.error()), c.instead);
  }
}

}  // namespace
}  // namespace rvane::run::generate
