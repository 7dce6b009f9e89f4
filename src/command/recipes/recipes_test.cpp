#include "command/recipes/recipes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "adapter/boundedfile/boundedfile.h"
#include "adapter/json/write.h"
#include "adapter/recipeyaml/decode.h"
#include "adapter/store/disk.h"
#include "testkit/fake_reader.h"
#include "testkit/scratch.h"

namespace rvane::command::recipes {
namespace {

class RecipeFiles : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) { return scratch_.Write(name, bytes); }
  const testkit::ScratchDir scratch_{"recipes"};
  const std::string dir_ = scratch_.Dir();
};

TEST_F(RecipeFiles, ReadsWholeUpToTheLimitAndOneByteMoreBeyondIt) {
  const std::size_t limit = recipeyaml::kMaxSize;
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string bytes;
    bool accepted;  // after the reader drops a leading mark, within the limit
  } cases[] = {
      {std::string(limit, 'a'), true},
      {std::string(limit + 1, 'a'), false},
      {std::string(limit * 3, 'a'), false},
      {mark + std::string(limit, 'a'), true},
      {mark + std::string(limit + 1, 'a'), false},
      {mark + std::string(limit * 2, 'a'), false},
  };
  for (const Case& c : cases) {
    auto read = ReadRecipe(write("r.yaml", c.bytes), store::TheSystem());
    ASSERT_TRUE(read.ok());
    std::string_view seen = read.value();
    if (seen.starts_with(mark)) seen.remove_prefix(mark.size());
    if (c.accepted) {
      EXPECT_EQ(read.value(), c.bytes);
    } else {
      // Never cut down to a size the reader would accept.
      EXPECT_GT(seen.size(), limit) << c.bytes.size();
    }
  }
}

TEST_F(RecipeFiles, ADirectoryCarriesItsMarkAndAMissingFileItsReason) {
  auto dir = ReadRecipe(dir_, store::TheSystem());
  ASSERT_FALSE(dir.ok());
  EXPECT_TRUE(fault::Carries(dir.error(), boundedfile::kErrDirectory));
  auto missing = ReadRecipe(dir_ + "/none.yaml", store::TheSystem());
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(fault::Carries(missing.error(), boundedfile::kErrDirectory));
  EXPECT_NE(missing.error().Text().find("No such file or directory"), std::string::npos);
}

// The recipe is read through the reader it is handed, never the system's: bytes held in memory
// are read as a file, and a read that fails part way says the system's reason, as a command
// words it.
TEST(RecipeBytes, AreReadThroughTheReaderHanded) {
  testkit::FakeReader reader;
  const std::string recipe = "version: \"0.1\"\nentities: {}\n";
  reader.Put("held.yaml", recipe);
  const fault::Result<std::string> held = ReadRecipe("held.yaml", reader);
  ASSERT_TRUE(held.ok()) << held.error().Text();
  EXPECT_EQ(held.value(), recipe);
  const fault::Result<std::string> absent = ReadRecipe("absent.yaml", reader);
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error().Text(), std::strerror(ENOENT));

  reader.FailFrom(4, EIO);
  json::StringSink data, log;
  cli::Streams out(data, &log, false);
  const RecipeBytes failed = ReadRecipeOrSay(out, "held.yaml", reader);
  EXPECT_FALSE(failed.bytes.has_value());
  EXPECT_EQ(failed.status, cli::kCodeIO);
  const std::string said = "error: cannot read held.yaml: " + std::string(std::strerror(EIO)) + "\n";
  EXPECT_EQ(log.Text().substr(0, said.size()), said);
  EXPECT_EQ(data.Text(), "");
}

// A refusal at a key path is placed at that key's line, or at the line of the nearest key that
// holds it (an entry of a list has none of its own); anything else is a problem of the whole
// file, its text as it is.
TEST(ProblemOf, PlacesARefusalAtTheLineOfItsKeyOrOfTheKeyHoldingIt) {
  const std::map<std::string, std::int64_t, std::less<>> lines = {
      {"entities.t", 3}, {"entities.t.fields.a", 6}, {"entities.t.fields.a.values", 7}, {"policy", 9}};
  const auto at = [](std::string where) {
    return fault::Error::Wrap(fault::Kind::kConfig, fault::Error::Plain("it is wrong"), std::move(where))
        .Allowing("right, wrong")
        .DoInstead("mend it");
  };
  struct Case {
    fault::Error refusal;
    std::string where;
    std::int64_t line;
    std::string what;
  } cases[] = {
      {at("entities.t.fields.a"), "entities.t.fields.a", 6, "it is wrong"},
      {at("entities.t.fields.a.values[2]"), "entities.t.fields.a.values[2]", 7, "it is wrong"},
      {at("entities.t.fields.b"), "entities.t.fields.b", 3, "it is wrong"},
      {at("entities.u.fields.b"), "", 0, "entities.u.fields.b: it is wrong"},
      {at("elsewhere.t"), "", 0, "elsewhere.t: it is wrong"},
      {fault::Error::New(fault::Kind::kConfig, "entities.t.fields.a is unique"), "", 0,
       "entities.t.fields.a is unique"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const recipe::Problem p = ProblemOf(c.refusal, lines);
    EXPECT_EQ(p.Where, c.where);
    EXPECT_EQ(p.Line, c.line);
    EXPECT_EQ(p.What, c.what);
    EXPECT_EQ(p.Hint, c.refusal.Instead());
    EXPECT_EQ(p.Allowed, c.refusal.Allowed());
    // A command that ends with the refusal says what validate says of the problem.
    const fault::Error placed = AtItsLine(c.refusal, lines);
    EXPECT_EQ(placed.Text(), ProblemLine(p));
    EXPECT_EQ(placed.Allowed(), p.Allowed);
    EXPECT_EQ(fault::InsteadOf(placed), p.Hint);
  }
}

TEST(ImpliedLine, NamesThePartnersInProse) {
  EXPECT_EQ(ImpliedLine({"person", {"pesel", recipe::RuleKind::kMatches, {"birth", "sex"}}}),
            "person: pesel follows birth and sex, though no rule says so");
  EXPECT_EQ(ImpliedLine({"person", {"pesel", recipe::RuleKind::kMatches, {"birth"}}}),
            "person: pesel follows birth, though no rule says so");
}

TEST(WriteUnchecked, HeadlineThenOneDetailPerNote) {
  json::StringSink data, log;
  cli::Streams out(data, &log, false);
  out.level = cli::Verbosity::kLevelVerbose;
  WriteUnchecked(out, {{"entities.a.fields.b.style", "the setting style", "nobody asked"}});
  EXPECT_NE(log.Text().find("entities.a.fields.b.style: the setting style - nobody asked"), std::string::npos)
      << log.Text();
}

}  // namespace
}  // namespace rvane::command::recipes
