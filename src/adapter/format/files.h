#pragma once
// How a writer obtains its output files: by a bare file name, from whatever file set the run
// keeps, as a byte sink that it closes once its table is written.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/json/write.h"
#include "adapter/store/set.h"
#include "fault/result.h"

namespace rvane::format {

// One output file: Write takes bytes, Close ends the file and reports the first failure.
class WriteCloser : public json::Sink {
 public:
  virtual fault::Status Close() = 0;
};

// Opens new output files of one run. The files belong to the implementation and stay valid
// as long as it does.
class Files {
 public:
  virtual ~Files() = default;
  // A new output file under a bare file name; a refusal of the file set is passed on as it is.
  virtual fault::Result<WriteCloser*> Create(std::string_view name) = 0;
};

// The files of a staged file set, listing the names created in the order they were asked
// for. The set must outlive this.
class StagedFiles final : public Files {
 public:
  explicit StagedFiles(store::Set& set);
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles() override;
  fault::Result<WriteCloser*> Create(std::string_view name) override;
  const std::vector<std::string>& Created() const { return created_; }

 private:
  class staged;
  store::Set& set_;
  std::vector<std::unique_ptr<staged>> files_;
  std::vector<std::string> created_;
};

}  // namespace rvane::format
