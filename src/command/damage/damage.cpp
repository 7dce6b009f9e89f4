/*
 * Carries a damage run from its request to a closed manifest, and answers questions about such a
 * run beforehand. Start wires one chain: rows enter the damaging writer and go on to the next
 * dataset writer, while its defect entries go through a tee to the JSON manifest writer and, when
 * asked for, an export. The caller writes the dataset, calls Finish once the rows are through, and
 * then reads Counts for the final manifest size. The planning functions open no files: they match
 * the catalog against the mutators and the schema, or serialize sample entries in memory and scale
 * their size up to the expected defects.
 */
#include "command/damage/damage.h"

#include <algorithm>
#include <ctime>
#include <span>
#include <utility>

#include "adapter/json/write.h"
#include "adapter/manifestexport/export.h"
#include "adapter/manifestjson/writer.h"
#include "adapter/mutators/registry.h"
#include "adapter/provider/toolkit/digits.h"
#include "app/damage/selector.h"
#include "app/damage/writer.h"
#include "domain/catalog/vocabulary.h"
#include "domain/manifest/manifest.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::command::damage {

namespace {

// Passes bytes on and counts them, so that the size of the manifest is known before the commit.
class counting final : public json::Sink {
 public:
  explicit counting(json::Sink& to) : to_(to) {}
  fault::Status Write(std::string_view bytes) override {
    fault::Status wrote = to_.Write(bytes);
    // A write that fails adds nothing to the count, even if the sink below took some of the bytes.
    if (wrote.ok()) bytes_ += static_cast<std::int64_t>(bytes.size());
    return wrote;
  }
  std::int64_t Bytes() const { return bytes_; }

 private:
  json::Sink& to_;
  std::int64_t bytes_ = 0;
};

}  // namespace

// The members are built in this order and later ones refer to earlier ones: canonical writes into
// bytes, all points at canonical and exported, and writer works through engine, selector and all.
// Moving a member up would hand out something not yet built. The struct lives on the heap behind
// Writers, so these addresses hold when a Writers is moved.
struct Writers::parts {
  Landing landing;
  rvane::damage::Selector selector;
  // Sits between the JSON writer and its file, so the bytes of the export are not in the count.
  counting bytes;
  manifestjson::Writer canonical;
  std::unique_ptr<manifestexport::Export> exported;
  rvane::damage::Tee all;
  mutators::Registry mutators;
  rvane::damage::Engine engine;
  rvane::damage::DamagingWriter writer;

  // Next, Described and Schema are dereferenced unchecked, so they must be set. A null exportTo
  // means no export; when it is not null, Form must hold a value, since it is dereferenced too.
  parts(const Inputs& inputs, rvane::damage::Selector s, json::Sink& manifest, json::Sink* exportTo)
      : landing(LandingOf(inputs.Policy, *inputs.Described, inputs.Can, *inputs.Schema)),
        selector(std::move(s)),
        bytes(manifest),
        canonical(manifestjson::New(bytes, kSpecVersion)),
        exported(exportTo != nullptr ? manifestexport::New(*inputs.Form, *exportTo, *inputs.Described, inputs.WidestRows,
                                                           inputs.Schema->EntityNames())
                                     : nullptr),
        all(exported ? std::vector<manifest::Sink*>{&canonical, exported.get()}
                     : std::vector<manifest::Sink*>{&canonical}),
        engine(*inputs.Described, mutators, inputs.Schemes, inputs.Can.With(mutators::Brings()),
               seed::Draws(inputs.Seed), inputs.Typed),
        writer(*inputs.Next, engine, selector, all, *inputs.Schema) {}
};

Writers::Writers(std::unique_ptr<parts> p) : p_(std::move(p)) {}
// The moves and the destructor are defaulted here because the unique_ptr needs the full definition
// of parts to delete it, and the header only declares it. A moved-from Writers holds null, and its
// other methods must not be called.
Writers::Writers(Writers&&) noexcept = default;
Writers& Writers::operator=(Writers&&) noexcept = default;
Writers::~Writers() = default;

