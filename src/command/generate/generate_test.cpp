#include "command/generate/generate.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/recipeyaml/decode.h"
#include "adapter/store/taken.h"
#include "command/generate/testing.h"
#include "fault/error.h"
#include "testkit/catalog.h"
#include "testkit/fake_disk.h"

namespace rvane::command::generate {
namespace {

using testing::contentOf;
using testing::freshDir;
using testing::going;
using testing::recipeOf;

Prepared prepared(const recipe::Recipe& recipe) {
  auto p = Prepare(recipe, values::Maker::New(recipe.Locale, recipe.Seed), testkit::BuiltIn(), rvane::generate::NeverStops());
  if (!p.ok()) ADD_FAILURE() << p.error().Message();
  return std::move(p).value();
}

// Every entry of dir, hidden ones included, sorted.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string kBigAndEmpty = R"(version: "0.1"
seed: "dry"
entities:
  zeta:
    count: 10000
    primary_key: id
    fields:
      id:
        type: uuid
      name:
        generator: first_name
  line:
    belongs_to:
      zeta: 2-2
    fields:
      qty:
        type: integer
        min_value: 1
        max_value: 9
  nothing:
    count: 0
    fields:
      x:
        type: integer
)";

TEST(DryRun, DrawsOneRowOfEveryTableAndNamesTheRunNoteLast) {
  const recipe::Recipe recipe = recipeOf(kBigAndEmpty);
  const Prepared run = prepared(recipe);
  ASSERT_EQ(run.Plan().TotalRows(), 10000 + 20000 + 0);

  auto names = run.Files(Settings{}, store::TheSystem());
  ASSERT_TRUE(names.ok()) << names.error().Message();
  EXPECT_EQ(names.value().Names, (std::vector<std::string>{"line.csv", "nothing.csv", "zeta.csv", "run-note.json"}));

  auto held = run.Trial();
  ASSERT_TRUE(held.ok()) << held.error().Message();
  ASSERT_EQ(held.value().size(), 3U);
  EXPECT_EQ(held.value()[0].Name, "line.csv");
  EXPECT_EQ(held.value()[1].Name, "nothing.csv");
  EXPECT_EQ(held.value()[2].Name, "zeta.csv");
  // A header and one row; the table planned with none keeps its header alone.
  const std::vector<std::string> zeta = linesOf(held.value()[2].Text);
  ASSERT_EQ(zeta.size(), 2U);
  EXPECT_EQ(zeta[0], "id,name");
  EXPECT_EQ(held.value()[1].Text, "x\n");
  const std::vector<std::string> line = linesOf(held.value()[0].Text);
  ASSERT_EQ(line.size(), 2U);
  EXPECT_EQ(line[0], "qty,zeta");
  // The one child row names the one parent row drawn.
  EXPECT_EQ(line[1].substr(line[1].find(',') + 1), zeta[1].substr(0, zeta[1].find(',')));

  // The row a dry run shows is the first row a real run writes.
  Settings settings;
  settings.Into = freshDir();
  auto written = run.Write(settings, going(), std::chrono::system_clock::time_point(), store::TheSystem());
  ASSERT_TRUE(written.ok()) << written.error().Message();
  const std::vector<std::string> real = linesOf(contentOf(settings.Into + "/zeta.csv"));
  ASSERT_EQ(real.size(), 10001U);
  EXPECT_EQ(real[1], zeta[1]);
  EXPECT_EQ(contentOf(settings.Into + "/nothing.csv"), "x\n");
  EXPECT_EQ(linesOf(contentOf(settings.Into + "/line.csv")).size(), 20001U);
}

// The nested document places every row inside its parent's. A trial of one row a table must
// then keep no child row whose parent row it leaves out, even when the first child rows belong
// to a later parent row: the dry run is refused otherwise, and the real run is not.
TEST(DryRun, KeepsNoChildRowWithoutItsParentRow) {
  for (int seed = 0;; ++seed) {
    ASSERT_LT(seed, 200) << "no seed leaves the first parent row without children";
    const recipe::Recipe recipe = recipeOf(R"(version: "0.1"
seed: "orphan-)" + std::to_string(seed) + R"("
entities:
  zeta:
    count: 20
    fields:
      name:
        generator: first_name
  line:
    belongs_to:
      zeta: 0-2
    fields:
      qty:
        type: integer
        min_value: 1
        max_value: 9
output:
  format: json
)");
    const Prepared run = prepared(recipe);
    const dataset::Table& line = run.Plan().Entities[1];
    ASSERT_EQ(line.Entity, "line");
    if (line.Rows == 0 || line.Ownership.ParentOf(0) == 0) continue;

    auto names = run.Files(Settings{}, store::TheSystem());
    ASSERT_TRUE(names.ok()) << names.error().Message();
    EXPECT_EQ(names.value().Names, (std::vector<std::string>{"dataset.json", "run-note.json"}));
    auto held = run.Trial();
    ASSERT_TRUE(held.ok()) << held.error().Message();
    ASSERT_EQ(held.value().size(), 1U);
    EXPECT_NE(held.value()[0].Text.find("\"name\""), std::string::npos);
    EXPECT_EQ(held.value()[0].Text.find("\"qty\""), std::string::npos);

    Settings settings;
    settings.Into = freshDir();
    auto written = run.Write(settings, going(), std::chrono::system_clock::time_point(), store::TheSystem());
    ASSERT_TRUE(written.ok()) << written.error().Message();
    return;
  }
}

// The names a real run would find in its way: files only, in the order the run writes them.
TEST(DryRun, NamesTheFilesAlreadyThere) {
  const Prepared run = prepared(recipeOf(kBigAndEmpty));
  const std::string dir = freshDir();
  Settings settings;
  settings.Into = dir;
  auto none = run.Files(settings, store::TheSystem());
  ASSERT_TRUE(none.ok()) << none.error().Message();
  EXPECT_EQ(none.value().There, std::vector<std::string>{});

  std::ofstream(dir + "/zeta.csv") << "x";
  std::ofstream(dir + "/run-note.json") << "x";
  ASSERT_EQ(mkdir((dir + "/line.csv").c_str(), 0700), 0);
  auto some = run.Files(settings, store::TheSystem());
  ASSERT_TRUE(some.ok()) << some.error().Message();
  EXPECT_EQ(some.value().There, (std::vector<std::string>{"zeta.csv", "run-note.json"}));
  EXPECT_EQ(some.value().Names, none.value().Names);
}

TEST(DryRun, RefusesTheNamesARealRunRefuses) {
  struct Case {
    std::string entity;
    std::string message;
  };
  const Case cases[] = {
      {"Run-Note",
       "this run writes Run-Note.json and run-note.json, whose names differ only in the case of their letters"},
      {"run-note", "this run writes run-note.json twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entity);
    const recipe::Recipe recipe = recipeOf("version: \"0.1\"\nentities:\n  " + c.entity +
                                           ":\n    count: 3\n    fields:\n      x:\n        type: integer\n"
                                           "output:\n  format: json\n  file_per_entity: true\n");
    const Prepared run = prepared(recipe);
    auto names = run.Files(Settings{}, store::TheSystem());
    ASSERT_FALSE(names.ok());
    EXPECT_EQ(fault::KindOf(names.error()), fault::Kind::kConfig);
    EXPECT_EQ(names.error().Message().rfind(c.message, 0), 0U) << names.error().Message();

    Settings settings;
    settings.Into = freshDir();
    auto written = run.Write(settings, going(), std::chrono::system_clock::time_point(), store::TheSystem());
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().Message(), names.error().Message());
    EXPECT_EQ(entriesOf(settings.Into), std::vector<std::string>{});
  }
}

TEST(DryRun, RefusesToListTheRecipeAsAFileToReplace) {
  const std::string dir = freshDir();
  const std::string recipePath = dir + "/a.csv";
  const std::string yaml = "version: \"0.1\"\nentities:\n  a:\n    count: 2\n    fields:\n      x:\n        type: integer\n";
  std::ofstream(recipePath) << yaml;
  const Prepared run = prepared(recipeOf(yaml));
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    Settings settings;
    settings.Into = dir;
    settings.Replace = replace;
    settings.Reads = {recipePath};
    auto names = run.Files(settings, store::TheSystem());
    ASSERT_FALSE(names.ok());
    EXPECT_EQ(names.error().Message(), dir + "/a.csv is a file this run reads, and a run never writes over what it reads");
    auto written = run.Write(settings, going(), std::chrono::system_clock::time_point(), store::TheSystem());
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().Message(), names.error().Message());
    EXPECT_EQ(contentOf(recipePath), yaml);
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"a.csv"});
  }
}

