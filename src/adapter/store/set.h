#pragma once
// The staged output files of one run: each is written to a temporary file beside its final
// name, and Commit puts all of them in place together, or none of them.

#include <sys/types.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/json/write.h"
#include "adapter/store/disk.h"
#include "adapter/store/names.h"
#include "fault/result.h"

namespace rvane::store {

// The permission bits of a claim marker.
inline constexpr mode_t kNewFileMode = 0644;

// One staged file, open for writing under its temporary name. Every write goes straight to
// the file; the first write that fails is kept, and Close reports it, so that a file with a
// hole in it can never be committed as if it were whole.
class File final : public json::Sink {
 public:
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() override;

  // Writes all of bytes to the temporary file, or fails with the system's reason.
  fault::Status Write(std::string_view bytes) override;
  // The first call makes the content lasting (fsync) and closes the file; its result, or the
  // first failed write before it, is given back by this and every later call.
  fault::Status Close();
  // The path of the temporary file.
  const std::string& Name() const { return held_; }

 private:
  friend class Set;
  File(Disk& disk, int fd, std::string path) : disk_(disk), fd_(fd), held_(std::move(path)) {}
  // Closes a file whose content is thrown away: no sync, and the result is that of its writes.
  void abandon();

  Disk& disk_;
  int fd_;
  std::string held_;
  fault::Status writeFailed_;
  bool closed_ = false;
  fault::Status failed_;
};

// The staged files of one run in one output directory. Used by one thread. A set owns every
// temporary file and claim marker it made until Commit succeeds or Discard runs; the files it
// hands out live as long as the set. Destroying a set discards what it still owns. Every
// file-system operation goes through the disk it is given, which outlives it.
class Set {
 public:
  // An empty set for dir on disk; replacing existing files only when overwrite. Creates
  // nothing.
  Set(std::string dir, bool overwrite, Disk& disk);
  static Set New(std::string dir, bool overwrite, Disk& disk) {
    return Set(std::move(dir), overwrite, disk);
  }
  Set(Set&& other) noexcept;
  Set& operator=(Set&& other) noexcept;
  Set(const Set&) = delete;
  Set& operator=(const Set&) = delete;
  ~Set();

  // Names a file this run reads (its recipe, its source) that must never become one of its
  // outputs, whatever name it is reached by: a final path that is the same file (device and
  // inode) is refused as CONFIG, with or without overwrite. A path whose status cannot be
  // read is no file, and protects nothing.
  void Protect(const std::string& path);

  // Claims every name the run will write, before anything is written, so that a name that is
  // taken refuses the run at once rather than after all its work. Each name is checked, and
  // the directory made, as Create would; the first refusal is returned, and what was claimed
  // until then stays the set's until Discard. A later Create of a claimed name only opens its
  // temporary file; a claimed name that is never created is let go at Commit.
  fault::Status Claim(const std::vector<std::string>& names);

  // Stages a file called name (a bare file name) and returns it open for writing. The file
  // stays the set's; the pointer is valid as long as the set.
  fault::Result<File*> Create(std::string_view name);

  // Closes every staged file, then puts all of them in place, or none: on a failure what was
  // placed goes back, and the message says what could not. Without overwrite a final name
  // that is taken by then, by whatever came after the claim, is refused with kErrTaken and
  // kept. Success means every file and the directory were synced to the disk. From the first
  // rename to the last removal no signal is let through (see Shield), so that no signal leaves
  // the set half placed; a failed commit discards the set before it lets them through.
  fault::Status Commit();

  // Closes every staged file and removes every claim marker, then every temporary file the
  // set still owns, then the directories it made when they are empty, ignoring failures and
  // letting no signal through until it is done. Final paths are never touched.
  void Discard();

  // What a successful commit could not tidy away: one sentence for each file that is left
  // beside the data and must be deleted by hand, saying why. Empty when all went.
  const std::vector<std::string>& Leftovers() const { return leftovers_; }

  const std::string& Dir() const { return dir_; }

 private:
  struct placed {
    std::string temporary;  // empty when the rename into place failed
    std::string earlier;    // the set-aside copy of what it replaces, or empty
    std::string final;
  };
  struct identity {
    dev_t device;
    ino_t inode;
  };

  fault::Status take(std::string_view name);
  fault::Status claim(const std::string& name, const std::string& final);
  void tidy(const std::string& path, const std::string& why);
  fault::Status place();
  void discard();
  void release(const std::string& marker);
  fault::Status spared(const std::string& final) const;
  fault::Result<std::string> setAside(const std::string& final);
  std::string putBack(const std::vector<placed>& done);
  int syncDirectories() const;

  std::string dir_;
  bool overwrite_;
  Disk* disk_;  // a pointer, so that a set can be moved into another
  std::map<std::string, std::string> pending_;  // temporary path to final path
  std::set<std::string> reserved_;
  std::vector<File*> open_;
  Names names_;  // the final names staged so far, for the same name twice and case collisions
  std::vector<std::unique_ptr<File>> files_;  // every file handed out, kept for the set's life
  std::vector<identity> protected_;
  std::vector<std::string> made_;  // directories this set made, outermost first
  std::set<std::string, std::less<>> claimed_;  // names claimed in advance and not yet created
  std::vector<std::string> leftovers_;
};

// Whether dir can take a run's files before any is made: refused as a set refuses to make it
// (IO, naming the file in the way) when dir, or the nearest of it and its parents that exists,
// is not a directory. A path whose status cannot be read passes; the run finds out itself.
fault::Status DirectoryUsable(const std::string& dir, Disk& disk);

// Those of names that exist in dir as something other than a directory (looked at without
// following a symbolic link), in the order given, as given. A name that cannot be looked at
// (LookAt's Failed) refuses as a set refuses it (CannotLook).
fault::Result<std::vector<std::string>> FilesThere(const std::string& dir, const std::vector<std::string>& names,
                                                   Disk& disk);

// The refusal of a path that cannot be looked at, for the errno LookAt failed with (IO): what
// is there cannot be told, so it is neither written over nor taken for absent.
fault::Error CannotLook(const std::string& path, int code);

}  // namespace rvane::store