dataset::Sink& Writers::Writer() { return p_->writer; }

rvane::damage::Copying& Writers::Copying() { return p_->writer; }

std::int64_t Writers::RowsMutated() const { return p_->writer.RowsMutated(); }

command::damage::Counts Writers::Counts() const {
  // The type is written with its namespace because inside the class the plain name means this
  // method.
  command::damage::Counts c;
  c.Requested = p_->writer.Requested();
  c.Applied = p_->writer.Applied();
  c.ByKind = p_->writer.ByKind();
  c.Unpartnered = p_->selector.Unpartnered();
  c.ManifestBytes = p_->bytes.Bytes();
  c.Landing = p_->landing;
  c.AppliedIn = p_->writer.AppliedLayers();
  return c;
}

fault::Status Writers::Finish(const manifest::Run& envelope) {
  // The envelope is checked before either writer is finished, so an unusable one closes neither
  // the manifest nor the export.
  const std::vector<std::string> problems = envelope.Problems();
  if (!problems.empty())
    return fault::Error::New(fault::Kind::kRuntime, "the manifest envelope is not usable: " + problems.front());
  // The totals come from the damaging writer and not from the caller's envelope. The export is
  // finished only once the JSON manifest has been, so a failure here leaves it unfinished.
  if (fault::Status done = p_->canonical.Finish(envelope, p_->writer.Requested(), p_->writer.Applied()); !done.ok())
    return done;
  if (p_->exported) return p_->exported->Finish();
  return fault::Ok();
}

fault::Result<Writers> Start(const Inputs& inputs) {
  auto selector = rvane::damage::NewSelector(inputs.Policy, *inputs.Described, *inputs.Schema, seed::Draws(inputs.Seed));
  if (!selector.ok()) return std::move(selector).error();
  auto manifest = inputs.Files->Create(kManifestName);
  if (!manifest.ok()) return std::move(manifest).error();
  // Stays null when no form was asked for, which the constructor of parts reads as no export.
  json::Sink* exportTo = nullptr;
  if (inputs.Form) {
    auto file = inputs.Files->Create(manifestexport::FileFor(*inputs.Form));
    if (!file.ok()) return std::move(file).error();
    exportTo = file.value();
  }
  return Writers(std::make_unique<Writers::parts>(inputs, std::move(selector).value(), *manifest.value(), exportTo));
}

std::vector<std::string> Files(std::optional<manifestexport::Form> form) {
  // The same names in the same order as Start creates them; a change to one must be made in the
  // other.
  std::vector<std::string> out = {std::string(kManifestName)};
  if (form) out.emplace_back(manifestexport::FileFor(*form));
  return out;
}

fault::Error UnknownExport(const std::string& written, std::string_view example) {
  const std::span<const std::string_view> forms = manifestexport::Forms();
  // The text given is shortened only where the message quotes it; the search for a near form gets
  // it whole.
  return fault::Error::Refusal(
      fault::Kind::kUsage, "this build does not write a manifest in the form " + shared::Shorten(written),
      "the manifest is always written as JSON, and this flag asks for an extra form of it beside that one",
      shared::Joined(forms), shared::MeantOr(written, forms, example));
}

std::vector<Oversize> Oversized(const Counts& counts) {
  // A manifest of exactly the limit still passes. Only the JSON manifest is weighed, so the list
  // holds one item at most.
  if (counts.ManifestBytes <= kReadBackLimit) return {};
  return {{std::string(kManifestName), counts.ManifestBytes}};
}