// A name that cannot be looked at is not taken for free: the dry run refuses it with the look's
// reason, as the real run does before it writes anything, whether or not the run reads files
// and whether or not it may replace them.
TEST(DryRun, RefusesANameItCannotLookAtAsARealRunDoes) {
  const std::string yaml = "version: \"0.1\"\nentities:\n  a:\n    count: 2\n    fields:\n      x:\n        type: integer\n";
  const Prepared run = prepared(recipeOf(yaml));
  struct Case {
    bool replace;
    bool reads;
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {false, false, EIO, ": Input/output error"},
      {true, true, EIO, ": Input/output error"},
      {false, true, EACCES, ", because this account may not search a folder on its path: Permission denied"},
      {true, false, ELOOP, ": Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string dir = freshDir();
    const std::string recipePath = dir + "/recipe.yaml";
    std::ofstream(recipePath) << yaml;
    testkit::FakeDisk disk;
    disk.Fail([&](store::Step step, const std::string& path) {
      return step == store::Step::kLook && path == dir + "/run-note.json" ? c.code : 0;
    });
    Settings settings;
    settings.Into = dir;
    settings.Replace = c.replace;
    if (c.reads) settings.Reads = {recipePath};
    auto names = run.Files(settings, disk);
    ASSERT_FALSE(names.ok());
    EXPECT_EQ(fault::KindOf(names.error()), fault::Kind::kIO);
    EXPECT_EQ(names.error().Text(), "cannot look at " + dir + "/run-note.json" + c.reason);
    auto written = run.Write(settings, going(), std::chrono::system_clock::time_point(), disk);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().Text(), names.error().Text());
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"recipe.yaml"});
  }
}

