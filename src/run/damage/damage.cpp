/*
 * Wires one damage run together. Start builds a selector, creates the manifest file and, for a
 * usable form, an export file, then binds them into one Writers. Rows go through its damaging
 * writer, which is built on the engine, the selector and a tee over the manifest sinks; Finish
 * closes the canonical manifest first and the export second. The other functions need no Writers:
 * they work out which layers can reach a schema, how much of the catalog is implemented, and the
 * file names, time stamp and oversize text.
 */
#include "run/damage/damage.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "adapter/manifestexport/export.h"
#include "adapter/manifestjson/writer.h"
#include "adapter/mutators/registry.h"
#include "adapter/provider/toolkit/digits.h"
#include "app/damage/selector.h"
#include "app/damage/writer.h"
#include "shared/text.h"

namespace rvane::run::damage {

namespace {

// Passes bytes on and counts them, so that the size of the manifest is known before the commit.
class counting final : public json::Sink {
 public:
  // Keeps a reference, so the sink given here must outlive the counter.
  explicit counting(json::Sink& to) : to_(to) {}
  fault::Status Write(std::string_view bytes) override {
    fault::Status wrote = to_.Write(bytes);
    // A failed write adds nothing: the total covers only bytes the sink underneath reported as
    // written.
    if (wrote.ok()) bytes_ += static_cast<std::int64_t>(bytes.size());
    return wrote;
  }
  std::int64_t Bytes() const { return bytes_; }

 private:
  json::Sink& to_;
  std::int64_t bytes_ = 0;
};

}  // namespace

// Members are built in the order declared, and later ones are built from earlier ones: canonical
// writes into bytes, all points at canonical and the export, engine takes mutators, and writer
// takes engine, selector and all. Reordering them would hand out objects not yet constructed. The
// struct sits behind a pointer, so moving a Writers leaves these addresses valid.
struct Writers::parts {
  Reach reach;
  rvane::damage::Selector selector;
  counting bytes;
  manifestjson::Writer canonical;
  std::unique_ptr<manifestexport::Export> exported;
  rvane::damage::Tee all;
  mutators::Registry mutators;
  rvane::damage::Engine engine;
  rvane::damage::DamagingWriter writer;

