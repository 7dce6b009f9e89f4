/*
 * Checks how a document's kind is told from its top-level member names, and what is said when a
 * document turns up where another kind was wanted. The first test runs a table of name lists
 * through KindOf, the second compares whole sentences from Misplaced, so a change of wording there
 * has to be made here too.
 */
#include "domain/document/kind.h"

#include <gtest/gtest.h>

#include <vector>

namespace rvane::document {
namespace {

TEST(KindOf, TellsEachDocumentByItsTopLevelMembers) {
  struct Case {
    std::vector<std::string_view> names;
    std::optional<Kind> kind;
  };
  // The two record rows differ only in "dataset", so that name does not decide the kind.
  const Case cases[] = {
      {{"spec_version", "generated_at", "run", "defects"}, Kind::kManifest},
      {{"spec_version", "dataset", "rows"}, Kind::kRecord},
      {{"spec_version", "rows"}, Kind::kRecord},
      {{"version", "seed", "entities", "output"}, Kind::kRecipe},
      // One of the two identifying members is not enough, and two kinds at once are none.
      {{"spec_version", "defects"}, std::nullopt},
      {{"rows"}, std::nullopt},
      {{"entities"}, std::nullopt},
      {{"spec_version", "rows", "run", "defects"}, std::nullopt},
      // Names are compared as written.
      {{"Defects", "Run"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOf(c.names), c.kind) << c.names.size();
}

TEST(Misplaced, SaysWhatTheDocumentIsAndWhichCommandReadsIt) {
  // The second argument is what the document is, the third what was wanted; the advice at the end
  // follows the second.
  EXPECT_EQ(Misplaced("m.json", Kind::kManifest, Kind::kRecord),
            "m.json is an expectation manifest rather than an application response record. It says what a run "
            "damaged and what it expects of the application, so pass it to verify as the first path, before the "
            "response record");
  EXPECT_EQ(Misplaced("r.json", Kind::kRecord, Kind::kRecipe),
            "r.json is an application response record rather than a recipe. It says what an application did with "
            "the rows it was given, so pass it to verify as the second path, after the manifest");
  EXPECT_EQ(Misplaced("recipe.yaml", Kind::kRecipe, Kind::kManifest),
            "recipe.yaml is a recipe rather than an expectation manifest. It says what a dataset is to hold, so "
            "check it with validate, or give it to generate");
}

}  // namespace
}  // namespace rvane::document