TEST(Prepare, NotesTheOutputSettingsTheFormDoesNotRead) {
  struct Case {
    std::string output;
    std::vector<std::string> where;
    std::string firstWhat;
  };
  const Case cases[] = {
      {"  file_per_entity: false\n  dialect: mysql\n  create_tables: true\n",
       {"output.file_per_entity", "output.dialect", "output.create_tables"},
       "the csv form writes one file per table whatever this says, so it changes nothing here. The json and sql "
       "forms are the ones that read it"},
      {"  format: json\n  delimiter: \";\"\n",
       {"output.delimiter"},
       "the json form has no delimiter, so it changes nothing here. The csv form is the one that reads it"},
      {"  format: sql\n  dialect: sqlite\n  create_tables: true\n", {}, ""},
      {"  file_per_entity: true\n",
       {"output.file_per_entity"},
       "the csv form writes one file per table whatever this says, so it changes nothing here. The json and sql "
       "forms are the ones that read it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const recipe::Recipe recipe = recipeOf(
        "version: \"0.1\"\nentities:\n  a:\n    count: 2\n    fields:\n      x:\n        type: integer\noutput:\n" +
        c.output);
    const Prepared run = prepared(recipe);
    std::vector<std::string> where;
    for (const rvane::generate::Note& n : run.Plan().Notes) where.push_back(n.Where);
    EXPECT_EQ(where, c.where);
    if (!c.where.empty()) {
      EXPECT_EQ(run.Plan().Notes.front().What, c.firstWhat);
    }
    // The run note carries them in its not_done, first of all.
    const std::vector<NoteEntry> notDone = NotDone(run.Plan(), recipe.Unchecked);
    ASSERT_GE(notDone.size(), c.where.size());
    for (std::size_t i = 0; i < c.where.size(); ++i) EXPECT_EQ(notDone[i].Where, c.where[i]);
  }
}