Planned PlanOf(const std::vector<std::string>& layers, const catalog::Catalog& catalog) {
  Planned out;
  const mutators::Coverage coverage(catalog);
  for (const std::string& layer : layers) {
    LayerPlan plan;
    plan.Layer = layer;
    plan.Ordered = static_cast<std::int64_t>(catalog.InLayer(layer).size());
    // Worked out by subtraction: a layer of 5 entries with 2 unimplemented gives 3. A layer named
    // twice in the list is counted twice in the totals.
    plan.Implemented = plan.Ordered - coverage.Unimplemented(layer);
    out.Ordered += plan.Ordered;
    out.Implemented += plan.Implemented;
    out.ByLayer.push_back(std::move(plan));
  }
  return out;
}

Landing LandingOf(const recipe::Policy& policy, const catalog::Catalog& catalog, const capability::Set& can,
                  const recipe::SchemaView& view) {
  const capability::Set offered = can.With(mutators::Brings());
  // Built once, as the columns do not depend on the kind being tested. With no tables none_of
  // below is true for every kind, so nothing lands and a layer with implemented kinds ends in
  // Unsuited.
  std::vector<rvane::damage::Columns> tables;
  for (const std::string& entity : view.EntityNames()) tables.emplace_back(view, entity);
  Landing out;
  out.Asked = policy.Layers;
  for (const std::string& layer : policy.Layers) {
    bool implemented = false, lands = false;
    for (const catalog::Entry& entry : catalog.InLayer(layer)) {
      // Counted before any test. A layer of three kinds, one without a mutator, one whose needs
      // are not met and one that fits a column, adds 3 to Kinds and 1 to Lands, and goes to
      // Applies.
      ++out.Kinds;
      if (mutators::Lookup(entry.ID) == nullptr) continue;
      // Set before the capability and column tests, so that a layer failing only those is reported
      // as Unsuited and not as Unimplemented.
      implemented = true;
      if (!offered.Missing(entry.Requires).empty()) continue;
      if (std::none_of(tables.begin(), tables.end(), [&](const rvane::damage::Columns& table) {
            return rvane::damage::LandsIn(entry, table, policy.ExcludeFields);
          }))
        continue;
      lands = true;
      ++out.Lands;
    }
    (lands ? out.Applies : implemented ? out.Unsuited : out.Unimplemented).push_back(layer);
  }
  return out;
}

std::string Stamp(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  // A tm counts years from 1900 and months from 0, so 126 and 11 come out as 2026 and 12. The
  // padding keeps the width of each field fixed.
  return toolkit::Padded(utc.tm_year + 1900, 4) + "-" + toolkit::Padded(utc.tm_mon + 1, 2) + "-" +
         toolkit::Padded(utc.tm_mday, 2) + "T" + toolkit::Padded(utc.tm_hour, 2) + ":" + toolkit::Padded(utc.tm_min, 2) +
         ":" + toolkit::Padded(utc.tm_sec, 2) + "Z";
}

