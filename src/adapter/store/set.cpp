#include "adapter/store/set.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "adapter/store/disk.h"
#include "adapter/store/paths.h"
#include "adapter/store/shield.h"
#include "adapter/store/taken.h"
#include "fault/error.h"

namespace rvane::store {

namespace {

using fault::Error;
using fault::Kind;

// A full disk, a quota or a limit on how large a file may grow (ulimit -f) is marked, so that
// the advice is about room rather than paths and permissions.
Error systemError(int code) {
  Error e = Error::Plain(std::strerror(code));
  if (code == ENOSPC || code == EFBIG || code == EDQUOT) e.Marked(kErrNoRoom);
  return e;
}

bool isPermission(int code) { return code == EACCES || code == EPERM; }

// The path that stops a directory from being made: the nearest of the directory and its
// parents whose status can be read, when that is not a directory.
std::string fileInTheWay(Disk& disk, const std::string& dir) {
  std::string at = dir.empty() ? "." : dir;
  for (;;) {
    if (const auto status = StatusOf(disk, at)) return S_ISDIR(status->st_mode) ? std::string() : at;
    const std::string parent = paths::Dir(at);
    if (parent == at) return {};
    at = parent;
  }
}

// A failure to write in the output directory, with the reason a user can act on.
Error refusedHere(Disk& disk, int code, const std::string& dir, const std::string& message) {
  if (isPermission(code)) {
    return Error::Wrap(Kind::kIO, systemError(code), message + ", because this account may not write there")
        .DoInstead("choose a folder this account can write to");
  }
  if (const std::string inTheWay = fileInTheWay(disk, dir); !inTheWay.empty()) {
    return Error::Wrap(Kind::kIO, systemError(code), message + ", because " + inTheWay + " is a file rather than a folder")
        .DoInstead("choose another folder, or move that file out of the way");
  }
  return Error::Wrap(Kind::kIO, systemError(code), message);
}

std::string joined(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  std::string out;
  for (const std::string& path : paths) {
    if (!out.empty()) out += ", ";
    out += path;
  }
  return out;
}

std::string markerOf(const std::string& dir, std::string_view name) {
  return paths::Join(dir, "." + std::string(name) + ".claim");
}

// A file of the run that went while this run was putting its own in place with overwrite: set
// aside, or put there, by another run writing the same names at the same moment. Told as the
// race without overwrite is told, since it is the same race: no account lacks a permission.
const fault::Sentinel kErrMovedMeanwhile{"the file was moved away since it was looked at"};

// A path that cannot be looked at, so that a step which would otherwise reword its failure
// keeps it as it is.
const fault::Sentinel kErrCannotLook{"the path cannot be looked at"};

Error racing(const std::string& final, const std::string& report) {
  return Error::New(Kind::kIO, "another run is writing " + final + " right now" +
                                  (report.empty() ? ", and nothing has been written" : report))
      .DoInstead("wait for that run to finish, and run this again if its files are not the ones wanted");
}

Error takenError(const std::string& final) {
  return Error::New(Kind::kIO, final + " already exists, and nothing has been written")
      .DoInstead("delete it, choose another directory, or allow replacing")
      .Marked(kErrTaken);
}

}  // namespace

// File

File::~File() {
  if (!closed_) disk_.Close(fd_);
}

fault::Status File::Write(std::string_view bytes) {
  if (closed_) return Error::Plain("the file is already closed");
  if (!writeFailed_.ok()) return writeFailed_;
  if (const int code = disk_.Write(fd_, held_, bytes); code != 0) {
    writeFailed_ = systemError(code);
    return writeFailed_;
  }
  return fault::Ok();
}

// The permission bits a finished output file gets: what a new file of any program gets under
// the process's file-creation mask. A file stays owner-only while it is written, so nobody reads
// half a dataset, but the finished one is as readable as the user's other files (a database
// server running as another account can load it). Read once: umask can only be read by setting
// it, and start-up is single-threaded.
namespace {
mode_t finishedMode() {
  static const mode_t kMode = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return kMode;
}
}  // namespace

fault::Status File::Close() {
  if (closed_) return failed_;
  closed_ = true;
  int code = disk_.Finish(fd_, held_, finishedMode());
  if (const int closing = disk_.Close(fd_); code == 0) code = closing;
  if (!writeFailed_.ok()) {
    failed_ = writeFailed_;
  } else if (code != 0) {
    failed_ = systemError(code);
  }
  return failed_;
}

// Set

Set::Set(std::string dir, bool overwrite, Disk& disk) : dir_(std::move(dir)), overwrite_(overwrite), disk_(&disk) {}

Set::Set(Set&& other) noexcept
    : dir_(std::move(other.dir_)),
      overwrite_(other.overwrite_),
      disk_(other.disk_),
      pending_(std::exchange(other.pending_, {})),
      reserved_(std::exchange(other.reserved_, {})),
      open_(std::exchange(other.open_, {})),
      names_(std::exchange(other.names_, {})),
      files_(std::exchange(other.files_, {})),
      protected_(std::exchange(other.protected_, {})),
      made_(std::exchange(other.made_, {})),
      claimed_(std::exchange(other.claimed_, {})),
      leftovers_(std::exchange(other.leftovers_, {})) {}

Set& Set::operator=(Set&& other) noexcept {
  if (this != &other) {
    Discard();
    dir_ = std::move(other.dir_);
    overwrite_ = other.overwrite_;
    disk_ = other.disk_;
    pending_ = std::exchange(other.pending_, {});
    reserved_ = std::exchange(other.reserved_, {});
    open_ = std::exchange(other.open_, {});
    names_ = std::exchange(other.names_, {});
    files_ = std::exchange(other.files_, {});
    protected_ = std::exchange(other.protected_, {});
    made_ = std::exchange(other.made_, {});
    claimed_ = std::exchange(other.claimed_, {});
    leftovers_ = std::exchange(other.leftovers_, {});
  }
  return *this;
}

Set::~Set() { Discard(); }

void Set::Protect(const std::string& path) {
  const std::optional<struct stat> status = StatusOf(*disk_, path);
  if (!status) return;
  protected_.push_back({status->st_dev, status->st_ino});
}

fault::Status Set::spared(const std::string& final) const {
  const Looked there = LookAt(*disk_, final);
  if (there.Failed != 0) return CannotLook(final, there.Failed);
  if (!there.Status) return fault::Ok();
  for (const identity& kept : protected_) {
    if (kept.device == there.Status->st_dev && kept.inode == there.Status->st_ino) {
      return Error::New(Kind::kConfig, final + " is a file this run reads, and a run never writes over what it reads")
          .DoInstead("choose another directory to write to, or rename the entity");
    }
  }
  return fault::Ok();
}

fault::Status Set::take(std::string_view name) {
  if (fault::Status usable = UsableName(name); !usable) return usable;
  const std::string final = paths::Join(dir_, name);
  if (fault::Status alone = names_.Check(name); !alone) return alone;
  if (fault::Status spare = spared(final); !spare) return spare;

  std::vector<std::string> made;
  const int code = MakeAll(*disk_, dir_, 0755, made);
  made_.insert(made_.end(), made.begin(), made.end());
  if (code != 0) return refusedHere(*disk_, code, dir_, "cannot make the output directory " + dir_);

  if (fault::Status claimed = claim(std::string(name), final); !claimed) return claimed;
  names_.Admit(name);
  return fault::Ok();
}

fault::Status Set::Claim(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (fault::Status taken = take(name); !taken) return taken;
    claimed_.insert(name);
  }
  return fault::Ok();
}

