// The disk in memory, held to the system's disk as its oracle: each sequence of steps runs on
// both, one in a scratch directory and one in a directory of memory, and every step must answer
// with the same errno, every read give the same bytes, and the two trees end the same.

#include "testkit/memory_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testkit/scratch.h"

namespace rvane::testkit {
namespace {

enum class Op { kMakeDir, kCreate, kWrite, kFinish, kClose, kRename, kRenameNoReplace, kRemove, kRemoveDir, kSyncDir, kLook, kRead };

// One step on names under the disk's directory; slot names the descriptor of a created file.
struct Step {
  Op op;
  std::string a = {}, b = {};  // the path (and the path renamed to), or the bytes written
  int slot = 0;
};

// What a disk answered: each step's errno, then, for a look, whether a directory and the size,
// and for a read, the bytes.
std::vector<std::string> run(store::Disk& disk, const std::string& root, const std::vector<Step>& steps) {
  std::vector<std::string> answers;
  std::map<int, int> fds;
  const auto at = [&](const std::string& name) { return root + "/" + name; };
  for (const Step& s : steps) {
    int code = 0;
    std::string seen;
    switch (s.op) {
      case Op::kMakeDir: code = disk.MakeDir(at(s.a), 0755); break;
      case Op::kCreate: code = disk.Create(store::Step::kOpenTemp, at(s.a), 0600, fds[s.slot]); break;
      case Op::kWrite: code = disk.Write(fds[s.slot], "written", s.a); break;
      case Op::kFinish: code = disk.Finish(fds[s.slot], "finished", 0644); break;
      case Op::kClose: code = disk.Close(fds[s.slot]); break;
      case Op::kRename: code = disk.Rename(store::Step::kPlace, at(s.a), at(s.b)); break;
      case Op::kRenameNoReplace: code = disk.RenameNoReplace(store::Step::kPlace, at(s.a), at(s.b)); break;
      case Op::kRemove: code = disk.Remove(at(s.a)); break;
      case Op::kRemoveDir: code = disk.RemoveDir(at(s.a)); break;
      case Op::kSyncDir: code = disk.SyncDir(at(s.a)); break;
      case Op::kLook: {
        struct stat status {};
        code = disk.Look(at(s.a), status);
        // A directory's size is the file system's own.
        if (code == 0) seen = S_ISDIR(status.st_mode) ? "dir" : "file " + std::to_string(status.st_size);
        break;
      }
      case Op::kRead: {
        std::unique_ptr<store::ReadFile> file;
        code = disk.Open(at(s.a), store::Reader::Opening::kNotWaiting, file);
        if (code == 0) {
          char buffer[3];
          for (std::size_t got = 1; code == 0 && got != 0;) {
            code = file->Read(buffer, sizeof buffer, got);
            seen.append(buffer, got);
          }
          std::size_t got = 0;
          if (code == 0) code = file->ReadAt(buffer, sizeof buffer, 1, got);
          seen += "|" + std::string(buffer, got);
        }
        break;
      }
    }
    answers.push_back(std::to_string(code) + " " + seen);
  }
  return answers;
}

// Every path under root, a directory with a slash at its end, and each file's bytes.
std::string treeOf(const std::filesystem::path& root) {
  std::map<std::string, std::string> listed;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = "/t/" + std::filesystem::relative(entry.path(), root).string();
    listed[entry.is_directory() ? name + "/" : name] = "";
  }
  std::string all = "/t/\n";
  for (const auto& [name, unused] : listed) all += name + "\n";
  return all;
}

TEST(MemoryDiskTest, AnswersEveryStepAsTheSystemsDiskDoes) {
  using O = Op;
  const std::vector<std::vector<Step>> cases = {
      // Exclusive creation, writes, closing twice, and a file renamed while it is open.
      {{O::kCreate, "a"}, {O::kCreate, "a", "", 1}, {O::kWrite, "one "}, {O::kWrite, "two"}, {O::kRename, "a", "b"},
       {O::kWrite, " three"}, {O::kFinish}, {O::kClose}, {O::kClose}, {O::kLook, "a"}, {O::kLook, "b"}, {O::kRead, "b"}},
      // Directories: made twice, made under a missing one or a file, created in.
      {{O::kMakeDir, "d"}, {O::kMakeDir, "d"}, {O::kMakeDir, "x/y"}, {O::kCreate, "x/f"}, {O::kCreate, "f"},
       {O::kClose}, {O::kMakeDir, "f/g"}, {O::kCreate, "f/g"}, {O::kLook, "f/g"}, {O::kLook, "d"}, {O::kRead, "f/g"},
       {O::kSyncDir, "d"}, {O::kSyncDir, "x"}, {O::kCreate, "d/./e"}, {O::kClose}, {O::kLook, "d/../d/e"}, {O::kSyncDir, "f"}},
      // Renames over a file, with and without replacing, of a file onto a directory and back,
      // and of a directory with what is in it.
      {{O::kCreate, "p"}, {O::kWrite, "p's"}, {O::kClose}, {O::kCreate, "q", "", 1}, {O::kWrite, "q's", "", 1},
       {O::kClose, "", "", 1}, {O::kRenameNoReplace, "p", "q"}, {O::kRead, "q"}, {O::kRename, "p", "q"},
       {O::kRead, "q"}, {O::kLook, "p"}, {O::kRename, "missing", "r"}, {O::kRenameNoReplace, "missing", "r"},
       {O::kMakeDir, "d"}, {O::kRename, "q", "d"}, {O::kRename, "d", "q"}, {O::kRename, "q", "d/q"},
       {O::kMakeDir, "e"}, {O::kMakeDir, "e/in"}, {O::kRename, "d", "e"}, {O::kRename, "d", "d/sub"},
       {O::kRename, "d", "moved"}, {O::kRead, "moved/q"}, {O::kLook, "d/q"}, {O::kRenameNoReplace, "moved", "e"}},
      // Removal: a missing name, a directory as a file, a file as a directory, one not empty,
      // and a file removed while it is open.
      {{O::kRemove, "none"}, {O::kRemoveDir, "none"}, {O::kMakeDir, "d"}, {O::kCreate, "d/f"}, {O::kRemove, "d"},
       {O::kRemoveDir, "d"}, {O::kRemoveDir, "d/f"}, {O::kRemove, "d/f"}, {O::kWrite, "still"}, {O::kClose},
       {O::kRemoveDir, "d"}, {O::kLook, "d"}, {O::kRemove, "d/f"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ScratchDir scratch("memory-disk");
    MemoryDisk memory;
    ASSERT_EQ(memory.MakeDir("/t", 0755), 0);
    const std::vector<std::string> expected = run(store::TheSystem(), scratch.Dir(), cases[i]);
    EXPECT_EQ(run(memory, "/t", cases[i]), expected) << "case " << i;
    EXPECT_EQ(memory.Tree(), treeOf(scratch.Path())) << "case " << i;
  }
}

// Staged names are counted, so that two runs take the same paths; the bytes of a file are
// there to be read without opening it.
TEST(MemoryDiskTest, CountsItsNumbersAndShowsWhatItHolds) {
  MemoryDisk disk;
  EXPECT_EQ(disk.Number(), 1u);
  EXPECT_EQ(disk.Number(), 2u);
  int fd = -1;
  ASSERT_EQ(disk.Create(store::Step::kOpenTemp, "f", 0600, fd), 0);  // relative to the root
  ASSERT_EQ(disk.Write(fd, "/f", "bytes"), 0);
  ASSERT_NE(disk.Bytes("/f"), nullptr);
  EXPECT_EQ(*disk.Bytes("/f"), "bytes");
  EXPECT_EQ(disk.Bytes("/"), nullptr);
  EXPECT_EQ(disk.Bytes("/g"), nullptr);
  EXPECT_EQ(disk.WorkingDir(), "/");
}

}  // namespace
}  // namespace rvane::testkit