namespace {

// A value before or after damage of a typical length, and what the envelope takes beside the
// entries: its members, and for each table its name and an account of each column.
constexpr std::size_t kValueBytes = 24;
// Why an implemented kind was not applied (the column's type, scheme or value did not suit), at
// a typical length of those reasons.
constexpr std::size_t kReasonBytes = 160;
constexpr std::int64_t kEnvelopeBytes = 4096;
// Added once for each table and once for each column, on top of the length of the name. A table
// "users" with columns "id" and "email" takes 261 + 258 + 261 = 780 bytes.
constexpr std::int64_t kColumnBytes = 256;

// One entry of the kind in the manifest of the table, as the engine makes it.
manifest::Defect entryOf(const catalog::Entry& entry, const dataset::Table& table, std::string_view field,
                         bool applied, std::size_t valueBytes = kValueBytes) {
  // The last row has the most digits, so no row of the table gives a longer number. An empty table
  // is sized as if it had one row.
  const std::int64_t row = std::max<std::int64_t>(table.Rows, 1);
  manifest::Defect d;
  d.ID = table.Entity + "-" + shared::Decimal(row) + "-" + entry.ID;
  d.Location = {.Entity = table.Entity, .Row = row, .Field = std::string(field)};
  // Where a layer reaches across rows, the entry names a second row. The same row stands in for it
  // here, since only the length counts.
  if (catalog::ReachOf(entry.Layer) == catalog::Reach::kRows) d.Location.Related = {{.Entity = table.Entity, .Row = row}};
  d.Mutator = entry.ID;
  d.Layer = entry.Layer;
  d.Expectation = entry.Expectation;
  d.Confidence = entry.Confidence;
  d.Rationale = entry.Summary;
  if (applied) {
    d.Applied = true;
    // Only the length of the filler matters. A plain letter needs no escape in JSON, so each one
    // takes one byte in the output. A kind that is not reversible gets no value before, and so is
    // sized with one value instead of two.
    d.ValueAfter.assign(valueBytes, 'x');
    d.HasValueAfter = true;
    if (entry.Reversible) {
      d.ValueBefore.assign(valueBytes, 'y');
      d.HasValueBefore = true;
    }
  } else if (mutators::Lookup(entry.ID) == nullptr) {
    // The length of this entry does not depend on valueBytes, as it quotes no value.
    d.FailureReason = "this build carries no implementation of this damage, only its description";
    d.FailureKind = manifest::FailureKind::kUnimplemented;
  } else {
    d.FailureReason.assign(kReasonBytes, 'r');
    d.FailureKind = manifest::FailureKind::kDeclinedByMutator;
  }
  return d;
}

// The bytes of a manifest of the entries, as the writer writes it; an entry it would refuse (one
// on a table of no column) is left out, as a run would stop at it.
std::int64_t writtenBytes(const std::vector<manifest::Defect>& entries, const std::string& entity) {
  json::StringSink sink;
  manifestjson::Writer writer = manifestjson::New(sink, kSpecVersion);
  std::int64_t added = 0;
  for (const manifest::Defect& d : entries) {
    // The checks run in this order, so an entry with problems never reaches the writer. Skipped
    // entries are left out of the totals given to Finish.
    if (!d.Problems().empty() || !writer.Add(d).ok()) continue;
    ++added;
  }
  manifest::Run run;
  run.Entities = {{entity, 1}};
  // Zero stands for a manifest that could not be finished; WeightOf keeps the difference it takes
  // from going below zero.
  if (!writer.Finish(run, added, added).ok()) return 0;
  return static_cast<std::int64_t>(sink.Text().size());
}

// An implemented kind is sized as the larger of its entry applied, with values of that length, and
// refused, which of the two it comes to depending on values no plan knows.
bool applies(const catalog::Entry& entry, std::size_t valueBytes) {
  if (mutators::Lookup(entry.ID) == nullptr) return false;
  // Both sizes use the same short names and row, so the comparison turns on what differs: the
  // values against the reason. At 2000 bytes a value, a reversible kind has 4000 bytes of filler
  // against 160, and the applied form is taken. A tie also goes to the applied form.
  const dataset::Table probe{.Entity = "t", .Columns = {"c"}, .Rows = 1};
  return writtenBytes({entryOf(entry, probe, "c", true, valueBytes)}, "t") >=
         writtenBytes({entryOf(entry, probe, "c", false)}, "t");
}

}  // namespace