fault::Result<File*> Set::Create(std::string_view name) {
  if (const auto early = claimed_.find(name); early != claimed_.end()) {
    claimed_.erase(early);
  } else if (fault::Status taken = take(name); !taken) {
    return std::move(taken).error();
  }
  const std::string final = paths::Join(dir_, name);

  std::string temporary;
  int fd = -1;
  if (const int code = CreateUnique(*disk_, dir_, "." + std::string(name) + ".", ".part", 0600, temporary, fd);
      code != 0) {
    release(markerOf(dir_, name));
    return refusedHere(*disk_, code, dir_, "cannot open a temporary file in " + dir_);
  }

  pending_.emplace(temporary, final);
  files_.push_back(std::unique_ptr<File>(new File(*disk_, fd, std::move(temporary))));
  open_.push_back(files_.back().get());
  return files_.back().get();
}

fault::Status Set::claim(const std::string& name, const std::string& final) {
  if (overwrite_) {
    const Looked there = LookAt(*disk_, final);
    if (there.Failed != 0) return CannotLook(final, there.Failed);
    if (there.Status && S_ISDIR(there.Status->st_mode)) {
      return Error::New(Kind::kIO, final +
                                      " is a directory, which a file of the dataset cannot replace, and nothing "
                                      "has been written")
          .DoInstead("move the directory away, or choose another directory to write to");
    }
    return fault::Ok();
  }
  const std::string marker = markerOf(dir_, name);
  int fd = -1;
  int code = disk_->Create(Step::kClaim, marker, kNewFileMode, fd);
  if (code == EEXIST) {
    return Error::New(Kind::kIO, "another run is writing " + final + " right now, or one was " +
                                    "stopped before it could tidy up, and nothing has been written")
        .DoInstead("wait for that run to finish, or delete " + marker + " if nothing is running");
  }
  if (code != 0) return Error::Wrap(Kind::kIO, systemError(code), "cannot take the name " + final);
  if ((code = disk_->Close(fd)) != 0) {
    // A marker left behind would hold the name against every later run.
    disk_->Remove(marker);
    return Error::Wrap(Kind::kIO, systemError(code), "cannot close " + marker);
  }
  reserved_.insert(marker);
  // The marker comes first, so that of two runs testing the same name only one can pass.
  const Looked there = LookAt(*disk_, final);
  if (there.Failed != 0 || there.Status) release(marker);
  if (there.Failed != 0) return CannotLook(final, there.Failed);
  if (there.Status) return takenError(final);
  return fault::Ok();
}

