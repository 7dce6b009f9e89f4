#pragma once
// A damage run started from one request: the selector built from the policy, the manifest file
// and its export created among the run's files, the engine made with the run's capabilities and
// the damaging writer put in front of the dataset writer. Finishing it closes the manifest with
// the run's envelope. Both the generate and the corrupt run use it. The component also answers,
// without running, which manifest files a run writes, which came out too large to read back, and
// what a policy would order per layer.
//
// What Start gives is the run's Writers: the damaging writer, the manifest writers it hands its
// entries to, and the selector and engine it works with, all owned; they view what the Inputs names
// (the files, the next writer, the catalog, the schema, the schemes), which outlive them.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/format/files.h"
#include "adapter/manifestexport/export.h"
#include "adapter/manifestjson/load.h"
#include "app/damage/engine.h"
#include "app/damage/run.h"
#include "domain/capability/name.h"
#include "domain/catalog/catalog.h"
#include "domain/dataset/sink.h"
#include "domain/dataset/table.h"
#include "domain/manifest/run.h"
#include "domain/provider/scheme.h"
#include "domain/recipe/recipe.h"
#include "domain/recipe/schema_view.h"
#include "domain/response/record.h"
#include "fault/result.h"

namespace rvane::command::damage {

// The largest manifest and response record verify reads back.
inline constexpr std::int64_t kReadBackLimit = static_cast<std::int64_t>(manifestjson::kMaxSize);
inline constexpr std::int64_t kRecordLimit = static_cast<std::int64_t>(response::kMaxSize);
inline constexpr std::string_view kManifestName = "expectation-manifest.json";
inline constexpr std::string_view kSpecVersion = "0.2";

// What a damage run needs.
struct Inputs {
  format::Files* Files = nullptr;        // where the manifest files are created
  dataset::Sink* Next = nullptr;         // the dataset writer the damage is written through
  const catalog::Catalog* Described = nullptr;
  const recipe::SchemaView* Schema = nullptr;
  recipe::Policy Policy{};
  std::string Seed{};
  capability::Set Can{};                 // what the run offers
  const provider::Schemes* Schemes = nullptr;  // the value source; null: no column then follows a scheme
  std::optional<manifestexport::Form> Form{};  // the export form beside the JSON manifest, or none
  std::int64_t WidestRows = 1;           // the largest row count to expect, for the export
  // A table that refuses values beyond the schema (typed SQL tables); null for none.
  const rvane::damage::Typed* Typed = nullptr;
};

// Of the layers a policy asks for, which hold damage that can land in this dataset: a kind this
// build implements, whose needs the run meets, and that covers some column not excluded. Each
// asked layer is in exactly one of Applies, Unimplemented and Unsuited, in the policy's order.
struct Landing {
  std::vector<std::string> Asked{};          // the policy's layers
  std::vector<std::string> Applies{};        // a kind of the layer can land here
  std::vector<std::string> Unimplemented{};  // no kind of the layer is implemented
  std::vector<std::string> Unsuited{};       // kinds are implemented, and none can land here
  std::int64_t Kinds = 0;                    // the kinds of damage the asked layers describe
  std::int64_t Lands = 0;                    // of those, the ones that can land here

  friend bool operator==(const Landing&, const Landing&) = default;
};

// What a run did.
struct Counts {
  std::int64_t Requested = 0;  // manifest entries written
  std::int64_t Applied = 0;
  std::vector<std::string> ByKind{};  // one summary line per refusal kind
  std::int64_t Unpartnered = 0;       // set-integrity orders dropped for want of a second row
  // Bytes of the manifest JSON file as written; known once the run is finished.
  std::int64_t ManifestBytes = 0;
  command::damage::Landing Landing{};  // which of the asked layers can give damage in this dataset
  std::vector<std::string> AppliedIn{};  // the layers damage was applied from, in first-applied order

  std::int64_t Missing() const { return Requested - Applied; }
};

// A written manifest too large to be read back.
struct Oversize {
  std::string Name{};
  std::int64_t Bytes = 0;

  friend bool operator==(const Oversize&, const Oversize&) = default;
};

// The writers of one damage run: the dataset is written through Writer(), and Finish closes the
// manifest and its export.
class Writers {
 public:
  Writers(Writers&&) noexcept;
  Writers& operator=(Writers&&) noexcept;
  ~Writers();

  // The damaging writer, to write the dataset through.
  dataset::Sink& Writer();
  // The same writer, as it tells a copy loop which records it only copies.
  rvane::damage::Copying& Copying();
  std::int64_t RowsMutated() const;
  command::damage::Counts Counts() const;
  // Checks the envelope (a RUNTIME failure naming its first problem), then finishes the manifest
  // and its export; a failure of the writers is returned as they report it.
  fault::Status Finish(const manifest::Run& envelope);

