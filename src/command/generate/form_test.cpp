/*
 * Drives the reading of the two flags, and the check of the finished output settings, through
 * tables of cases. An empty expected text stands for success, and refusals are compared word for
 * word, so adding a form or dialect name means changing the sentences here too.
 */
#include "command/generate/form.h"

#include <gtest/gtest.h>

#include "command/generate/testing.h"
#include "fault/error.h"
#include "testkit/refusal.h"

namespace rvane::command::generate {
namespace {

// A form or dialect a flag names is read as its word, and a word this build does not write is
// refused with what to give the flag instead; a dialect for a form that reads none is kept to
// be noted.
TEST(FormGiven, ReadsTheFlagsWordsAndRefusesWhatThisBuildDoesNotWrite) {
  // The first two fields are what the flags gave, the next two the refusal and its advice, and the
  // rest what must be left in the output. For example, csv with oracle succeeds with no dialect
  // and oracle unread, while sql with postgres is refused and leaves both empty.
  struct Case {
    std::string form, dialect;
    std::string text, instead;
    std::optional<dataset::Form> formRead;
    std::optional<dataset::Dialect> dialectRead;
    std::string unread;
  } cases[] = {
      {"", "", "", "", std::nullopt, std::nullopt, ""},
      {"json", "", "", "", dataset::Form::kJSON, std::nullopt, ""},
      {"sql", "sqlite", "", "", dataset::Form::kSQL, dataset::Dialect::kSQLite, ""},
      {"csv", "oracle", "", "", dataset::Form::kCSV, std::nullopt, "oracle"},
      {"", "mysql", "", "", std::nullopt, dataset::Dialect::kMySQL, ""},
      {"sql", "postgres",
       "this build writes sql for postgresql, mysql, sqlserver, sqlite, and the command line asks for postgres",
       "postgresql in place of postgres", dataset::Form::kSQL, std::nullopt, ""},
      {"sql", "x", "this build writes sql for postgresql, mysql, sqlserver, sqlite, and the command line asks for x",
       "give --dialect one of postgresql, mysql, sqlserver, sqlite", dataset::Form::kSQL, std::nullopt, ""},
      {"xml", "", "this build writes csv, json, sql, and the command line asks for xml",
       "give --format one of csv, json, sql", std::nullopt, std::nullopt, ""},
      {"jsno", "", "this build writes csv, json, sql, and the command line asks for jsno", "json in place of jsno",
       std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form + "/" + c.dialect);
    recipe::Output output;
    // Either call may refuse, so both outcomes are brought into one status that the checks below
    // share.
    fault::Status read = fault::Ok();
    auto form = FormGiven(c.form);
    if (form.ok()) {
      // Stored before the dialect is read: without the sql form in place, postgres would be set
      // aside as unread instead of refused.
      output.Format = form.value();
      read = DialectGiven(output, c.dialect);
    } else {
      // The dialect is not read after a refused form, so the output keeps its initial empty
      // dialect fields.
      read = form.error();
    }
    EXPECT_EQ(testkit::RefusalText(read), c.text);
    if (!read.ok()) {
      EXPECT_EQ(fault::KindOf(read.error()), fault::Kind::kConfig);
      EXPECT_EQ(fault::InsteadOf(read.error()), c.instead);
    }
    if (form.ok()) {
      EXPECT_EQ(output.Format, c.formRead);
    }
    // Checked after refusals too, since a refused dialect must leave nothing behind in the output.
    EXPECT_EQ(output.Dialect, c.dialectRead);
    EXPECT_EQ(output.DialectUnread, c.unread);
  }
}

// The sql form needs its dialect named, by the recipe or the command line.
TEST(UsableForm, RefusesTheSqlFormWithoutItsDialect) {
  // Parsed once, with no output section, so form and dialect come from the case alone.
  const recipe::Recipe read = testing::recipeOf(
      "version: \"0.1\"\nentities:\n  a:\n    count: 2\n    fields:\n      x:\n        type: integer\n");
  struct Case {
    std::optional<dataset::Form> form;
    std::optional<dataset::Dialect> dialect;
    std::string text, instead;
  } cases[] = {
      {std::nullopt, std::nullopt, "", ""},
      {dataset::Form::kCSV, std::nullopt, "", ""},
      {dataset::Form::kJSON, std::nullopt, "", ""},
      {dataset::Form::kSQL, dataset::Dialect::kSQLite, "", ""},
      {dataset::Form::kSQL, std::nullopt,
       "the sql form writes statements for one database, and neither the recipe nor the command line says which",
       "add --dialect with one of postgresql, mysql, sqlserver, sqlite, or a dialect: line under output in the "
       "recipe"},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy, so no setting carries over to the next.
    recipe::Recipe r = read;
    r.Output.Format = c.form;
    r.Output.Dialect = c.dialect;
    // The maker takes the recipe's own locale and seed, as the writers' checks ask it what each
    // generator writes.
    const fault::Status usable = UsableForm(r, values::Maker::New(r.Locale, r.Seed));
    EXPECT_EQ(testkit::RefusalText(usable), c.text);
    // An unexpected success has already failed the text comparison, and there is no error to read
    // past this point.
    if (usable.ok()) continue;
    EXPECT_EQ(fault::KindOf(usable.error()), fault::Kind::kConfig);
    EXPECT_EQ(fault::InsteadOf(usable.error()), c.instead);
  }
}

}  // namespace
}  // namespace rvane::command::generate