void Set::release(const std::string& marker) {
  if (reserved_.erase(marker) > 0) disk_->Remove(marker);
}

void Set::tidy(const std::string& path, const std::string& why) {
  const int code = disk_->Remove(path);
  if (code == 0 || code == ENOENT) return;
  leftovers_.push_back("the files are in place, but " + path + " could not be deleted (" + std::strerror(code) +
                       "). " + why + ", so delete it by hand");
}

fault::Result<std::string> Set::setAside(const std::string& final) {
  const Looked there = LookAt(*disk_, final);
  if (there.Failed != 0) return CannotLook(final, there.Failed);
  if (!there.Status || S_ISDIR(there.Status->st_mode)) return std::string();
  std::string earlier;
  int fd = -1;
  if (const int code = CreateUnique(*disk_, dir_, "." + paths::Base(final) + ".", ".old", 0600, earlier, fd);
      code != 0) {
    return systemError(code);
  }
  if (const int code = disk_->Close(fd); code != 0) {
    disk_->Remove(earlier);
    return systemError(code);
  }
  // The empty file only reserved the name; the file set aside takes its place.
  if (const int code = disk_->Rename(Step::kSetAside, final, earlier); code != 0) {
    disk_->Remove(earlier);
    // It was there a moment ago: another run has set it aside since.
    if (code == ENOENT) return Error::Of(kErrMovedMeanwhile);
    return systemError(code);
  }
  return earlier;
}

std::string Set::putBack(const std::vector<placed>& done) {
  std::vector<std::string> stuck;
  std::vector<std::string> kept;
  for (auto at = done.rbegin(); at != done.rend(); ++at) {
    if (!at->temporary.empty() && disk_->RenameNoReplace(Step::kMoveBack, at->final, at->temporary) != 0) {
      stuck.push_back(at->final);
      if (!at->earlier.empty()) kept.push_back(at->earlier);
      continue;
    }
    // Never over something that came meanwhile: the copy then stays where it is, and is named.
    if (!at->earlier.empty() && disk_->RenameNoReplace(Step::kRestore, at->earlier, at->final) != 0) {
      kept.push_back(at->earlier);
    }
  }
  std::string report;
  if (!stuck.empty()) report += ". These were written and could not be taken back: " + joined(stuck);
  if (!kept.empty()) report += ". The files they were to replace are kept under these names: " + joined(kept);
  return report;
}

int Set::syncDirectories() const {
  std::set<std::string> dirs = {dir_.empty() ? "." : dir_};
  for (const std::string& made : made_) dirs.insert(paths::Dir(made));
  for (const std::string& dir : dirs) {
    if (const int code = disk_->SyncDir(dir); code != 0) return code;
  }
  return 0;
}

fault::Status Set::Commit() {
  for (File* file : open_) {
    if (fault::Status closed = file->Close(); !closed) {
      return Error::Wrap(Kind::kIO, closed.error(), "cannot close " + file->Name());
    }
  }
  open_.clear();

  // From the first rename until the set is whole again, every file in place or every one put
  // back and discarded, no signal is let through: one that ended the process between two
  // renames would leave new files beside old ones, or a user's file under its set-aside name.
  const Shield shield;
  fault::Status placedAll = place();
  if (!placedAll) discard();
  return placedAll;
}

