#include "adapter/format/files.h"

namespace rvane::format {

// A staged file as a writer's file: the set keeps the file, this only passes calls on.
class StagedFiles::staged final : public WriteCloser {
 public:
  explicit staged(store::File& file) : file_(file) {}
  fault::Status Write(std::string_view bytes) override { return file_.Write(bytes); }
  fault::Status Close() override { return file_.Close(); }

 private:
  store::File& file_;
};

StagedFiles::StagedFiles(store::Set& set) : set_(set) {}
StagedFiles::~StagedFiles() = default;

fault::Result<WriteCloser*> StagedFiles::Create(std::string_view name) {
  fault::Result<store::File*> file = set_.Create(name);
  if (!file.ok()) return std::move(file).error();
  files_.push_back(std::make_unique<staged>(**file));
  created_.emplace_back(name);
  return files_.back().get();
}

}  // namespace rvane::format
