/*
 * Tests a Set that stages output files under temporary names beside their final ones and moves
 * them into place together on Commit, or takes them away on Discard or destruction. The tests work
 * in a scratch directory and mostly hand the set a FakeDisk, whose Fail hook receives a step and a
 * path and answers with an errno to inject or 0 to let the step go on. Some hooks also record
 * paths, plant files or raise signals at a chosen moment. A hook stays until it is replaced, so it
 * is installed before the steps it is meant for and cleared where later ones must run plainly.
 * Results are judged by listing the directory, reading contents back and comparing whole error
 * messages.
 */
#include "adapter/store/set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "adapter/store/disk.h"
#include "adapter/store/taken.h"
#include "fault/error.h"
#include "testkit/fake_disk.h"
#include "testkit/scratch.h"

namespace rvane::store {
namespace {

namespace fs = std::filesystem;
using fault::Kind;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::StartsWith;

// A fresh directory per test; every name the set leaves is seen by listing it.
class SetTest : public testing::Test {
 protected:
  // A plain text join, so the result can be compared letter for letter with the paths in error
  // messages and with the paths a hook receives.
  std::string at(const std::string& name) const { return dir_ + "/" + name; }

  // Every name in the directory, sorted.
  std::vector<std::string> listing(const std::string& where) const {
    std::vector<std::string> names;
    // The iterator leaves out "." and ".." but does give other names that begin with a dot, so
    // claims, temporary files and set-aside copies show up in a listing.
    for (const auto& entry : fs::directory_iterator(where)) names.push_back(entry.path().filename().string());
    // A directory is iterated in no fixed order. Sorting by bytes puts names with a leading dot
    // ahead of those that begin with a letter, and the expected lists are written in that order.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> listing() const { return listing(dir_); }

  // An existing file is emptied first. The stream is a temporary that closes at the end of the
  // statement, so the content can be read by the time put returns. It goes round disk_, which lets
  // a hook call it without setting off another hook.
  void put(const std::string& name, const std::string& content) const {
    std::ofstream(at(name), std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty string, so an expectation of empty content does
  // not show that the file exists; the listing does that.
  std::string content(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Stages name with content, failing the test when it cannot.
  File* staged(Set& set, const std::string& name, const std::string& text) const {
    fault::Result<File*> file = set.Create(name);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. The
    // error text after << is evaluated only when the expectation fails, so error() is not asked of
    // a good result here.
    EXPECT_TRUE(file.ok()) << name << ": " << file.error().Text();
    // The caller gets null after a failed Create, with the test already marked as failed. A test
    // that goes on to use the file checks the pointer first with ASSERT_NE.
    if (!file.ok()) return nullptr;
    EXPECT_TRUE((*file)->Write(text).ok());
    return *file;
  }

  // An injector failing one step on one path with code.
  static testkit::FakeDisk::Failing failing(Step step, std::string path, int code) {
    return [step, path = std::move(path), code](Step now, const std::string& where) {
      return now == step && where == path ? code : 0;
    };
  }

  // Must stay above dir_, which is initialised from it: members are built in the order of their
  // declaration.
  const rvane::testkit::ScratchDir scratch_{"store"};
  const std::string dir_ = scratch_.Dir();
  // One disk serves the whole test, so a hook left from one round of a loop is still in force in
  // the next until Fail is called again.
  testkit::FakeDisk disk_;
};

// The numbers in temporary names come from the disk the set is given, and a name that is
// taken already is numbered again rather than opened: a counting disk (as a fuzz target uses)
// names the same files on every run, and stays safe beside another run's files.
TEST_F(SetTest, TemporaryNamesComeFromTheDiskAndATakenOneIsNumberedAgain) {
  // Takes the first number a.csv would be given, so the set has to meet a temporary name that is
  // in use.
  put(".a.csv.1.part", "another run's");
  disk_.Count();
  Set set(dir_, false, disk_);
  File* a = staged(set, "a.csv", "a");
  File* b = staged(set, "b.csv", "b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // One count runs through both files: 1 for a.csv meets the planted file, 2 is free, and b.csv
  // goes on with 3 rather than beginning again at 1.
  EXPECT_EQ(a->Name(), at(".a.csv.2.part"));
  EXPECT_EQ(b->Name(), at(".b.csv.3.part"));
  ASSERT_TRUE(set.Commit().ok());
  EXPECT_THAT(listing(), ElementsAre(".a.csv.1.part", "a.csv", "b.csv"));
  EXPECT_EQ(content(".a.csv.1.part"), "another run's");
}

// Three files are staged, one of them closed early, and the directory is looked at before the
// commit, after it, and after a Discard that follows it.
TEST_F(SetTest, CommitPutsEveryFileInPlaceAndNothingBefore) {
  Set set(dir_, false, disk_);
  staged(set, "customers.csv", "id\n1\n");
  File* orders = staged(set, "orders.csv", "id\n");
  staged(set, "run-note.json", "{}");
  ASSERT_TRUE(orders->Close().ok());  // a writer may close its file before the commit

  // Before the commit only companions are there: three claims and three temporary files.
  std::vector<std::string> before = listing();
  // ASSERT, since the loop below would pass on an empty listing. Three files with two companions
  // each give 3 * 2 = 6 names.
  ASSERT_EQ(before.size(), 6u);
  for (const std::string& name : before) {
    // MatchesRegex has to match the whole name, so a final name without its leading dot would fail
    // here, which is how the test sees that nothing was placed early.
    EXPECT_THAT(name, MatchesRegex(R"(\.(customers\.csv|orders\.csv|run-note\.json)\.([0-9]+\.part|claim))")) << name;
  }

  ASSERT_TRUE(set.Commit().ok());
  EXPECT_THAT(listing(), ElementsAre("customers.csv", "orders.csv", "run-note.json"));
  EXPECT_EQ(content("customers.csv"), "id\n1\n");
  EXPECT_EQ(content("orders.csv"), "id\n");
  EXPECT_EQ(content("run-note.json"), "{}");
  // After a commit the files belong to the user. A Discard that still held them as its own would
  // delete finished output, so the same listing is expected again.
  set.Discard();  // nothing left to do
  EXPECT_THAT(listing(), ElementsAre("customers.csv", "orders.csv", "run-note.json"));
}

// The set is given a directory that does not exist. The empty listing of its parent shows that
// neither the constructor nor an empty Commit makes it; that waits until a file is asked for.
TEST_F(SetTest, ASetThatStagedNothingCommitsWithoutMakingAnything) {
  Set set(at("never-made"), false, disk_);
  ASSERT_TRUE(set.Commit().ok());
  EXPECT_THAT(listing(), IsEmpty());
}

TEST_F(SetTest, CompanionsAreNamedAfterTheFinalNameAndTemporariesAreOwnerOnly) {
  Set set(dir_, false, disk_);
  File* file = staged(set, "customers.csv", "x");
  ASSERT_NE(file, nullptr);
  const std::string prefix = dir_ + "/.customers.csv.";
  // ASSERT before the substr below, which would throw if the name were shorter than the prefix.
  ASSERT_THAT(file->Name(), StartsWith(prefix));
  EXPECT_THAT(file->Name().substr(prefix.size()), MatchesRegex(R"([0-9]+\.part)"));
  struct stat status {};
  ASSERT_EQ(::stat(file->Name().c_str(), &status), 0);
  // The mask 0777 drops the file type bits that st_mode also holds, leaving the permissions: read
  // and write for the owner, nothing for others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(::access(at(".customers.csv.claim").c_str(), F_OK), 0);
}

// Runs once without overwrite, where kept.csv is only a bystander, and once with it, where
// kept.csv is itself staged for replacement. In both rounds the earlier content has to survive,
// since a final path is not touched before the commit.
TEST_F(SetTest, DiscardLeavesNoTemporaryFileNorClaimAndNeverTouchesFinalPaths) {
  for (const bool overwrite : {false, true}) {
    put("kept.csv", "theirs");
    {
      Set set(dir_, overwrite, disk_);
      staged(set, "a.csv", "ours");
      staged(set, "b.csv", "ours");
      if (overwrite) staged(set, "kept.csv", "ours");
      set.Discard();
      // Checked while the set is still alive, so the clean directory is the work of Discard and
      // not of the destructor.
      EXPECT_THAT(listing(), ElementsAre("kept.csv")) << overwrite;
      EXPECT_EQ(content("kept.csv"), "theirs");
    }
    fs::remove(at("kept.csv"));
  }
}

TEST_F(SetTest, DestroyingASetThatWasNotCommittedDiscardsIt) {
  {
    Set set = Set::New(dir_, false, disk_);
    staged(set, "a.csv", "x");
    // a.csv is staged before the move and b.csv after it. Both must be gone once the two sets are
    // destroyed at the closing brace, so neither a file handed over by the move nor one added
    // later may be lost track of.
    Set moved = std::move(set);
    staged(moved, "b.csv", "y");
  }
  EXPECT_THAT(listing(), IsEmpty());
}

// The two halves use the same file and differ only in the overwrite flag. Each set has its own
// scope, so the refused one is destroyed before the next claims the same name.
TEST_F(SetTest, AnExistingFileIsRefusedWithoutOverwriteAndReplacedWithIt) {
  put("customers.csv", "theirs");
  {
    Set set(dir_, false, disk_);
    fault::Result<File*> file = set.Create("customers.csv");
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(fault::KindOf(file.error()), Kind::kIO);
    // kIO covers many failures. The carried kErrTaken is what lets a caller tell a file already
    // there from the others without reading the text.
    EXPECT_TRUE(fault::Carries(file.error(), kErrTaken));
    EXPECT_EQ(file.error().Text(), at("customers.csv") + " already exists, and nothing has been written");
    EXPECT_EQ(file.error().Instead(), "delete it, choose another directory, or allow replacing");
    // Its marker went again, and nothing else was made.
    EXPECT_THAT(listing(), ElementsAre("customers.csv"));
  }
  {
    Set set(dir_, true, disk_);
    staged(set, "customers.csv", "ours");
    // Staging alone leaves the earlier file readable under its name; the replacement happens in
    // Commit.
    EXPECT_EQ(content("customers.csv"), "theirs");
    ASSERT_TRUE(set.Commit().ok());
  }
  EXPECT_THAT(listing(), ElementsAre("customers.csv"));  // no set-aside copy left
  EXPECT_EQ(content("customers.csv"), "ours");
}

TEST_F(SetTest, ALeftoverClaimRefusesTheNameAndNamesTheMarker) {
  // An empty file is enough to refuse the name: what counts is that the marker exists, not what it
  // holds.
  put(".customers.csv.claim", "");
  Set set(dir_, false, disk_);
  fault::Result<File*> file = set.Create("customers.csv");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(fault::KindOf(file.error()), Kind::kIO);
  // No customers.csv is there, only its marker, so this must not be reported as a file already
  // present. The advice differs as well: wait or delete the marker, rather than allow replacing.
  EXPECT_FALSE(fault::Carries(file.error(), kErrTaken));
  EXPECT_EQ(file.error().Text(), "another run is writing " + at("customers.csv") +
                                     " right now, or one was stopped before it could tidy up, and nothing has been "
                                     "written");
  EXPECT_EQ(file.error().Instead(),
            "wait for that run to finish, or delete " + at(".customers.csv.claim") + " if nothing is running");
  set.Discard();
  EXPECT_THAT(listing(), ElementsAre(".customers.csv.claim"));  // another run's marker is not ours to remove
}

// Two sets in one process stand for two runs. They share nothing but the directory, so it is the
// marker on the disk that keeps the second one out.
TEST_F(SetTest, OfTwoRunsWritingOneNameOnlyTheFirstGetsIt) {
  Set first(dir_, false, disk_);
  Set second(dir_, false, disk_);
  staged(first, "customers.csv", "first");
  fault::Result<File*> refused = second.Create("customers.csv");
  ASSERT_FALSE(refused.ok());
  EXPECT_THAT(refused.error().Text(), StartsWith("another run is writing " + at("customers.csv")));
  // Done while the first set is still staged. The second set was refused and owns nothing under
  // this name, and the first one's commit must go through afterwards.
  second.Discard();  // the first run's marker is not the second's to remove
  ASSERT_TRUE(first.Commit().ok());
  EXPECT_THAT(listing(), ElementsAre("customers.csv"));
  EXPECT_EQ(content("customers.csv"), "first");
}

// Overwrite is on, yet it cannot help here: a rename cannot put a plain file over a directory. The
// refusal comes from Create, before any content is written, and leaves no marker behind.
TEST_F(SetTest, ADirectoryAtTheFinalPathIsRefusedWhenReplacing) {
  fs::create_directory(at("customers.csv"));
  Set set(dir_, true, disk_);
  fault::Result<File*> file = set.Create("customers.csv");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(fault::KindOf(file.error()), Kind::kIO);
  EXPECT_EQ(file.error().Text(), at("customers.csv") +
                                     " is a directory, which a file of the dataset cannot replace, and nothing has "
                                     "been written");
  EXPECT_EQ(file.error().Instead(), "move the directory away, or choose another directory to write to");
  EXPECT_THAT(listing(), ElementsAre("customers.csv"));
}

TEST_F(SetTest, TheOutputDirectoryAndItsParentsAreMadeAndSynced) {
  std::vector<std::string> synced;
  disk_.Fail([&](Step step, const std::string& path) {
    // The hook only records. It returns 0 each time, so the syncs are carried out as usual.
    if (step == Step::kSyncDir) synced.push_back(path);
    return 0;
  });
  Set set(at("deep/er"), false, disk_);
  staged(set, "a.csv", "x");
  ASSERT_TRUE(set.Commit().ok());
  EXPECT_THAT(listing(at("deep/er")), ElementsAre("a.csv"));
  // The output directory holds the renames; each parent holds a directory this run made.
  EXPECT_THAT(synced, ElementsAre(dir_, at("deep"), at("deep/er")));
  struct stat status {};
  ASSERT_EQ(::stat(at("deep").c_str(), &status), 0);
  // The mask can be read only by setting it, so the lambda sets 0 and puts the old value back at
  // once. A mask of 022 leaves 0755, and one of 077 leaves 0700.
  EXPECT_EQ(status.st_mode & 0777, 0755u & ~[] { const mode_t mask = ::umask(0); ::umask(mask); return mask; }());
}

TEST_F(SetTest, AFinishedFileIsAsReadableAsTheMaskAllows) {
  // umask gives the old value only in exchange for a new one, hence the two calls. Without the
  // second, files made later in this process would get wider permissions than the user asked for.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  Set set(dir_, false, disk_);
  File* file = staged(set, "a.csv", "x");
  ASSERT_NE(file, nullptr);
  struct stat status {};
  ASSERT_EQ(::stat(file->Name().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);  // nobody else reads a half-written file
  ASSERT_TRUE(set.Commit().ok());
  ASSERT_EQ(::stat(at("a.csv").c_str(), &status), 0);
  // With the common mask 022 this is 0666 & ~022 = 0644. The temporary file was 0600, so the mode
  // has to be widened at some point of the commit; a rename alone would carry 0600 over to the
  // final name.
  EXPECT_EQ(status.st_mode & 0777, 0666u & ~mask);
}

// Compares message and hint for three obstacles met by Create: a file on the path, a directory
// that may not be made, and a temporary file that may not be opened.
TEST_F(SetTest, RefusalsInTheDirectoryGiveTheReasonAUserCanActOn) {
  put("plain", "a file");
  struct Case {
    std::string dir;
    // kWrite can stand for none because this test calls Create alone and never writes content.
    Step step;  // the step made to fail with EACCES, or kWrite for none
    std::string message;
    std::string hint;
  };
  // The first case needs no injection: plain really is a file, so making plain/sub fails by itself
  // with ENOTDIR. The other two get EACCES from the hook, which works whatever account runs the
  // test.
  const Case cases[] = {
      {at("plain/sub"), Step::kWrite,
       "cannot make the output directory " + at("plain/sub") + ", because " + at("plain") +
           " is a file rather than a folder: Not a directory",
       "choose another folder, or move that file out of the way"},
      {at("new"), Step::kMakeDir,
       "cannot make the output directory " + at("new") + ", because this account may not write there: Permission denied",
       "choose a folder this account can write to"},
      {dir_, Step::kOpenTemp,
       "cannot open a temporary file in " + dir_ + ", because this account may not write there: Permission denied",
       "choose a folder this account can write to"},
  };
  for (const Case& c : cases) {
    disk_.Fail([&](Step step, const std::string&) { return step == c.step ? EACCES : 0; });
    Set set(c.dir, false, disk_);
    fault::Result<File*> file = set.Create("a.csv");
    ASSERT_FALSE(file.ok()) << c.message;
    EXPECT_EQ(fault::KindOf(file.error()), Kind::kIO);
    EXPECT_EQ(file.error().Text(), c.message);
    EXPECT_EQ(file.error().Instead(), c.hint);
    EXPECT_THAT(listing(), ElementsAre("plain")) << c.message;  // the claim of a failed temporary went again
  }
}

// What a dry run asks of the output directory is what a set meets making it: a file in the way
// is refused in the same words, and a directory that is there or can be made passes, with
// nothing made.
TEST_F(SetTest, ADirectoryIsUsableExactlyWhenASetCouldMakeIt) {
  put("plain", "a file");
  // In turn: a file where the directory should be, a file further up the path, a directory that is
  // there, and one whose parent is also still to be made. The first two are to be refused and the
  // last two to pass.
  for (const std::string& dir : {at("plain"), at("plain/sub/deeper"), dir_, at("new/sub")}) {
    SCOPED_TRACE(dir);
    // Asked before the set tries. Afterwards new/sub would have been made by Create, and the
    // answer would no longer be about a directory still to be made.
    const fault::Status usable = DirectoryUsable(dir, disk_);
    Set set(dir, false, disk_);
    fault::Result<File*> file = set.Create("a.csv");
    ASSERT_EQ(usable.ok(), file.ok());
    if (!usable.ok()) {
      EXPECT_EQ(fault::KindOf(usable.error()), Kind::kIO);
      // The texts are compared with each other rather than with a fixed string, so a change of
      // wording in one place only is caught here.
      EXPECT_EQ(usable.error().Text(), file.error().Text());
      EXPECT_EQ(usable.error().Instead(), file.error().Instead());
    }
  }
  const std::string none = at("none");
  EXPECT_TRUE(DirectoryUsable(none, disk_).ok());
  // Checked after a positive answer, which is when a test that tried by making the directory would
  // have left it behind.
  EXPECT_FALSE(std::filesystem::exists(none));
}

TEST_F(SetTest, TheSameNameTwiceOrInOtherCaseIsRefusedWithoutTouchingTheFirst) {
  // Names that differ only in case are one file on a file system that ignores case, so the second
  // would overwrite the first there. They are refused on every file system, this one included.
  for (const char* second : {"customers.csv", "CUSTOMERS.csv"}) {
    Set set(dir_, false, disk_);
    staged(set, "customers.csv", "first");
    fault::Result<File*> again = set.Create(second);
    ASSERT_FALSE(again.ok()) << second;
    // kConfig and not kIO: the clash lies in the names asked for, and no state of the disk would
    // make it go away.
    EXPECT_EQ(fault::KindOf(again.error()), Kind::kConfig);
    EXPECT_EQ(again.error().Text(), CheckNames({"customers.csv", second}).error().Text());
    EXPECT_EQ(again.error().Instead(), "rename the entity");
    // The refused name shares its marker with the first file, so tidying up after the refusal must
    // not take the marker away. The commit below then shows that the first file is still usable.
    EXPECT_EQ(::access(at(".customers.csv.claim").c_str(), F_OK), 0) << second;
    ASSERT_TRUE(set.Commit().ok());
    EXPECT_THAT(listing(), ElementsAre("customers.csv"));
    EXPECT_EQ(content("customers.csv"), "first");
    fs::remove(at("customers.csv"));
  }
}

TEST_F(SetTest, ADryRunsNameCheckRefusesExactlyWhatCreateRefuses) {
  // Beside plain and repeated names the lists hold a name reserved on Windows, one ending in a
  // dot, and a pair whose case differs outside ASCII, which a comparison of ASCII letters alone
  // would let through.
  const std::vector<std::vector<std::string>> runs = {
      {"customers.csv", "orders.csv"},
      {"customers.csv", "customers.csv"},
      {"a.csv", "A.CSV"},
      {"a.csv", "con.csv"},
      {"a.csv", "b."},
      {"ΣΟΦΙΑ.json", "σοφια.json"},
      {std::string(238, 'x'), std::string(239, 'y')},  // the longest name that fits, then one too long
  };
  for (const auto& names : runs) {
    const fault::Status dry = CheckNames(names);
    Set set(dir_, false, disk_);
    fault::Status real = fault::Ok();
    for (const std::string& name : names) {
      fault::Result<File*> file = set.Create(name);
      if (!file.ok()) {
        // Keeps the first refusal and stops, because CheckNames gives one error for the whole list
        // and it is that one the texts are compared on.
        real = file.error();
        break;
      }
    }
    // Holds the dry check and the real run to the same answer; it does not itself fix which lists
    // pass. A rule added to one side only makes the two differ here.
    ASSERT_EQ(dry.ok(), real.ok()) << names.back();
    if (!dry.ok()) {
      EXPECT_EQ(dry.error().Text(), real.error().Text());
    }
    set.Discard();
    EXPECT_THAT(listing(), IsEmpty());
  }
}

TEST_F(SetTest, AFailedCommitPutsEverythingBackAndTheDiscardLeavesNothing) {
  for (const bool overwrite : {false, true}) {
    if (overwrite) {
      // Each earlier file gets content of its own, such as "old a.csv", so a rollback that put a
      // copy back under the wrong name would show.
      for (const char* name : {"a.csv", "b.csv", "c.csv"}) put(name, std::string("old ") + name);
    }
    disk_.Fail(failing(Step::kPlace, at("b.csv"), EIO));
    Set set(dir_, overwrite, disk_);
    // c.csv is staged ahead of the b.csv that fails, and must come out unplaced as well, whatever
    // its turn in the commit.
    for (const char* name : {"c.csv", "a.csv", "b.csv"}) staged(set, name, "new");
    const fault::Status committed = set.Commit();
    ASSERT_FALSE(committed.ok());
    EXPECT_EQ(fault::KindOf(committed.error()), Kind::kIO);
    // a.csv was placed first and went back; nothing is left over, so no report follows.
    EXPECT_EQ(committed.error().Text(), "cannot put " + at("b.csv") + " in place: Input/output error");
    // Commit has already moved the final names back by itself. What is left for Discard is the
    // set's own companions, which the listings below no longer show.
    set.Discard();
    if (overwrite) {
      EXPECT_THAT(listing(), ElementsAre("a.csv", "b.csv", "c.csv"));
      for (const char* name : {"a.csv", "b.csv", "c.csv"}) EXPECT_EQ(content(name), std::string("old ") + name);
    } else {
      EXPECT_THAT(listing(), IsEmpty());
    }
    disk_.Fail({});
  }
}

TEST_F(SetTest, AFailedSetAsidePutsBackWhatWasPlaced) {
  put("a.csv", "old a");
  put("b.csv", "old b");
  disk_.Fail([&](Step step, const std::string& path) {
    // A set-aside is reported under the name it moves to, .b.csv.<number>.old. The number is not
    // known here, so rfind(prefix, 0) == 0 is used to ask whether the path begins with the fixed
    // part.
    return step == Step::kSetAside && path.rfind(at(".b.csv."), 0) == 0 ? EIO : 0;
  });
  Set set(dir_, true, disk_);
  staged(set, "a.csv", "new");
  staged(set, "b.csv", "new");
  const fault::Status committed = set.Commit();
  ASSERT_FALSE(committed.ok());
  EXPECT_EQ(committed.error().Text(), "cannot move the earlier " + at("b.csv") + " aside: Input/output error");
  set.Discard();
  // By the time b.csv fails, a.csv has been replaced. Its new content has to go and its old
  // content to return, so the listing alone would not do and both contents are read.
  EXPECT_THAT(listing(), ElementsAre("a.csv", "b.csv"));
  EXPECT_EQ(content("a.csv"), "old a");
  EXPECT_EQ(content("b.csv"), "old b");
}

// Makes the rollback fail too. Placing b.csv fails, which starts the return of a.csv, and moving
// the old a.csv back from its set-aside name fails in turn.
TEST_F(SetTest, WhatCannotBePutBackIsNamedAndKept) {
  put("a.csv", "old a");
  disk_.Fail([&](Step step, const std::string& path) {
    if (step == Step::kPlace && path == at("b.csv")) return EIO;
    // Moving back is matched by the set-aside name, again by prefix because of its number.
    if (step == Step::kMoveBack && path.rfind(at(".a.csv."), 0) == 0) return EIO;
    return 0;
  });
  Set set(dir_, true, disk_);
  staged(set, "a.csv", "new a");
  staged(set, "b.csv", "new b");
  const fault::Status committed = set.Commit();
  ASSERT_FALSE(committed.ok());
  const std::string text = committed.error().Text();
  const std::string head = "cannot put " + at("b.csv") + " in place. These were written and could not be taken back: " +
                           at("a.csv") + ". The files they were to replace are kept under these names: ";
  ASSERT_THAT(text, StartsWith(head));
  const std::string rest = text.substr(head.size());
  // The set-aside name holds a number the test cannot foresee, so it is cut out of the message:
  // what stands between the known head and the next ": " is the path, and the system's reason
  // follows.
  const std::string kept = rest.substr(0, rest.find(": "));
  EXPECT_THAT(kept, MatchesRegex(".*/\\.a\\.csv\\.[0-9]+\\.old"));
  EXPECT_EQ(rest.substr(kept.size()), ": Input/output error");
  // The set-aside copy is now the only one left of the user's earlier file, so Discard must leave
  // it alone although it looks like one of the set's companions.
  set.Discard();
  // The new a.csv stays where it was put, the old one under the name the message gives.
  EXPECT_EQ(content("a.csv"), "new a");
  EXPECT_EQ(content(fs::path(kept).filename().string()), "old a");
  EXPECT_THAT(listing(), ElementsAre(fs::path(kept).filename().string(), "a.csv"));
}

// A plain rename silently replaces a file, so each way of placing must notice by itself that the
// name has been taken since the claim. The cases go through three ways, each against a file and
// against a directory.
TEST_F(SetTest, AFileThatAppearsAfterTheClaimIsNeverReplaced) {
  struct Case {
    const char* label;
    bool directory;     // what appears: a directory rather than a file
    bool noRenameat2;   // the file system refuses the kernel's no-replace rename
    bool noLinks;       // and has no hard links either
  };
  const Case cases[] = {
      {"file", false, false, false},
      {"file, link fallback", false, true, false},
      {"file, test and rename", false, true, true},
      {"directory", true, false, false},
      {"directory, link fallback", true, true, false},
      {"directory, test and rename", true, true, true},
  };
  for (const Case& c : cases) {
    disk_.Fail([&](Step step, const std::string&) {
      // EINVAL is what a file system gives for a rename flag it does not support. It must lead to
      // the hard link, which itself fails when the name exists; if links are refused as well, a
      // look at the name before a plain rename is left.
      if (step == Step::kRenameat2 && c.noRenameat2) return EINVAL;
      if (step == Step::kLink && c.noLinks) return EPERM;
      return 0;
    });
    Set set(dir_, false, disk_);
    staged(set, "a.csv", "ours");
    staged(set, "b.csv", "ours");
    // Another program that pays no heed to claims writes b.csv meanwhile.
    if (c.directory) {
      fs::create_directory(at("b.csv"));
    } else {
      put("b.csv", "theirs");
    }
    const fault::Status committed = set.Commit();
    ASSERT_FALSE(committed.ok()) << c.label;
    EXPECT_EQ(fault::KindOf(committed.error()), Kind::kIO) << c.label;
    // The commit gives the same mark and text as Create does for a file found at staging, so a
    // caller handles both in one way.
    EXPECT_TRUE(fault::Carries(committed.error(), kErrTaken)) << c.label;
    EXPECT_EQ(committed.error().Text(), at("b.csv") + " already exists, and nothing has been written") << c.label;
    set.Discard();
    EXPECT_THAT(listing(), ElementsAre("b.csv")) << c.label;  // a.csv went back, b.csv is theirs
    if (!c.directory) {
      EXPECT_EQ(content("b.csv"), "theirs") << c.label;
    }
    fs::remove_all(at("b.csv"));
  }
}

TEST_F(SetTest, EveryWayOfPlacingAFileCommits) {
  struct Case {
    const char* label;
    int renameat2;  // what the kernel's no-replace rename fails with, or 0
    int link;       // what the hard link fails with, or 0
  };
  // EINVAL and ENOSYS both mean that the no-replace rename is not to be had, from the file system
  // or from the kernel. Both have to be taken as a reason to try the next way, not as a failed
  // commit.
  const Case cases[] = {{"renameat2", 0, 0}, {"link and unlink", EINVAL, 0}, {"test and rename", ENOSYS, EPERM}};
  for (const Case& c : cases) {
    disk_.Fail([&](Step step, const std::string&) {
      if (step == Step::kRenameat2) return c.renameat2;
      if (step == Step::kLink) return c.link;
      return 0;
    });
    // b.csv has an earlier file and a.csv has none, so each round covers a replacement and a first
    // placing.
    put("b.csv", "old");
    Set set(dir_, true, disk_);
    staged(set, "a.csv", "new a");
    staged(set, "b.csv", "new b");
    ASSERT_TRUE(set.Commit().ok()) << c.label;
    EXPECT_THAT(listing(), ElementsAre("a.csv", "b.csv")) << c.label;
    EXPECT_EQ(content("a.csv"), "new a") << c.label;
    EXPECT_EQ(content("b.csv"), "new b") << c.label;
    fs::remove(at("a.csv"));
    fs::remove(at("b.csv"));
  }
}

TEST_F(SetTest, WithOverwriteAFileAppearingAfterTheSetAsideIsNotReplacedEither) {
  disk_.Fail([&](Step step, const std::string& path) {
    // The hook runs before the step itself, so the file appears at the last moment: after the set
    // found nothing to set aside and before it places its own.
    if (step == Step::kPlace && path == at("a.csv")) put("a.csv", "theirs");
    return 0;
  });
  Set set(dir_, true, disk_);
  staged(set, "a.csv", "ours");
  const fault::Status committed = set.Commit();
  ASSERT_FALSE(committed.ok());
  EXPECT_FALSE(fault::Carries(committed.error(), kErrTaken));  // replacing was allowed; the race is what failed
  EXPECT_EQ(committed.error().Text(), "another run is writing " + at("a.csv") + " right now, and nothing has been written");
  EXPECT_EQ(fault::KindOf(committed.error()), fault::Kind::kIO);
  set.Discard();
  EXPECT_THAT(listing(), ElementsAre("a.csv"));
  // Permission to replace covers what was there to be set aside. This file came later and has no
  // set-aside copy, so overwriting it would lose it for good.
  EXPECT_EQ(content("a.csv"), "theirs");
}

TEST_F(SetTest, WithOverwriteAFileAnotherRunSetsAsideFirstIsTheRaceAsWithout) {
  // Two runs replacing b.csv: the other one sets it aside between this run's look and its own
  // setting aside. What this run placed before goes back, and the refusal is the race's.
  put("a.csv", "old a");
  put("b.csv", "old b");
  disk_.Fail([&](Step step, const std::string& path) {
    // The step is named by where it renames to: b.csv's set-aside name.
    if (step == Step::kSetAside && path.rfind(at(".b.csv."), 0) == 0 && fs::exists(at("b.csv")))
      fs::rename(at("b.csv"), at(".b.csv.theirs.old"));
    return 0;
  });
  Set set(dir_, true, disk_);
  staged(set, "a.csv", "new a");
  staged(set, "b.csv", "new b");
  const fault::Status committed = set.Commit();
  ASSERT_FALSE(committed.ok());
  EXPECT_EQ(committed.error().Text(), "another run is writing " + at("b.csv") + " right now, and nothing has been written");
  EXPECT_EQ(fault::InsteadOf(committed.error()),
            "wait for that run to finish, and run this again if its files are not the ones wanted");
  EXPECT_EQ(fault::KindOf(committed.error()), fault::Kind::kIO);
  set.Discard();
  // The other run's copy stays, since its name is not one this set made, although it begins and
  // ends like one. b.csv itself is absent because the other run has not placed its new file yet.
  EXPECT_THAT(listing(), ElementsAre(".b.csv.theirs.old", "a.csv"));
  EXPECT_EQ(content("a.csv"), "old a");
}

// Protect marks a file that the run reads. The cases reach the same file by its own name, by a
// hard link and by a symbolic link, with and without overwrite.
TEST_F(SetTest, TheFileARunReadsIsNeverOneOfItsOutputs) {
  put("recipe.yaml", "entities: {}");
  ASSERT_EQ(::link(at("recipe.yaml").c_str(), at("hard.csv").c_str()), 0);
  fs::create_symlink(at("recipe.yaml"), at("soft.csv"));
  struct Case {
    const char* name;
    bool overwrite;
    bool refused;
  };
  // Without overwrite recipe.yaml could also be refused as already existing. The kConfig expected
  // below shows that the read-file test is made first. hard.csv has another name but is the same
  // file, so comparing paths would not be enough.
  const Case cases[] = {
      {"recipe.yaml", false, true}, {"recipe.yaml", true, true}, {"hard.csv", false, true},
      {"hard.csv", true, true},
      // A link is replaced as a link: the file it points to is left alone.
      {"soft.csv", true, false},
  };
  for (const Case& c : cases) {
    Set set(dir_, c.overwrite, disk_);
    set.Protect(at("recipe.yaml"));
    // Protecting a path where nothing exists must neither fail nor get in the way of the names
    // created afterwards.
    set.Protect(at("no-such-file"));
    fault::Result<File*> file = set.Create(c.name);
    if (c.refused) {
      ASSERT_FALSE(file.ok()) << c.name;
      EXPECT_EQ(fault::KindOf(file.error()), Kind::kConfig) << c.name;
      EXPECT_EQ(file.error().Text(),
                at(c.name) + " is a file this run reads, and a run never writes over what it reads");
      EXPECT_EQ(file.error().Instead(), "choose another directory to write to, or rename the entity");
    } else {
      ASSERT_TRUE(file.ok()) << c.name << ": " << file.error().Text();
      ASSERT_TRUE((*file)->Write("ours").ok());
      ASSERT_TRUE(set.Commit().ok());
    }
  }
  EXPECT_EQ(content("recipe.yaml"), "entities: {}");
  // hard.csv and recipe.yaml share one content, so both are read to show that neither name was
  // written through.
  EXPECT_EQ(content("hard.csv"), "entities: {}");
  EXPECT_EQ(content("soft.csv"), "ours");
  EXPECT_THAT(listing(), ElementsAre("hard.csv", "recipe.yaml", "soft.csv"));
}

TEST_F(SetTest, TheReadFileIsRefusedAtCommitWhenItWasMovedToAnOutputsNameMeanwhile) {
  put("recipe.yaml", "entities: {}");
  Set set(dir_, true, disk_);
  set.Protect(at("recipe.yaml"));
  staged(set, "a.csv", "ours");
  // Moves the protected file after staging has accepted a.csv. The path given to Protect no longer
  // exists at the commit, so a fresh look at that path could not find the match. Overwrite is on,
  // so being there is not by itself a reason for refusal.
  fs::rename(at("recipe.yaml"), at("a.csv"));
  const fault::Status committed = set.Commit();
  ASSERT_FALSE(committed.ok());
  EXPECT_EQ(fault::KindOf(committed.error()), Kind::kConfig);
  set.Discard();
  EXPECT_THAT(listing(), ElementsAre("a.csv"));
  EXPECT_EQ(content("a.csv"), "entities: {}");
}

TEST_F(SetTest, NothingIsCommittedUnlessItReachedTheDisk) {
  struct Case {
    const char* label;
    Step step;
    std::string message;  // how the commit's failure begins
  };
  // A failed write or file sync shows up when the commit closes the files. The directory's sync is
  // what makes the renames last, so when it fails files are already in place and have to be taken
  // back.
  const Case cases[] = {
      {"a write", Step::kWrite, "cannot close "},
      {"a file's sync", Step::kSyncFile, "cannot close "},
      {"the directory's sync", Step::kSyncDir, "cannot make the files in " + dir_ + " last on the disk"},
  };
  for (const Case& c : cases) {
    for (const bool overwrite : {false, true}) {
      if (overwrite) put("b.csv", "old");
      disk_.Fail([&](Step step, const std::string&) { return step == c.step ? EIO : 0; });
      Set set(dir_, overwrite, disk_);
      // Does not use staged(), which expects Write to succeed. Here the results of Write are
      // dropped on purpose: the commit has to report the failure even when the writer paid no heed
      // to it.
      File* a = set.Create("a.csv").value();
      File* b = set.Create("b.csv").value();
      (void)a->Write("new");
      (void)b->Write("new");
      const fault::Status committed = set.Commit();
      // Cleared before Discard, so the failure belongs to the commit alone and the clean-up runs
      // on a working disk.
      disk_.Fail({});
      ASSERT_FALSE(committed.ok()) << c.label;
      EXPECT_EQ(fault::KindOf(committed.error()), Kind::kIO) << c.label;
      EXPECT_THAT(committed.error().Text(), StartsWith(c.message)) << c.label;
      EXPECT_THAT(committed.error().Text(), testing::EndsWith(": Input/output error")) << c.label;
      set.Discard();
      if (overwrite) {
        EXPECT_THAT(listing(), ElementsAre("b.csv")) << c.label;
        EXPECT_EQ(content("b.csv"), "old") << c.label;
        fs::remove(at("b.csv"));
      } else {
        EXPECT_THAT(listing(), IsEmpty()) << c.label;
      }
    }
  }
}

TEST_F(SetTest, CloseGivesItsFirstResultEveryTime) {
  Set set(dir_, false, disk_);
  File* good = staged(set, "good.csv", "x");
  EXPECT_TRUE(good->Close().ok());
  EXPECT_TRUE(good->Close().ok());
  // A closed file takes no more content; anything written after the sync would not be covered by
  // it.
  EXPECT_FALSE(good->Write("more").ok());

  disk_.Fail([](Step step, const std::string&) { return step == Step::kSyncFile ? EIO : 0; });
  File* bad = staged(set, "bad.csv", "x");
  const fault::Status first = bad->Close();
  // The disk works again from here. A second Close that tried the sync afresh could succeed, so
  // the repeated error shows that the first result is kept.
  disk_.Fail({});
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().Text(), "Input/output error");
  const fault::Status second = bad->Close();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().Text(), "Input/output error");
  const fault::Status committed = set.Commit();
  ASSERT_FALSE(committed.ok());
  // The commit meets the same remembered failure although the disk has recovered, and names the
  // temporary file. good.csv was closed without fault and is still not placed: one bad file holds
  // back the whole set.
  EXPECT_EQ(committed.error().Text(), "cannot close " + bad->Name() + ": Input/output error");
  set.Discard();
  EXPECT_THAT(listing(), IsEmpty());
}

TEST_F(SetTest, ClaimingUpFrontRefusesWhatCreateWouldBeforeAnythingIsWritten) {
  put("run-note.json", "theirs");
  put(".b.csv.claim", "");
  struct Case {
    std::vector<std::string> names;
    std::string message;
  };
  // In each case a.csv can be claimed and the second name cannot. The marker of a.csv is expected
  // even where the names alone decide, so names are checked one by one as they are claimed and not
  // as a list beforehand.
  const Case cases[] = {
      {{"a.csv", "run-note.json"}, at("run-note.json") + " already exists, and nothing has been written"},
      {{"a.csv", "b.csv"},
       "another run is writing " + at("b.csv") +
           " right now, or one was stopped before it could tidy up, and nothing has been written"},
      {{"a.csv", "A.CSV"}, CheckNames({"a.csv", "A.CSV"}).error().Text()},
      {{"a.csv", "con.csv"}, CheckNames({"con.csv"}).error().Text()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Set set(dir_, false, disk_);
    const fault::Status claimed = set.Claim(c.names);
    ASSERT_FALSE(claimed.ok());
    EXPECT_EQ(claimed.error().Text(), c.message);
    // The names claimed before the refusal stay the set's until it is discarded.
    EXPECT_THAT(listing(), ElementsAre(".a.csv.claim", ".b.csv.claim", "run-note.json"));
    set.Discard();
    // Only the marker of a.csv was the set's own; the planted one of b.csv stays.
    EXPECT_THAT(listing(), ElementsAre(".b.csv.claim", "run-note.json"));
    EXPECT_EQ(content("run-note.json"), "theirs");
  }
}

TEST_F(SetTest, AClaimedNameIsCreatedOnceAndOneNeverWrittenIsLetGoAtTheCommit) {
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    Set set(dir_, overwrite, disk_);
    // never.csv is claimed and not created. The commit must neither put an empty file there nor
    // leave its marker, which would refuse the name to later runs.
    ASSERT_TRUE(set.Claim({"a.csv", "never.csv"}).ok());
    if (!overwrite) {
      EXPECT_THAT(listing(), ElementsAre(".a.csv.claim", ".never.csv.claim"));
    }
    staged(set, "a.csv", "claimed");
    staged(set, "late.csv", "not claimed");  // a name left out of the claim is claimed as it comes
    // The first Create of a claimed name is allowed and the second is not, so having claimed a
    // name and having created it are kept apart.
    fault::Result<File*> again = set.Create("a.csv");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().Text(), CheckNames({"a.csv", "a.csv"}).error().Text());
    ASSERT_TRUE(set.Commit().ok());
    EXPECT_THAT(set.Leftovers(), IsEmpty());
    EXPECT_THAT(listing(), ElementsAre("a.csv", "late.csv"));
    EXPECT_EQ(content("a.csv"), "claimed");
    fs::remove(at("a.csv"));
    fs::remove(at("late.csv"));
  }
}

TEST_F(SetTest, ASetThatDoesNotCommitRemovesTheDirectoriesItMadeAndOnlyThose) {
  fs::create_directory(at("there"));
  struct Case {
    const char* label;
    std::string dir;
    std::string foreign;  // a file someone else puts in a directory the set made, or empty
    Step failing;         // a step made to fail, or kWrite for none
    std::vector<std::string> left;
  };
  // The cases cover directories made several levels deep, made under one that was there, made
  // before a claim or a placing fails, and made but no longer empty. In the last, b can go while a
  // has to stay for the sake of the file in it.
  const Case cases[] = {
      {"discarded", at("a/b/c"), "", Step::kWrite, {"there"}},
      {"under a directory that was there", at("there/new"), "", Step::kWrite, {"there"}},
      {"refused at its claim", at("a/b"), "", Step::kClaim, {"there"}},
      {"a failed commit", at("a/b"), "", Step::kPlace, {"there"}},
      {"holding another's file", at("a/b"), "a/theirs", Step::kWrite, {"a", "there"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A claim is reported under its marker and a placing under the final name, so the path depends
    // on the step. For kWrite the hook never fires, because this test writes no content.
    disk_.Fail(failing(c.failing, c.failing == Step::kClaim ? c.dir + "/.x.csv.claim" : c.dir + "/x.csv", EIO));
    {
      Set set(c.dir, false, disk_);
      fault::Result<File*> file = set.Create("x.csv");
      // Has to follow Create, which makes the directory the file goes into.
      if (!c.foreign.empty()) put(c.foreign, "theirs");
      if (file.ok() && c.failing == Step::kPlace) {
        EXPECT_FALSE(set.Commit().ok());
      }
    }
    disk_.Fail({});
    // Read after the scope has closed, so the destructor has run. The expected lists are in sorted
    // order because vectors are compared element by element.
    EXPECT_EQ(listing(), c.left);
    if (!c.foreign.empty()) {
      EXPECT_THAT(listing(at("a")), ElementsAre("theirs"));
    }
    fs::remove_all(at("a"));
    // The set found this directory and did not make it, so it has to outlive the set even when it
    // is empty.
    EXPECT_THAT(listing(at("there")), IsEmpty());
  }
}

// Counts SIGUSR1 for one test: a signal whose default action ends the process, and that no
// part of the tool catches.
volatile sig_atomic_t usr1 = 0;
// A handler may write only to objects such as a volatile sig_atomic_t, so it does nothing but
// count. The test reads the count at leisure.
void countUsr1(int) { usr1 = usr1 + 1; }

// Puts a counting handler on SIGUSR1 for the length of a test and the earlier one back afterwards.
// Without it a raised signal would end the test program instead of being counted.
class ShieldedSetTest : public SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    usr1 = 0;
    struct sigaction counting {};
    counting.sa_handler = countUsr1;
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &counting, &before_), 0);
  }
  void TearDown() override {
    ::sigaction(SIGUSR1, &before_, nullptr);
    SetTest::TearDown();
  }
  // With a null set, pthread_sigmask changes nothing and only reports the calling thread's current
  // mask; the first argument is then ignored.
  static bool blocked(int number) {
    sigset_t now;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &now);
    return sigismember(&now, number) == 1;
  }
  struct sigaction before_ {};
};

TEST_F(ShieldedSetTest, NoSignalGetsInBetweenTheStepsOfACommitOrADiscard) {
  struct Case {
    const char* label;
    Step raisedAt;      // the step at which the signal is raised
    Step failing;       // a step of the commit made to fail, or kWrite for none
    bool discard;       // the set is discarded rather than committed
    std::vector<std::string> left;
  };
  // Each row raises the signal at another step. The third also makes a placing fail, since moving
  // back happens only in a commit that is being undone.
  const Case cases[] = {
      {"between two renames", Step::kPlace, Step::kWrite, false, {"a.csv", "b.csv"}},
      {"while the claims are removed", Step::kRemove, Step::kWrite, false, {"a.csv", "b.csv"}},
      {"while a failed commit puts back", Step::kMoveBack, Step::kPlace, false, {"b.csv"}},
      {"while a discard removes", Step::kRemove, Step::kWrite, true, {"b.csv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    put("b.csv", "theirs");
    usr1 = 0;
    std::vector<int> seen;  // the count at each step the signal was raised at
    disk_.Fail([&](Step step, const std::string& path) {
      if (step == c.raisedAt) {
        ::raise(SIGUSR1);
        // raise returns only after an unblocked signal has been handled, so a count of 0 here
        // means that the signal is being held back. Had it come through, the value would already
        // be 1.
        seen.push_back(static_cast<int>(usr1));
      }
      return step == c.failing && path == at("b.csv") ? EIO : 0;
    });
    {
      Set set(dir_, true, disk_);
      staged(set, "a.csv", "ours");
      staged(set, "b.csv", "ours");
      if (c.discard) {
        set.Discard();
      } else {
        EXPECT_EQ(set.Commit().ok(), c.failing == Step::kWrite);
      }
      // A blocked signal stays pending and is not queued, so however many times it was raised
      // during the steps, it is delivered once when the mask is lifted. Checked inside the scope,
      // right after Commit or Discard has returned.
      EXPECT_EQ(usr1, seen.empty() ? 0 : 1);  // delivered once the set was whole again
    }
    disk_.Fail({});
    // Without a recorded step the loop below would pass without having tested anything.
    ASSERT_FALSE(seen.empty());
    for (int count : seen) EXPECT_EQ(count, 0);
    // The mask must be back as it was, or the user could no longer interrupt the program after a
    // commit.
    EXPECT_FALSE(blocked(SIGUSR1));
    EXPECT_EQ(listing(), c.left);
    for (const std::string& name : listing()) fs::remove(at(name));
  }
}

// A leftover claim refuses its name to later runs, whereas a leftover temporary file is only
// numbered past. With the claims removed first, a discard that is cut short does the least harm.
TEST_F(SetTest, ADiscardRemovesTheClaimsBeforeTheTemporaryFiles) {
  std::vector<std::string> removed;
  disk_.Fail([&](Step step, const std::string& path) {
    if (step == Step::kRemove) removed.push_back(fs::path(path).filename().string());
    return 0;
  });
  Set set(at("new"), false, disk_);
  staged(set, "a.csv", "x");
  staged(set, "b.csv", "y");
  set.Discard();
  disk_.Fail({});
  // Two claims, two temporary files and the directory the set made: 2 + 2 + 1 = 5 removals.
  ASSERT_EQ(removed.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(removed.begin(), removed.begin() + 2),
              ElementsAre(".a.csv.claim", ".b.csv.claim"));
  EXPECT_THAT(removed[2], MatchesRegex(R"(\.[ab]\.csv\.[0-9]+\.part)"));
  // The directory comes last because only an empty one can be removed. The order of the two
  // temporary files before it is left open.
  EXPECT_EQ(removed[4], "new");
  EXPECT_THAT(listing(), IsEmpty());
}

TEST_F(SetTest, WhatACommitCannotTidyAwayIsNamedForTheUserToDelete) {
  struct Case {
    bool overwrite;
    std::string pattern;  // of the file that cannot be removed
    std::string why;
  };
  // What is stuck decides the advice: a marker goes on refusing later runs, while a set-aside copy
  // is harmless but holds the earlier file.
  const Case cases[] = {
      {false, R"(.*/\.a\.csv\.claim)", ". While it is there, every later run that writes " + at("a.csv") + " is refused"},
      {true, R"(.*/\.a\.csv\.[0-9]+\.old)", ". It is the earlier " + at("a.csv") + ", which this run replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overwrite);
    if (c.overwrite) put("a.csv", "theirs");
    std::string stuck;
    disk_.Fail([&](Step step, const std::string& path) {
      if (step != Step::kRemove || !std::regex_match(path, std::regex(c.pattern))) return 0;
      stuck = path;
      return EACCES;
    });
    Set set(dir_, c.overwrite, disk_);
    staged(set, "a.csv", "ours");
    staged(set, "b.csv", "ours");
    // The new files are in place and complete, so a failed tidying does not turn the commit into a
    // failure; it is told through Leftovers instead.
    ASSERT_TRUE(set.Commit().ok());
    disk_.Fail({});
    ASSERT_FALSE(stuck.empty());
    EXPECT_THAT(set.Leftovers(), ElementsAre("the files are in place, but " + stuck +
                                             " could not be deleted (Permission denied)" + c.why +
                                             ", so delete it by hand"));
    EXPECT_THAT(listing(), ElementsAre(fs::path(stuck).filename().string(), "a.csv", "b.csv"));
    EXPECT_EQ(content("a.csv"), "ours");
    for (const std::string& name : listing()) fs::remove(at(name));
  }
}

// A path that cannot be looked at (a folder on the way without search permission, a loop of
// links, a name too long, a failing disk) is not taken for absent at any step that decides on
// it: the set refuses with the look's own reason, and what was there stays as it was. The
// looks at a.csv come in this order: the read-file test and the claim when it is staged; with
// overwrite, the read-file test, the setting aside and (after a rename that finds the name
// taken) the race test when it is placed; without, the name test of the last rename fallback.
TEST_F(SetTest, APathThatCannotBeLookedAtIsRefusedWithItsReasonAtEveryStep) {
  const std::string a = at("a.csv");
  struct Case {
    const char* label;
    bool overwrite;
    int look;  // which look at a.csv fails, counted from 1
    int code;
    std::vector<std::pair<Step, int>> others;  // further steps made to fail, on any path
    bool atCommit;                            // refused by the commit rather than the staging
    std::string message;
    std::string hint;
  };
  // EACCES and EPERM lead to the first hint, as something the user's permissions can solve; the
  // loop, the long name and the failing disk lead to the second.
  const std::string permission = "choose a folder this account can reach and write to";
  const std::string other = "check the disk and the path, or choose another directory to write to";
  // The numbers follow the order given above. In the setting aside case, looks 1 and 2 pass at
  // staging, 3 is the read-file test of the commit and 4 fails. The race test needs a placing that
  // fails with EEXIST before look 5 happens, and the last case needs both other ways of placing to
  // fail.
  const Case cases[] = {
      {"read-file test", false, 1, EACCES, {}, false,
       "cannot look at " + a + ", because this account may not search a folder on its path: Permission denied",
       permission},
      {"claim, replacing", true, 2, ELOOP, {}, false,
       "cannot look at " + a + ": Too many levels of symbolic links", other},
      {"claim, after the marker", false, 2, EIO, {}, false, "cannot look at " + a + ": Input/output error", other},
      {"read-file test at commit", true, 3, ENAMETOOLONG, {}, true,
       "cannot put " + a + " in place: cannot look at " + a + ": File name too long", other},
      {"setting aside", true, 4, EIO, {}, true,
       "cannot move the earlier " + a + " aside: cannot look at " + a + ": Input/output error", other},
      {"race test", true, 5, EPERM, {{Step::kPlace, EEXIST}}, true,
       "cannot put " + a + " in place: cannot look at " + a +
           ", because this account may not search a folder on its path: Operation not permitted",
       permission},
      {"test and rename", false, 3, EIO, {{Step::kRenameat2, EINVAL}, {Step::kLink, EPERM}}, true,
       "cannot put " + a + " in place: Input/output error", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.overwrite) put("a.csv", "earlier");
    int looks = 0;
    disk_.Fail([&](Step step, const std::string& path) {
      // Counts looks at this one path only, so looks at the directory or at companions do not
      // shift the numbers. With look set to 3 the first two return 0 and the third returns the
      // code.
      if (step == Step::kLook && path == a) return ++looks == c.look ? c.code : 0;
      for (const auto& [failed, code] : c.others)
        if (step == failed) return code;
      return 0;
    });
    Set set(dir_, c.overwrite, disk_);
    fault::Result<File*> file = set.Create("a.csv");
    fault::Status refused = fault::Ok();
    if (file.ok()) {
      // A file staged in a case meant to be refused at staging ends the test here, before a commit
      // could hide which step gave way.
      ASSERT_TRUE(c.atCommit) << "staged, though the look failed";
      ASSERT_TRUE((*file)->Write("ours").ok());
      refused = set.Commit();
    } else {
      EXPECT_FALSE(c.atCommit) << file.error().Text();
      refused = file.error();
    }
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(fault::KindOf(refused.error()), Kind::kIO);
    EXPECT_EQ(refused.error().Text(), c.message);
    EXPECT_EQ(fault::InsteadOf(refused.error()), c.hint);
    // Equality works both ways: a smaller count means that the step was not reached, a larger one
    // that the set went on looking after its refusal.
    EXPECT_EQ(looks, c.look) << "a look after the failed one";
    set.Discard();
    disk_.Fail(nullptr);
    if (c.overwrite) {
      EXPECT_THAT(listing(), ElementsAre("a.csv"));
      EXPECT_EQ(content("a.csv"), "earlier");
      fs::remove(a);
    } else {
      EXPECT_THAT(listing(), IsEmpty());  // the claim went with the refusal
    }
  }
}

// A folder without search permission on a real disk: the set cannot tell what is at the name,
// and says so rather than stage a file it would fail to place.
TEST_F(SetTest, AFolderWithoutSearchPermissionIsRefusedAsItIs) {
  if (::geteuid() == 0) GTEST_SKIP() << "skipped: running as root, which searches every folder whatever its bits";
  fs::create_directory(at("closed"));
  // On a directory the execute bit gives the right to search. Without it the names can still be
  // listed, but nothing can be learned about what is behind them.
  fs::permissions(at("closed"), fs::perms::owner_read | fs::perms::owner_write);
  Set set(at("closed"), false, TheSystem());
  fault::Result<File*> file = set.Create("a.csv");
  // Given back before the first ASSERT, which returns from the test on failure and would otherwise
  // leave a folder whose contents cannot be reached for cleaning up.
  fs::permissions(at("closed"), fs::perms::owner_all);
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(fault::KindOf(file.error()), Kind::kIO);
  EXPECT_EQ(file.error().Text(), "cannot look at " + at("closed/a.csv") +
                                     ", because this account may not search a folder on its path: Permission denied");
  EXPECT_THAT(listing(at("closed")), IsEmpty());
}

TEST_F(SetTest, FilesThereRefusesANameItCannotLookAt) {
  put("a.csv", "");
  disk_.Fail(failing(Step::kLook, at("b.csv"), EIO));
  // a.csv is found, yet the call as a whole fails: a shortened list would make b.csv pass for
  // absent.
  const fault::Result<std::vector<std::string>> there = FilesThere(dir_, {"a.csv", "b.csv"}, disk_);
  ASSERT_FALSE(there.ok());
  EXPECT_EQ(fault::KindOf(there.error()), Kind::kIO);
  EXPECT_EQ(there.error().Text(), "cannot look at " + at("b.csv") + ": Input/output error");
  // Nothing there and a path through a file are the two answers that mean absent.
  for (const int absent : {ENOENT, ENOTDIR}) {
    // a.csv really is there, so the empty answer comes from the injected code alone.
    disk_.Fail(failing(Step::kLook, at("a.csv"), absent));
    EXPECT_THAT(FilesThere(dir_, {"a.csv"}, disk_).value(), IsEmpty()) << absent;
  }
}

TEST_F(SetTest, FilesThereGivesTheNamesFoundInTheOrderAsked) {
  put("b.csv", "");
  put("a.csv", "");
  fs::create_directory(at("dir.csv"));
  fs::create_symlink(at("nowhere"), at("link.csv"));
  // The answer keeps the order of the question, b.csv before a.csv, and not that of the directory.
  // dir.csv is left out as a directory. link.csv counts although it points nowhere, so the link
  // itself is looked at and not its target.
  EXPECT_THAT(FilesThere(dir_, {"b.csv", "missing.csv", "dir.csv", "a.csv", "link.csv"}, TheSystem()).value(),
              ElementsAre("b.csv", "a.csv", "link.csv"));
  // A directory that does not exist yet gives an empty answer, not an error, so the question can
  // be asked before a first run has made it.
  EXPECT_THAT(FilesThere(at("no-such-dir"), {"a.csv"}, TheSystem()).value(), IsEmpty());
}

}  // namespace
}  // namespace rvane::store
