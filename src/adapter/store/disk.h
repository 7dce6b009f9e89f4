#pragma once
// The few file-system operations the staged set is built from, each returning 0 or the errno
// it failed with, and the fault injection the tests use to make any of them fail. Internal.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rvane::store::disk {

// The steps a test can make fail, named by what the set is doing at the time.
enum class Step {
  MakeDir,    // creating one directory of the output path
  Claim,      // creating a claim marker
  OpenTemp,   // creating a temporary or a set-aside file
  Write,      // one write to a staged file
  SyncFile,   // fsync of a staged file when it is closed
  SetAside,   // moving a replaced file to its set-aside name
  Place,      // renaming a staged file to its final name
  Renameat2,  // the kernel's no-replace rename, before the fallbacks are tried
  Link,       // the hard link of the first fallback
  MoveBack,   // renaming a placed file back to its temporary name
  Restore,    // renaming a set-aside copy back to its final name
  SyncDir,    // fsync of a directory at commit
  Remove,     // removing a claim marker, a temporary file or a set-aside copy
};

// Decides, before a step runs on path, whether it fails: 0 lets it run, any other value is the
// errno it fails with instead. Tests only; the set is single-threaded, and so is this.
using Injector = std::function<int(Step step, const std::string& path)>;

// Installs the injector for every later step until it is replaced; an empty one removes it.
void Inject(Injector injector);

// The errno the injector chose for the step, or 0.
int Injected(Step step, const std::string& path);

// A file's status without following a symbolic link; nullopt when it cannot be read.
std::optional<struct stat> Look(const std::string& path);

// The directory and its missing parents, each made with the given permission bits; the
// directories it made are appended to made, outermost first.
int MakeAll(const std::string& dir, mode_t mode, std::vector<std::string>& made);

// Where the number in a temporary or set-aside file's name comes from. A run draws it at random,
// so that runs into one directory seldom meet; a fuzz target counts, so that two runs of one
// seed take the same paths. Exclusive creation keeps either safe.
using Draw = std::uint32_t (*)();

// A random number for a file name; a counter keeps names apart when the system has no entropy.
std::uint32_t Random();

// Exclusive creation of dir/prefix + a decimal number from draw + suffix, opened for writing
// with the given bits; a name that exists already is drawn again. Sets path and fd on success.
int CreateUnique(const std::string& dir, const std::string& prefix, const std::string& suffix, mode_t mode,
                 Draw draw, std::string& path, int& fd);

// Renames from to to, and never replaces what is at to: EEXIST when something is there. Where
// the file system refuses the kernel's no-replace rename, a hard link and an unlink do the
// same; where it has no hard links either, the name is tested just before a plain rename,
// which leaves a window only as wide as those two calls.
int RenameNoReplace(const std::string& from, const std::string& to, Step step);

// A plain rename that replaces what is at to.
int Rename(const std::string& from, const std::string& to, Step step);

// Removes a file; ENOENT when nothing is there.
int Remove(const std::string& path);

// Removes an empty directory; ENOTEMPTY or EEXIST when something is in it.
int RemoveDir(const std::string& dir);

// fsync of a directory, so that the names made in it last; a file system that cannot sync a
// directory (EINVAL) has nothing to make lasting and counts as done.
int SyncDir(const std::string& dir);

}  // namespace rvane::store::disk