 private:
  friend fault::Result<Writers> Start(const Inputs& inputs);
  struct parts;
  explicit Writers(std::unique_ptr<parts> p);
  std::unique_ptr<parts> p_;
};

// Builds the selector (its refusal is returned before any file is made), opens the manifest
// and its export, and makes the engine and the damaging writer.
fault::Result<Writers> Start(const Inputs& inputs);

// "expectation-manifest.json", then the export's file when there is an export form.
std::vector<std::string> Files(std::optional<manifestexport::Form> form);

// The refusal of an extra manifest form this build does not write (written, what --manifest
// gave outside manifestexport::Forms()), advising the nearest form or else example. Both runs
// ask it of --manifest.
fault::Error UnknownExport(const std::string& written, std::string_view example);

// The manifest of a finished run when it came out larger than kReadBackLimit, from the bytes the
// run counted as it wrote, so a run can say so before its files are committed.
std::vector<Oversize> Oversized(const Counts& counts);

struct LayerPlan {
  std::string Layer{};
  std::int64_t Ordered = 0;      // the catalog entries of the layer
  std::int64_t Implemented = 0;  // of those, the ones with a mutator

  friend bool operator==(const LayerPlan&, const LayerPlan&) = default;
};

struct Planned {
  std::int64_t Ordered = 0;
  std::int64_t Implemented = 0;
  std::vector<LayerPlan> ByLayer{};

  friend bool operator==(const Planned&, const Planned&) = default;
};

// What a damage run's manifest is expected to weigh, worked out before anything is written:
// the defects the policy orders in each table, each at the size of an entry of that table for
// the kinds of damage the walk takes in turn, and the envelope.
struct Weight {
  std::int64_t Defects = 0;     // the defects that would be ordered
  std::int64_t EntryBytes = 0;  // the size of one entry, on average
  std::int64_t Bytes = 0;       // of the whole manifest file
  // The column whose values, quoted whole before and after the damage, weigh the most, when its
  // values are long (kLongValueBytes or more on average); empty otherwise.
  std::string LongField{};
  std::int64_t LongBytes = 0;  // the average bytes of its values
  // Of the smallest response record that answers every row: one {"row":N,"verdict":"accepted"}
  // a row, naming its entity when there are several tables, and nothing else.
  std::int64_t RecordBytes = 0;

  // Either document more than verify reads back.
  bool Over() const { return Bytes > kReadBackLimit || RecordBytes > kRecordLimit; }
};

// Values this long on average, quoted twice in every entry that lands on them, are what makes a
// manifest large rather than the number of its entries.
inline constexpr std::int64_t kLongValueBytes = 1024;

// The weight of the manifest of a run of the policy over the tables (each with its entity, its
// columns and its rows), and of the record that answers it. An entry is sized as the engine
// writes it: with a value before and after when the kind is implemented, else with the reason it
// is not, and on the table's longest column name and its last row, so that the weight leans high
// rather than low. The values are of a typical length, or, where valueBytes gives the table's
// columns (one list per table, the average bytes of each column's values as a survey of the
// source saw them), of the average over its columns, since an entry lands on any of them. A
// share the selector refuses is refused here too.
fault::Result<Weight> WeightOf(const recipe::Policy& policy, const catalog::Catalog& catalog, const std::string& seed,
                               const std::vector<dataset::Table>& tables,
                               const std::vector<std::vector<std::int64_t>>& valueBytes = {});

// The sentences before a run whose manifest or record would weigh more than verify reads back,
// one for each document over its bound: its weight beside the other's, its cause and what to
// change. Both runs say them before they write, and in the dry run.
std::vector<std::string> OverweightSentences(const Weight& weight);

// The sentence about a manifest too large for verify to read back, as both runs say it.
std::string OversizeSentence(const Oversize& oversize);

// The instant in UTC, RFC 3339 to the second: "2026-12-16T12:05:09Z"; a manifest's time stamp.
std::string Stamp(std::chrono::system_clock::time_point at);

// What the layers would order, in the order given.
Planned PlanOf(const std::vector<std::string>& layers, const catalog::Catalog& catalog);

// Which of the policy's layers can give damage in the view's tables, to a run that offers can
// (the mutator library's own capabilities are added, as a run adds them).
Landing LandingOf(const recipe::Policy& policy, const catalog::Catalog& catalog, const capability::Set& can,
                  const recipe::SchemaView& view);

}  // namespace rvane::command::damage