fault::Status Set::place() {
  std::vector<placed> done;
  for (const auto& [temporary, final] : pending_) {
    std::string earlier;
    if (overwrite_) {
      // Only a set that may replace files sets any aside. Without overwrite the claim found
      // the name free, and whatever took it since is refused below rather than replaced.
      if (fault::Status spare = spared(final); !spare) {
        const std::string report = putBack(done);
        if (fault::Carries(spare.error(), kErrCannotLook)) {
          return Error::Wrap(Kind::kIO, spare.error(), "cannot put " + final + " in place" + report)
              .DoInstead(fault::InsteadOf(spare.error()));
        }
        return Error::New(Kind::kConfig, spare.error().Message() + report).DoInstead(fault::InsteadOf(spare.error()));
      }
      fault::Result<std::string> aside = setAside(final);
      if (!aside) {
        const std::string report = putBack(done);
        if (fault::Carries(aside.error(), kErrMovedMeanwhile)) return racing(final, report);
        return Error::Wrap(Kind::kIO, aside.error(), "cannot move the earlier " + final + " aside" + report)
            .DoInstead(fault::InsteadOf(aside.error()));
      }
      earlier = *aside;
    }
    if (const int code = disk_->RenameNoReplace(Step::kPlace, temporary, final); code != 0) {
      done.push_back({"", earlier, final});
      const std::string report = putBack(done);
      if (code == EEXIST && !overwrite_) {
        if (report.empty()) return takenError(final);
        return Error::New(Kind::kIO, "cannot put " + final + " in place, because it already exists" + report)
            .DoInstead("delete it, choose another directory, or allow replacing")
            .Marked(kErrTaken);
      }
      // With overwrite the name was cleared a moment ago: a file there now is another run's,
      // put there since. Anything else in the way (a directory) is told as it is.
      if (code == EEXIST) {
        const Looked there = LookAt(*disk_, final);
        if (there.Failed != 0) {
          Error cannot = CannotLook(final, there.Failed);
          std::string instead = cannot.Instead();
          return Error::Wrap(Kind::kIO, std::move(cannot), "cannot put " + final + " in place" + report)
              .DoInstead(std::move(instead));
        }
        if (there.Status && S_ISREG(there.Status->st_mode)) return racing(final, report);
      }
      return Error::Wrap(Kind::kIO, systemError(code), "cannot put " + final + " in place" + report);
    }
    done.push_back({temporary, earlier, final});
  }

  // The renames last only once the directory holding them is on the disk. A set that staged
  // nothing may have no directory at all, and has nothing to make lasting.
  if (const int code = done.empty() ? 0 : syncDirectories(); code != 0) {
    const std::string report = putBack(done);
    return Error::Wrap(Kind::kIO, systemError(code),
                       "cannot make the files in " + (dir_.empty() ? std::string(".") : dir_) +
                           " last on the disk, so none of them is kept" + report);
  }

  for (const placed& record : done) {
    pending_.erase(record.temporary);
    if (!record.earlier.empty()) tidy(record.earlier, "It is the earlier " + record.final + ", which this run replaced");
  }
  // Every claim goes: those of the files placed, and those of names claimed and never written.
  for (const std::string& marker : reserved_) {
    const std::string name = paths::Base(marker);
    const std::string final = paths::Join(dir_, name.substr(1, name.size() - std::string_view(".claim").size() - 1));
    tidy(marker, "While it is there, every later run that writes " + final + " is refused");
  }
  reserved_.clear();
  claimed_.clear();
  made_.clear();  // they hold the dataset now
  return fault::Ok();
}

void File::abandon() {
  if (closed_) return;
  closed_ = true;
  disk_.Close(fd_);  // nothing of it is kept, so nothing is synced
  failed_ = writeFailed_;
}

void Set::Discard() {
  // A signal that ended the process half way would leave a claim that refuses the next run.
  const Shield shield;
  discard();
}

void Set::discard() {
  for (File* file : open_) file->abandon();
  open_.clear();
  // The claims first: a claim left behind refuses every later run, a temporary file only
  // takes room.
  for (const std::string& marker : reserved_) disk_->Remove(marker);
  reserved_.clear();
  claimed_.clear();
  for (const auto& [temporary, final] : pending_) disk_->Remove(temporary);
  pending_.clear();
  // Innermost first. One that is not empty holds what is not this run's, and stays.
  for (auto at = made_.rbegin(); at != made_.rend(); ++at) disk_->RemoveDir(*at);
  made_.clear();
}

fault::Status DirectoryUsable(const std::string& dir, Disk& disk) {
  if (fileInTheWay(disk, dir).empty()) return fault::Ok();
  return refusedHere(disk, ENOTDIR, dir, "cannot make the output directory " + dir);
}

fault::Result<std::vector<std::string>> FilesThere(const std::string& dir, const std::vector<std::string>& names,
                                                   Disk& disk) {
  std::vector<std::string> there;
  for (const std::string& name : names) {
    const std::string path = paths::Join(dir, name);
    const Looked looked = LookAt(disk, path);
    if (looked.Failed != 0) return CannotLook(path, looked.Failed);
    if (looked.Status && !S_ISDIR(looked.Status->st_mode)) there.push_back(name);
  }
  return there;
}

Error CannotLook(const std::string& path, int code) {
  if (isPermission(code)) {
    return Error::Wrap(Kind::kIO, systemError(code),
                       "cannot look at " + path + ", because this account may not search a folder on its path")
        .DoInstead("choose a folder this account can reach and write to")
        .Marked(kErrCannotLook);
  }
  return Error::Wrap(Kind::kIO, systemError(code), "cannot look at " + path)
      .DoInstead("check the disk and the path, or choose another directory to write to")
      .Marked(kErrCannotLook);
}

}  // namespace rvane::store