  parts(const Ask& ask, rvane::damage::Selector s, json::Sink& manifest, json::Sink* exportTo)
      : reach(ReachOf(ask.Policy, *ask.Described, ask.Can, *ask.Schema)),
        selector(std::move(s)),
        bytes(manifest),
        canonical(manifestjson::New(bytes, SpecVersion)),
        exported(exportTo != nullptr ? manifestexport::New(ask.Form, *exportTo, *ask.Described, ask.WidestRows,
                                                           ask.Schema->EntityNames())
                                     : nullptr),
        all(exported ? std::vector<manifest::Sink*>{&canonical, exported.get()}
                     : std::vector<manifest::Sink*>{&canonical}),
        engine(*ask.Described, mutators, ask.Schemes, ask.Can.With(mutators::Brings()), seed::Source(ask.Seed),
               ask.Typed),
        writer(*ask.Next, engine, selector, all, *ask.Schema) {}
};

// The moves and the destructor are defined here because parts is a complete type only in this
// source file.
Writers::Writers(std::unique_ptr<parts> p) : p_(std::move(p)) {}
Writers::Writers(Writers&&) noexcept = default;
Writers& Writers::operator=(Writers&&) noexcept = default;
Writers::~Writers() = default;

dataset::Sink& Writers::Writer() { return p_->writer; }

std::int64_t Writers::RowsMutated() const { return p_->writer.RowsMutated(); }

run::damage::Counts Writers::Counts() const {
  run::damage::Counts c;
  c.Requested = p_->writer.Requested();
  c.Applied = p_->writer.Applied();
  c.ByKind = p_->writer.ByKind();
  c.Unpartnered = p_->selector.Unpartnered();
  // Bytes passed on up to this call. The export has a sink of its own and is not part of the
  // figure.
  c.ManifestBytes = p_->bytes.Bytes();
  c.Reach = p_->reach;
  return c;
}

fault::Status Writers::Finish(const manifest::Run& envelope) {
  // The envelope is judged before either manifest is finished, so an unusable one stops here with
  // its first problem in the message. A failure of the canonical manifest likewise returns before
  // the export is finished.
  const std::vector<std::string> problems = envelope.Problems();
  if (!problems.empty())
    return fault::Error::New(fault::Kind::Runtime, "the manifest envelope is not usable: " + problems.front());
  if (fault::Status done = p_->canonical.Finish(envelope, p_->writer.Requested(), p_->writer.Applied()); !done.ok())
    return done;
  if (p_->exported) return p_->exported->Finish();
  return fault::Ok();
}

fault::Result<Writers> Start(const Ask& ask) {
  // The selector comes first so that a policy it refuses leaves no file created.
  auto selector = rvane::damage::NewSelector(ask.Policy, *ask.Described, *ask.Schema, seed::Source(ask.Seed));
  if (!selector.ok()) return std::move(selector).error();
  auto manifest = ask.Files->Create(ManifestName);
  if (!manifest.ok()) return std::move(manifest).error();
  // Stays null when the form is not a usable export, and parts then builds no export and tees to
  // the canonical manifest alone.
  json::Sink* exportTo = nullptr;
  if (manifestexport::Usable(ask.Form)) {
    auto file = ask.Files->Create(manifestexport::FileFor(ask.Form));
    if (!file.ok()) return std::move(file).error();
    exportTo = file.value();
  }
  return Writers(std::make_unique<Writers::parts>(ask, std::move(selector).value(), *manifest.value(), exportTo));
}

std::vector<std::string> Files(std::string_view form) {
  std::vector<std::string> out = {std::string(ManifestName)};
  // The same test as in Start, so this list names the files that a run with that form creates.
  if (manifestexport::Usable(form)) out.emplace_back(manifestexport::FileFor(form));
  return out;
}

std::vector<Oversize> Oversized(const Counts& counts) {
  // A manifest of exactly ReadBackLimit bytes is still readable; one byte more is reported.
  if (counts.ManifestBytes <= ReadBackLimit) return {};
  return {{std::string(ManifestName), counts.ManifestBytes}};
}

Planned PlanOf(const std::vector<std::string>& layers, const catalog::Catalog& catalog) {
  Planned out;
  const mutators::Coverage coverage(catalog);
  for (const std::string& layer : layers) {
    LayerPlan plan;
    plan.Layer = layer;
    plan.Ordered = static_cast<std::int64_t>(catalog.InLayer(layer).size());
    // Coverage counts what is missing, so the implemented number is the difference: 5 kinds in the
    // catalog with 2 unimplemented gives 3. The totals are sums over the given list, so a layer
    // named twice counts twice.
    plan.Implemented = plan.Ordered - coverage.Unimplemented(layer);
    out.Ordered += plan.Ordered;
    out.Implemented += plan.Implemented;
    out.ByLayer.push_back(std::move(plan));
  }
  return out;
}

Reach ReachOf(const recipe::Policy& policy, const catalog::Catalog& catalog, const capability::Set& can,
              const recipe::SchemaView& view) {
  // Adds what the mutators bring to the caller's capabilities, the same set the engine is given,
  // so the forecast and the run judge requirements alike.
  const capability::Set offered = can.With(mutators::Brings());
  std::vector<rvane::damage::Columns> tables;
  for (const std::string& entity : view.EntityNames()) tables.emplace_back(view, entity);
  Reach out;
  out.Asked = policy.Layers;
  for (const std::string& layer : policy.Layers) {
    // Two flags sort the layer: implemented means some kind in it has a mutator, lands means one
    // of those also has its capabilities and a column to damage. Of three kinds, one without a
    // mutator, one lacking a capability and one that fits, Kinds grows by 3, Landing by 1, and the
    // layer goes to Applies.
    bool implemented = false, lands = false;
    for (const catalog::Entry& entry : catalog.InLayer(layer)) {
      ++out.Kinds;
      if (mutators::Lookup(entry.ID) == nullptr) continue;
      // Set before the capability and column checks, so a layer failing those ends up in Unsuited
      // and not in Unimplemented.
      implemented = true;
      if (!offered.Missing(entry.Requires).empty()) continue;
      // With no entities none_of is true, so nothing lands. Excluded fields are passed along, so a
      // kind whose columns are all excluded need not count as landing.
      if (std::none_of(tables.begin(), tables.end(), [&](const rvane::damage::Columns& table) {
            return rvane::damage::LandsIn(entry, table, policy.ExcludeFields);
          }))
        continue;
      lands = true;
      ++out.Landing;
    }
    (lands ? out.Applies : implemented ? out.Unsuited : out.Unimplemented).push_back(layer);
  }
  return out;
}

std::string Stamp(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  // The broken-down time is filled in UTC, which the closing Z promises, and into a local object
  // instead of the shared buffer of gmtime. Years count from 1900 and months from 0, so 124 and 0
  // print as 2024-01.
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  return toolkit::Padded(utc.tm_year + 1900, 4) + "-" + toolkit::Padded(utc.tm_mon + 1, 2) + "-" +
         toolkit::Padded(utc.tm_mday, 2) + "T" + toolkit::Padded(utc.tm_hour, 2) + ":" + toolkit::Padded(utc.tm_min, 2) +
         ":" + toolkit::Padded(utc.tm_sec, 2) + "Z";
}

// Words an entry that Oversized has already picked out; it does not compare the size with the
// limit itself.
std::string OversizeSentence(const Oversize& oversize) {
  return oversize.Name + " is " + shared::Decimal(oversize.Bytes) + " bytes, and this build reads a manifest of at most " +
         shared::Decimal(ReadBackLimit) +
         ", so verify will refuse it. A manifest carries an entry for every record damaged and a description of "
         "every column, so damage fewer records or work on a narrower file";
}

}  // namespace rvane::run::damage