TEST(Write, PutsTheDataAndItsNoteInPlaceAndNothingElse) {
  recipe::Recipe recipe = recipeOf(kBigAndEmpty);
  const std::vector<Override> replaced = {{"seed", "dry", "other"}};
  recipe.Seed = "other";
  const Prepared run = prepared(recipe);
  Settings settings;
  settings.Into = freshDir() + "/made/on/the/way";
  settings.Overrides = replaced;
  auto written = run.Write(settings, going(), std::chrono::system_clock::time_point(), store::TheSystem());
  ASSERT_TRUE(written.ok()) << written.error().Message();
  // Data files in the order the writer made them (plan order), then the note.
  EXPECT_EQ(written.value().Files,
            (std::vector<std::string>{"zeta.csv", "line.csv", "nothing.csv", "run-note.json"}));
  EXPECT_EQ(written.value().Rows, 30000);
  EXPECT_FALSE(written.value().Damaged);
  EXPECT_EQ(entriesOf(settings.Into),
            (std::vector<std::string>{"line.csv", "nothing.csv", "run-note.json", "zeta.csv"}));
  auto note = Encode(NoteOf(recipe, run.Plan(), replaced));
  ASSERT_TRUE(note.ok());
  EXPECT_EQ(contentOf(settings.Into + "/run-note.json"), note.value());
  EXPECT_NE(note.value().find("\"from_flag\": \"other\""), std::string::npos);

  // The same prepared run written again elsewhere gives the same bytes.
  Settings again = settings;
  again.Into = freshDir();
  ASSERT_TRUE(run.Write(again, going(), std::chrono::system_clock::time_point(), store::TheSystem()).ok());
  for (const std::string& name : written.value().Files) {
    EXPECT_EQ(contentOf(again.Into + "/" + name), contentOf(settings.Into + "/" + name)) << name;
  }
}

// A stop check that never stops, and that puts a directory where one of the run's files is to
// go once that file has been staged: the commit then meets a name it cannot take.
class planting final : public rvane::generate::Halt {
 public:
  planting(std::string dir, std::string name) : dir_(std::move(dir)), name_(std::move(name)) {}
  fault::Status Stopped() const override {
    if (!planted_) {
      for (const std::string& entry : entriesOf(dir_)) {
        if (entry.rfind("." + name_ + ".", 0) == 0 && entry.size() > 5 &&
            entry.compare(entry.size() - 5, 5, ".part") == 0) {
          planted_ = ::mkdir((dir_ + "/" + name_).c_str(), 0755) == 0;
        }
      }
    }
    return fault::Ok();
  }
  bool planted() const { return planted_; }

 private:
  std::string dir_, name_;
  mutable bool planted_ = false;
};

TEST(Write, AFailedCommitReturnsItsFailureAndLeavesWhatWasThere) {
  const recipe::Recipe recipe = recipeOf(R"(version: "0.1"
entities:
  a:
    count: 3
    fields:
      x:
        type: integer
  b:
    count: 50
    fields:
      y:
        type: integer
)");
  const Prepared run = prepared(recipe);
  struct Case {
    bool replace;
    std::string message;
    bool taken;
  };
  const Case cases[] = {
      {true, "/b.csv in place: File exists", false},
      {false, "/b.csv already exists, and nothing has been written", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replace);
    const std::string dir = freshDir();
    // Only a run that may replace it could have moved a.csv; without replacing, a.csv is absent.
    if (c.replace) std::ofstream(dir + "/a.csv") << "earlier\n";
    Settings settings;
    settings.Into = dir;
    settings.Replace = c.replace;
    planting stop(dir, "b.csv");
    auto written = run.Write(settings, stop, std::chrono::system_clock::time_point(), store::TheSystem());
    ASSERT_TRUE(stop.planted());
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(fault::KindOf(written.error()), fault::Kind::kIO);
    EXPECT_NE(written.error().Text().find(dir + c.message), std::string::npos) << written.error().Text();
    EXPECT_EQ(fault::Carries(written.error(), store::kErrTaken), c.taken);
    // No temporary file, claim, set-aside copy or run note: only the earlier file and the
    // directory in the way.
    if (c.replace) {
      EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"a.csv", "b.csv"}));
      EXPECT_EQ(contentOf(dir + "/a.csv"), "earlier\n");
    } else {
      EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"b.csv"});
    }
  }
}

// A stop check that counts how often the run polled it, and stops the run from the poll given
// on (0 for never).
class counting final : public rvane::generate::Halt {
 public:
  explicit counting(int stopAt) : stopAt_(stopAt) {}
  fault::Status Stopped() const override {
    ++polls_;
    if (stopAt_ != 0 && polls_ >= stopAt_) return fault::Error::New(fault::Kind::kInterrupted, "stopped");
    return fault::Ok();
  }
  int polls() const { return polls_; }

 private:
  int stopAt_;
  mutable int polls_ = 0;
};