namespace {

// The digits of all the numbers 1..n written out.
std::int64_t digitsUpTo(std::int64_t n) {
  // Goes through the numbers by width. For 12, the numbers 1 to 9 give 9 digits and 10 to 12 give
  // 6, so 15 in all. Zero or a negative n gives 0.
  std::int64_t digits = 0;
  std::int64_t from = 1;
  for (std::int64_t width = 1; from <= n; ++width) {
    // Once from * 10 would overflow, the range runs straight to n. The break below then leaves the
    // loop before from is multiplied again.
    const std::int64_t to = from > INT64_MAX / 10 ? n : std::min(n, from * 10 - 1);
    digits += (to - from + 1) * width;
    if (to == n) break;
    from *= 10;
  }
  return digits;
}

// The smallest record that answers every row of the tables.
std::int64_t recordBytes(const std::vector<dataset::Table>& tables) {
  constexpr std::string_view kOpen = R"({"spec_version":"0.2","rows":[)";
  constexpr std::string_view kClose = "]}";
  constexpr std::string_view kRow = R"({"row":,"verdict":"accepted"},)";
  constexpr std::string_view kEntity = R"("entity":"",)";
  // One table of 12 rows comes to 32 bytes for the frame, 12 times 30 for the rows and 15 for
  // their digits: 407.
  std::int64_t bytes = static_cast<std::int64_t>(kOpen.size() + kClose.size());
  for (const dataset::Table& table : tables) {
    // A negative row count would otherwise take bytes off the total.
    if (table.Rows <= 0) continue;
    std::int64_t row = static_cast<std::int64_t>(kRow.size());
    // The test is on the number of tables given, so an empty second table still makes the rows of
    // the first name their entity.
    if (tables.size() > 1) row += static_cast<std::int64_t>(kEntity.size() + table.Entity.size());
    bytes += table.Rows * row + digitsUpTo(table.Rows);
  }
  return bytes;
}

std::string mib(std::int64_t bytes) {
  constexpr std::int64_t kMib = 1024 * 1024;
  // Rounds up, while the sentences round their limits down, so a size over its limit is never
  // printed as equal to it: 1048577 bytes reads as 2 MiB.
  return shared::Decimal((bytes + kMib - 1) / kMib) + " MiB";
}

}  // namespace

fault::Result<Weight> WeightOf(const recipe::Policy& policy, const catalog::Catalog& catalog, const std::string& seed,
                               const std::vector<dataset::Table>& tables,
                               const std::vector<std::vector<std::int64_t>>& valueBytes) {
  Weight out;
  std::int64_t bytes = kEnvelopeBytes;
  const std::vector<const catalog::Entry*> walk = rvane::damage::Walk(policy.Layers, catalog);
  const seed::Draws draws(seed);
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const dataset::Table& table = tables[t];
    bytes += static_cast<std::int64_t>(table.Entity.size()) + kColumnBytes;
    // Stays empty for a table without columns. Its entries are then left out by writtenBytes, and
    // add no bytes.
    std::string_view longest;
    for (const std::string& column : table.Columns) {
      bytes += static_cast<std::int64_t>(column.size()) + kColumnBytes;
      if (column.size() > longest.size()) longest = column;
    }
    // With no kinds to walk, the table still counts for its name and columns. The skip also keeps
    // the division by the number of kinds below from meeting zero.
    if (walk.empty()) continue;
    fault::Result<rvane::damage::Expected> expected = rvane::damage::Expect(policy, catalog, draws, table.Entity,
                                                                            table.Rows);
    if (!expected.ok()) return std::move(expected).error();
    if (expected->Defects == 0) continue;
    // The values an entry quotes: of a typical length, or of the average over the columns the
    // survey saw, no shorter than typical.
    std::size_t quoted = kValueBytes;
    // The survey may cover fewer tables than the run, or give an empty list; such tables keep the
    // typical length, and the division below has a divisor above zero.
    if (t < valueBytes.size() && !valueBytes[t].empty()) {
      std::int64_t sum = 0;
      for (std::size_t c = 0; c < valueBytes[t].size(); ++c) {
        const std::int64_t each = valueBytes[t][c];
        // Each column is raised to the typical length before averaging: averages of 10 and 2000
        // count as 24 and 2000, which gives 1012.
        sum += std::max<std::int64_t>(each, static_cast<std::int64_t>(kValueBytes));
        // The longest column is kept across all the tables, and the first one wins a tie. The
        // index check covers a survey list longer than the table's columns.
        if (each >= kLongValueBytes && each > out.LongBytes && c < table.Columns.size()) {
          out.LongField = table.Columns[c];
          out.LongBytes = each;
        }
      }
      quoted = static_cast<std::size_t>(sum / static_cast<std::int64_t>(valueBytes[t].size()));
    }
    // The walk hands its kinds out in turn, so each takes an equal part of the defects.
    std::vector<manifest::Defect> entries;
    for (const catalog::Entry* entry : walk)
      entries.push_back(entryOf(*entry, table, longest, applies(*entry, quoted), quoted));
    // Taking off an empty manifest of the same table leaves the bytes of the entries alone, as the
    // envelope is already in the total.
    const std::int64_t walked = std::max<std::int64_t>(
        writtenBytes(entries, table.Entity) - writtenBytes({}, table.Entity), 0);
    const auto kinds = static_cast<std::int64_t>(walk.size());
    // Whole rounds of the walk take the full size, and the rest take the average. With 3 kinds
    // weighing 900 bytes together, 10 defects give 3 * 900 + 1 * 300 = 3000.
    bytes += expected->Defects / kinds * walked + expected->Defects % kinds * (walked / kinds);
    out.Defects += expected->Defects;
  }
  out.Bytes = bytes;
  // The average spreads the envelope and the column allowances over the defects too, so it is more
  // than the bare entry when there are few of them.
  if (out.Defects > 0) out.EntryBytes = bytes / out.Defects;
  out.RecordBytes = recordBytes(tables);
  return out;
}

