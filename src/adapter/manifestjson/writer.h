#pragma once
// The streamed writer of expectation-manifest.json: entries go out one by one as a damage run
// orders them, the envelope last, so a run over millions of rows never holds its entries.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "adapter/json/read.h"
#include "adapter/json/write.h"
#include "domain/manifest/defect.h"
#include "domain/manifest/run.h"
#include "domain/manifest/sink.h"
#include "fault/result.h"

namespace rvane::manifestjson {

// The deepest related locations a written entry may carry: the entry's own location counts as
// level 0. An entry's location stands four levels into the file and each related level adds two
// (the list and the location), so a deeper one would make a file the JSON reader refuses.
inline constexpr std::size_t kMostRelated = (json::kMaxDepth - 4) / 2;

// The destination gets the file in pieces of this size: the size every large output of the
// tool is written in, since a write call per 4 KiB cost a damage run of millions of rows
// thousands of calls more than its copy made.
inline constexpr std::size_t kPieceBytes = json::Buffered::kSize;

// One manifest file being written. The order is New, any number of Add, one Finish; the file
// is complete only when Finish returned no failure.
//
// The first failed write, failed encoding or refused entry breaks the writer: every later Add
// and Finish returns that same failure and writes nothing. Finish's own checks of the envelope
// are returned without breaking it.
class Writer final : public manifest::Sink {
 public:
  Writer(Writer&&) noexcept;
  Writer& operator=(Writer&&) noexcept;
  ~Writer() override;

  // Adds one entry. An entry the manifest rules refuse is a RUNTIME failure naming its first
  // problem, and nothing of it is written; a destination that refuses bytes is an IO failure.
  fault::Status Add(const manifest::Defect& defect) override;

  // Closes the entry list, writes the envelope and flushes. The envelope must list every entity
  // the entries stand in (and at least one); `requested` and `applied` are the damaging
  // writer's counts of defects ordered and applied.
  fault::Status Finish(const manifest::Run& run, std::int64_t requested, std::int64_t applied);

 private:
  friend Writer New(json::Sink& to, std::string_view specVersion);
  explicit Writer(json::Sink& to);

  // The writer's error after a write: the JSON layer's first failure, worded for the manifest.
  const fault::Status& settle(std::string_view encoding);
  void writeEntry(const manifest::Defect& defect);
  void writeLocation(const manifest::Location& location);
  void writeRun(const manifest::Run& run, std::int64_t requested, std::int64_t applied);

  std::unique_ptr<json::Writer> out_;
  std::int64_t written_ = 0;
  fault::Status error_;
  std::set<std::string> named_;  // the entity names the entries stand in
  bool finished_ = false;
};

// A writer on `to` that has written the opening lines: "{", the format version and the start of
// the entry list. The damage run passes "0.2".
Writer New(json::Sink& to, std::string_view specVersion);

}  // namespace rvane::manifestjson