TEST(Write, EveryNameARunWritesIsClaimedBeforeItsFirstRow) {
  // A child table whose first row belongs to a later parent row than the first, as a share of
  // 0-3 children gives: no trial that draws rows may leave it without its parent.
  const std::string tables = kBigAndEmpty + R"(  sparse:
    belongs_to:
      zeta: 0-3
    fields:
      n:
        type: integer
)";
  struct Case {
    const char* label;
    std::string output;
  };
  const Case cases[] = {
      {"csv", ""},
      {"json, one file per table", "output:\n  format: json\n  file_per_entity: true\n"},
      {"nested json", "output:\n  format: json\n"},
      {"sql", "output:\n  format: sql\n  dialect: sqlite\n"},
      {"damaged", "policy:\n  layers: [L2]\n  rows: \"10%\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Prepared run = prepared(recipeOf(tables + c.output));
    Settings settings;
    settings.Into = freshDir();
    settings.Manifest = manifestexport::Form::kCSV;
    auto clean = run.Write(settings, going(), std::chrono::system_clock::time_point(), store::TheSystem());
    ASSERT_TRUE(clean.ok()) << clean.error().Text();
    // A name the run writes, taken by a file or by another run's claim, refuses the run
    // before the row producer polls its stop check for the first time.
    for (const std::string& name : clean.value().Files) {
      for (const std::string& taken : {name, "." + name + ".claim"}) {
        SCOPED_TRACE(taken);
        settings.Into = freshDir();
        std::ofstream(settings.Into + "/" + taken) << "theirs\n";
        counting stop(0);
        auto written = run.Write(settings, stop, std::chrono::system_clock::time_point(), store::TheSystem());
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(fault::KindOf(written.error()), fault::Kind::kIO);
        EXPECT_EQ(fault::Carries(written.error(), store::kErrTaken), taken == name);
        EXPECT_EQ(stop.polls(), 0);
        EXPECT_EQ(entriesOf(settings.Into), std::vector<std::string>{taken});
      }
    }
  }
}

TEST(Write, AStoppedRunLeavesNoDirectoryItMade) {
  const Prepared run = prepared(recipeOf(kBigAndEmpty));
  const std::string dir = freshDir();
  for (const int stopAt : {1, 5000}) {
    SCOPED_TRACE(stopAt);
    Settings settings;
    settings.Into = dir + "/made/on/the/way";
    counting stop(stopAt);
    auto written = run.Write(settings, stop, std::chrono::system_clock::time_point(), store::TheSystem());
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().Text(), "stopped");
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{});
  }
}

// A disk that runs out of room at one step of one file, which a real disk shows only when it is
// full at that very moment: whatever the step, the run fails as a write with no room fails, and
// nothing of it is left, not even the directories it made on the way.
TEST(Write, ADiskWithNoRoomLeavesNothingBehind) {
  const Prepared run = prepared(recipeOf(kBigAndEmpty + "policy:\n  layers: [L2]\n  rows: \"10%\"\n"));
  struct Case {
    store::Step step;
    std::string file;  // the final name whose temporary file, or whose own name, the step is on
    int code;
  };
  const Case cases[] = {
      {store::Step::kWrite, "zeta.csv", ENOSPC},
      {store::Step::kWrite, "expectation-manifest.json", ENOSPC},
      {store::Step::kWrite, "run-note.json", EDQUOT},
      {store::Step::kSyncFile, "line.csv", ENOSPC},
      {store::Step::kPlace, "nothing.csv", ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string dir = freshDir();
    testkit::FakeDisk full;
    int failed = 0;
    full.Fail([&](store::Step step, const std::string& path) {
      const std::string name = path.substr(path.rfind('/') + 1);
      const bool itsFile = c.step == store::Step::kPlace ? name == c.file : name.rfind("." + c.file + ".", 0) == 0;
      if (step != c.step || !itsFile) return 0;
      ++failed;
      return c.code;
    });
    Settings settings;
    settings.Into = dir + "/made/on/the/way";
    settings.Manifest = manifestexport::Form::kCSV;
    auto written = run.Write(settings, going(), std::chrono::system_clock::time_point(), full);
    ASSERT_FALSE(written.ok());
    EXPECT_GT(failed, 0);
    EXPECT_EQ(fault::KindOf(written.error()), fault::Kind::kIO) << written.error().Text();
    EXPECT_TRUE(fault::Carries(written.error(), store::kErrNoRoom)) << written.error().Text();
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace rvane::command::generate
