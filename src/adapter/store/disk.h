#pragma once
// The disk a run reads and writes: the few file-system operations a staged set is built from,
// beside the reading of a named file (store::Reader), each returning 0 or the errno it failed
// with. A run and the set it writes into are given one; the system's own is the default, and a
// test passes one that fails a chosen step (testkit/fake_disk.h). A disk outlives every set
// made on it and every file opened through it.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/store/reader.h"

namespace rvane::store {

// What the set is doing when it calls the disk, which an operation serving more than one of
// them is told, so that a fake can fail one and not the others.
enum class Step {
  kMakeDir,    // creating one directory of the output path
  kClaim,      // creating a claim marker
  kOpenTemp,   // creating a temporary or a set-aside file
  kWrite,      // one write to a staged file
  kSyncFile,   // fsync of a staged file when it is closed
  kSetAside,   // moving a replaced file to its set-aside name
  kPlace,      // renaming a staged file to its final name
  kRenameat2,  // the kernel's no-replace rename, before the fallbacks are tried
  kLink,       // the hard link of the first fallback
  kMoveBack,   // renaming a placed file back to its temporary name
  kRestore,    // renaming a set-aside copy back to its final name
  kSyncDir,    // fsync of a directory at commit
  kRemove,     // removing a claim marker, a temporary file or a set-aside copy
  kLook,       // looking at a path without following a symbolic link (Disk::Look)
};

class Disk : public Reader {
 public:
  // A file's status without following a symbolic link; Status (of Reader) follows it.
  virtual int Look(const std::string& path, struct stat& status) = 0;
  // One directory, made with the given permission bits.
  virtual int MakeDir(const std::string& path, mode_t mode) = 0;
  // Exclusive creation of path, opened for writing; sets fd on success. EEXIST when the name
  // is taken.
  virtual int Create(Step step, const std::string& path, mode_t mode, int& fd) = 0;
  // All of bytes to the file open as fd under path, however many writes that takes.
  virtual int Write(int fd, const std::string& path, std::string_view bytes) = 0;
  // Gives the file open as fd under path its final permission bits and makes its content
  // lasting (fsync); the file stays open.
  virtual int Finish(int fd, const std::string& path, mode_t mode) = 0;
  // Closes fd; it is released even when this fails, and is never closed twice.
  virtual int Close(int fd) = 0;
  // Renames from to to, replacing what is at to.
  virtual int Rename(Step step, const std::string& from, const std::string& to) = 0;
  // Renames from to to, and never replaces what is at to: EEXIST when something is there.
  virtual int RenameNoReplace(Step step, const std::string& from, const std::string& to) = 0;
  // Removes a file (ENOENT when nothing is there) or an empty directory (ENOTEMPTY or EEXIST
  // when something is in it).
  virtual int Remove(const std::string& path) = 0;
  virtual int RemoveDir(const std::string& dir) = 0;
  // fsync of a directory, so that the names made in it last.
  virtual int SyncDir(const std::string& dir) = 0;
  // The absolute path of the working directory, against which a relative path is read; empty
  // when it cannot be told.
  virtual std::string WorkingDir() = 0;
  // The number in the name of a temporary or set-aside file. Exclusive creation keeps any
  // sequence safe; a taken name is only tried again with the next number.
  virtual std::uint32_t Number() = 0;
};

// The system's disk. A number is drawn at random, so that runs into one directory seldom meet.
// Where the file system refuses the kernel's no-replace rename, a hard link and an unlink do
// the same; where it has no hard links either, the name is tested just before a plain rename,
// which leaves a window only as wide as those two calls. A directory that cannot be synced
// (EINVAL) has nothing to make lasting and counts as done.
//
// A file it opens for reading is read as read(2) and pread(2) read it, a read broken off by a
// signal taken up again.
class SystemDisk : public Disk {
 public:
  int Status(const std::string& path, struct stat& status) override;
  int Open(const std::string& path, Opening opening, std::unique_ptr<ReadFile>& file) override;
  int Look(const std::string& path, struct stat& status) override;
  int MakeDir(const std::string& path, mode_t mode) override;
  int Create(Step step, const std::string& path, mode_t mode, int& fd) override;
  int Write(int fd, const std::string& path, std::string_view bytes) override;
  int Finish(int fd, const std::string& path, mode_t mode) override;
  int Close(int fd) override;
  int Rename(Step step, const std::string& from, const std::string& to) override;
  int RenameNoReplace(Step step, const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int RemoveDir(const std::string& dir) override;
  int SyncDir(const std::string& dir) override;
  std::string WorkingDir() override;
  std::uint32_t Number() override;

 protected:
  // The two ways RenameNoReplace tries before testing the name, apart so that a fake can make
  // either fail: the kernel's no-replace rename, and a hard link to the new name.
  virtual int KernelNoReplace(const std::string& from, const std::string& to);
  virtual int Link(const std::string& from, const std::string& to);
};

// The one system disk of the process, which keeps no state a run could see.
SystemDisk& TheSystem();

// What a look at a path without following a symbolic link found: its status; or nothing there
// (ENOENT, or ENOTDIR for a path through a file), with no status and Failed 0; or a look that
// could not tell (EACCES, ELOOP, ENAMETOOLONG, EIO, ...), with no status and its errno in
// Failed, which a caller deciding on the path refuses with rather than take it as absent.
struct Looked {
  std::optional<struct stat> Status;
  int Failed = 0;
};
Looked LookAt(Disk& disk, const std::string& path);

// A path's status following a symbolic link; nullopt when it cannot be read, whatever the reason.
std::optional<struct stat> StatusOf(Reader& reader, const std::string& path);

// The directory and its missing parents, each made with the given permission bits; the
// directories it made are appended to made, outermost first.
int MakeAll(Disk& disk, const std::string& dir, mode_t mode, std::vector<std::string>& made);

// Exclusive creation of dir/prefix + a decimal number from the disk + suffix, opened for
// writing with the given bits; a name that exists already is numbered again. Sets path and fd
// on success.
int CreateUnique(Disk& disk, const std::string& dir, const std::string& prefix, const std::string& suffix,
                 mode_t mode, std::string& path, int& fd);

}  // namespace rvane::store