std::vector<std::string> OverweightSentences(const Weight& weight) {
  constexpr std::int64_t kMib = 1024 * 1024;
  std::vector<std::string> out;
  // Both tests are strict, as in Weight::Over, so a document exactly at its limit gives no
  // sentence. They are independent, and the manifest comes first when both are over.
  if (weight.Bytes > kReadBackLimit) {
    out.push_back(
        "the manifest would come to about " + mib(weight.Bytes) + ", and verify reads a manifest of at most " +
        shared::Decimal(kReadBackLimit / kMib) + " MiB: about " + shared::Decimal(weight.Defects) +
        " defects would be ordered, at about " + shared::Decimal(weight.EntryBytes) +
        " bytes each, beside a response record of at least " + mib(weight.RecordBytes) + " that answers every row. " +
        (weight.LongField.empty()
             ? std::string(manifest::kSizeCause) + ". To stay within it, " + std::string(manifest::kSizeAdvice)
             : "An entry quotes the value it damaged whole, before and after, and the values of " + weight.LongField +
                   " are about " + shared::Decimal(weight.LongBytes) +
                   " bytes long, so the values make up most of it. To stay within it, exclude " + weight.LongField +
                   " from the damage, or damage fewer rows"));
  }
  if (weight.RecordBytes > kRecordLimit) {
    out.push_back("the response record that answers every row would come to at least " + mib(weight.RecordBytes) +
                  ", and verify reads a record of at most " + shared::Decimal(kRecordLimit / kMib) +
                  " MiB, beside a manifest of about " + mib(weight.Bytes) +
                  ". A record answers every row of the dataset, so its size follows the rows. To stay within it, "
                  "write fewer rows, or split the dataset into runs of their own");
  }
  return out;
}

std::string OversizeSentence(const Oversize& oversize) {
  constexpr std::int64_t kMib = 1024 * 1024;
  // Gives the exact byte counts beside the rounded limit, because the file has been written and
  // counted by then, where OverweightSentences has only an estimate.
  return oversize.Name + " is " + shared::Decimal(oversize.Bytes) + " bytes, and this build reads a manifest of at most " +
         shared::Decimal(kReadBackLimit) + " (" + shared::Decimal(kReadBackLimit / kMib) + " MiB), so verify will refuse it. " +
         std::string(manifest::kSizeCause) + ". To stay within it, " + std::string(manifest::kSizeAdvice);
}

}  // namespace rvane::command::damage
