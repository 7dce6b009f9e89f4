#pragma once
// The files of a dry run: kept in memory under their names, so that the first row of every
// table goes through the real writers without anything reaching the disk.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/format/files.h"

namespace rvane::command::generate {

// One held file.
struct File {
  std::string Name{};
  std::string Text{};

  friend bool operator==(const File&, const File&) = default;
};

class Held final : public format::Files {
 public:
  Held();
  ~Held() override;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  // A new empty buffer under the name; a second file of the same name replaces the first.
  fault::Result<format::WriteCloser*> Create(std::string_view name) override;
  // Every held file, sorted by name in byte order.
  std::vector<File> files() const;
  // Every name asked for, in the order asked, a name asked for twice appearing twice: what a
  // real run would try to stage, so that its refusals of names can be told in advance.
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  class kept;
  std::map<std::string, std::unique_ptr<kept>, std::less<>> held_;
  // Replaced buffers stay alive: a writer may still hold the pointer it was given.
  std::vector<std::unique_ptr<kept>> replaced_;
  std::vector<std::string> asked_;
};

}  // namespace rvane::command::generate
