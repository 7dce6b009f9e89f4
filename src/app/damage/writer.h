#pragma once
// The damaging writer: a writer in front of a dataset writer that passes tables and records
// through unchanged, except that every record the selector chooses has its orders carried out
// by the engine, each resulting manifest entry handed on, and the damaged copy of the record
// written in place of the original. Only chosen records are copied.
//
// The writer views the next writer, the engine, the selector, the entries and the schema, all of
// which outlive it; it holds the columns of the table being written and the counts of the run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/damage/columns.h"
#include "app/damage/engine.h"
#include "app/damage/run.h"
#include "app/damage/selector.h"
#include "domain/dataset/sink.h"
#include "domain/manifest/failure_kind.h"
#include "domain/manifest/sink.h"
#include "domain/recipe/schema_view.h"
#include "fault/result.h"

namespace rvane::damage {

// Hands each entry to every one of its sinks in order (the manifest JSON writer, then the
// export); the first failure is returned and the later ones do not receive the entry.
class Tee final : public manifest::Sink {
 public:
  explicit Tee(std::vector<manifest::Sink*> to) : to_(std::move(to)) {}
  fault::Status Add(const manifest::Defect& defect) override;

 private:
  std::vector<manifest::Sink*> to_;
};

class DamagingWriter final : public dataset::Sink, public Copying {
 public:
  DamagingWriter(dataset::Sink& next, const Engine& engine, Selector& selector, manifest::Sink& entries,
                 const recipe::SchemaView& view);

  fault::Status Begin(const dataset::Table& table) override;
  fault::Status End(const dataset::Table& table) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;
  // Whether the next record written gets no order, and so is only copied; its orders are kept
  // for its Write. False past the table's planned rows, where the selector is not asked.
  bool NextIsCopied() override;
  // The records from the next one on that the selector does not choose, up to the table's
  // planned rows.
  std::int64_t CopiedAhead() override;
  // Passes such records on as they are.
  fault::Status WriteCopied(std::string_view lines, std::int64_t records) override;

  // Across every table of the run: entries written, entries applied, records with at least one
  // applied entry.
  std::int64_t Requested() const { return requested_; }
  std::int64_t Applied() const { return applied_; }
  std::int64_t RowsMutated() const { return rowsMutated_; }
  // The layers at least one applied entry is of, in the order first applied.
  const std::vector<std::string>& AppliedLayers() const { return appliedLayers_; }
  // One line per refusal kind met, in byte order of the kind: "  12 because " and what the kind
  // means.
  std::vector<std::string> ByKind() const;

 private:
  class cells;

  dataset::Sink& next_;
  const Engine& engine_;
  Selector& selector_;
  manifest::Sink& entries_;
  const recipe::SchemaView& view_;

  dataset::Table table_;
  std::int64_t row_ = 0;
  Columns columns_;
  // The record's columns sorted by name, each with its place in the record (a repeated name
  // keeps its last place) and what the schema says of it.
  struct place {
    std::string name;
    std::size_t index;
    const Column* column;
  };
  std::vector<place> places_;

  std::vector<Order> orders_;  // reused for every record
  std::int64_t ordersOf_ = -1;  // the row orders_ holds, once NextIsCopied asked
  dataset::Record copy_;                // the damaged copy of a chosen record
  RowDamage damage_;

  std::int64_t requested_ = 0;
  std::int64_t applied_ = 0;
  std::int64_t rowsMutated_ = 0;
  std::vector<std::string> appliedLayers_;  // a handful at most, searched once per applied entry
  // By failure kind, in the order of the kinds, which is that of their words.
  std::array<std::int64_t, manifest::kFailureKinds> refusals_{};
};

}  // namespace rvane::damage
