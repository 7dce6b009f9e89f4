#pragma once
// What the verify comparison keeps of an expectation manifest: the format version, the
// dataset's tables, and of each applied entry only what judging it reads. The texts live in one
// arena owned by the Promised, and an entry is a handful of views into it, so a manifest of
// tens of megabytes is held in a fraction of its size rather than in twice it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/manifest/defect.h"
#include "domain/manifest/manifest.h"
#include "domain/manifest/run.h"
#include "domain/response/storage.h"

namespace rvane::verify {

// One applied entry as the comparison reads it. The views point into the Promised the entry
// belongs to, or, from Of, into the defect.
struct Entry {
  std::string_view Entity;
  std::int64_t Row = 0;
  std::string_view Field;
  std::string_view Mutator;
  catalog::Expectation Expectation = catalog::Expectation::kRejection;
  catalog::Confidence Confidence = catalog::Confidence::kHard;
  std::string_view ValueAfter;
  bool HasValueAfter = false;

  // The entry of a defect, as views into it.
  static Entry Of(const manifest::Defect& defect);
};

class Promised {
 public:
  Promised();
  Promised(Promised&&) noexcept = default;
  Promised& operator=(Promised&&) noexcept = default;

  // The whole of a manifest that passed its checks.
  static Promised Of(const manifest::Manifest& manifest);

  // One entry of the manifest, in its order: an applied one is kept; of any other only the
  // entity names it stands in. The defect need not outlive the call.
  void Add(const manifest::Defect& defect);
  // Room for this many entries, made before the first is added.
  void Expect(std::size_t entries);
  // The envelope, once every entry is added.
  void Close(std::string specVersion, const manifest::Run& run);

  const std::string& SpecVersion() const { return specVersion_; }
  std::int64_t RowsTotal() const { return rowsTotal_; }
  // Every table of the dataset with its rows, in the run's order.
  const std::vector<manifest::Entity>& Entities() const { return entities_; }
  // The applied entries, in manifest order.
  const std::vector<Entry>& Applied() const { return applied_; }
  // The names the entries stand in, every one of them, not empty, sorted and without repeats
  // once the envelope is closed: what an old manifest that lists no entity gives to go on.
  const std::vector<std::string>& Named() const { return named_; }
  // Whether the run damaged a file it was given rather than data it made: then the rows it
  // left alone are the user's own.
  bool FromSource() const { return fromSource_; }

 private:
  std::string_view keep(std::string_view& last, std::string_view text);
  // Sorts the names and drops their repeats.
  void settle();

  std::string specVersion_;
  std::int64_t rowsTotal_ = 0;
  bool fromSource_ = false;
  std::vector<manifest::Entity> entities_;
  std::vector<Entry> applied_;
  std::vector<std::string> named_;
  std::size_t settled_ = 0;  // how many names there were after the last settle
  std::unique_ptr<response::Storage> texts_;  // behind a pointer, so that moving keeps the views
  // The texts kept last, which the next entries mostly repeat.
  std::string_view lastEntity_, lastField_, lastMutator_;
  manifest::FewNames few_;
};

}  // namespace rvane::verify
