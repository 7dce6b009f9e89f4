#include "command/generate/generate.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "adapter/format/choose.h"
#include "adapter/format/files.h"
#include "adapter/format/json_writer.h"
#include "adapter/store/names.h"
#include "adapter/store/paths.h"
#include "adapter/store/set.h"
#include "app/generate/prepare.h"
#include "app/generate/rows.h"
#include "command/generate/damage.h"
#include "command/generate/held.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::command::generate {

namespace {

// The plan a trial draws: at most rows rows of every table, with the ownership of child rows
// cut to match; no implied rules. A child row is kept only with its parent row: the first
// rows of a child table may belong to a parent row past the cut, and a trial row without its
// parent would be refused by the nested document, which a real run of the whole plan is not.
rvane::generate::Plan cut(const rvane::generate::Plan& plan, std::int64_t rows) {
  rvane::generate::Plan small;
  small.Notes = plan.Notes;
  small.Seed = plan.Seed;
  small.Locale = plan.Locale;
  small.Tag = plan.Tag;
  small.Entities = plan.Entities;
  std::map<std::string, std::int64_t, std::less<>> kept;  // parents come before their children
  for (dataset::Table& t : small.Entities) {
    std::int64_t keep = std::min(t.Rows, rows);
    if (!t.Parent.empty()) {
      const auto parent = kept.find(t.Parent);
      const std::vector<std::int64_t>& ends = t.Ownership.Ends();
      const auto parents = static_cast<std::size_t>(parent == kept.end() ? 0 : parent->second);
      keep = std::min(keep, parents == 0 || ends.empty() ? 0 : ends[std::min(parents, ends.size()) - 1]);
    }
    if (keep < t.Rows) {
      t.Rows = keep;
      t.Ownership = t.Ownership.Cut(keep);
    }
    kept[t.Entity] = keep;
  }
  return small;
}

// The refusal a real run meets at the first of names whose final path in dir is one of the
// files the run reads; the same test the staged set makes (the final path looked at without
// following a link, a read file followed), so a dry run that passes is not refused for it later.
fault::Status overReads(const std::string& dir, const std::vector<std::string>& names,
                        const std::vector<std::string>& reads, store::Disk& disk) {
  for (const std::string& name : names) {
    const std::string final = store::paths::Join(dir, name);
    const store::Looked there = store::LookAt(disk, final);
    if (there.Failed != 0) return store::CannotLook(final, there.Failed);
    if (!there.Status) continue;
    for (const std::string& read : reads) {
      const std::optional<struct stat> kept = store::StatusOf(disk, read);
      if (!kept) continue;
      if (kept->st_dev == there.Status->st_dev && kept->st_ino == there.Status->st_ino) {
        return fault::Error::New(fault::Kind::kConfig,
                                 final + " is a file this run reads, and a run never writes over what it reads")
            .DoInstead("choose another directory to write to, or rename the entity");
      }
    }
  }
  return fault::Ok();
}

// The real writer fed a cut plan; the held files are left in files.
fault::Status tryOut(Held& files, const rvane::generate::Plan& plan, const recipe::Recipe& recipe,
                     const values::Maker& values) {
  auto writer = format::For(files, recipe, values, rvane::generate::NeverStops());
  if (!writer.ok()) return writer.error();
  return rvane::generate::Run(plan, recipe, values, *writer.value(), rvane::generate::NeverStops());
}

// What the names of a trial's files, with the files a run writes beside them, would refuse a
// run for, in the order a real run stages them, repeats kept: the held files fold a repeat into
// one, and the staged set refuses it.
fault::Status namesUsable(const Held& trial, bool damaged, std::optional<manifestexport::Form> manifest) {
  return store::CheckNames(Writes(trial.asked(), damaged, manifest));
}

std::int64_t bytesHeld(const Held& files) {
  std::int64_t bytes = 0;
  for (const File& f : files.files()) bytes += static_cast<std::int64_t>(f.Text.size());
  return bytes;
}

// The warning of a dataset past kLargeDataset, at the table with the most rows: its size as a
// trial of no rows and one of one row of each table through the real writers estimate it, and
// the rows that make it. Said before a row is drawn, in the shape of the manifest's size
// warning, since such a run takes long and a relation's range multiplies unseen. None when the
// trials fail: the run meets that failure itself.
std::optional<rvane::generate::Note> largeDataset(const rvane::generate::Plan& plan, const recipe::Recipe& recipe,
                                                  const values::Maker& values) {
  const std::int64_t rows = plan.TotalRows();
  const rvane::generate::Plan one = cut(plan, 1);
  const std::int64_t tried = one.TotalRows();
  if (tried == 0 || rows <= tried) return std::nullopt;
  Held none, some;
  if (!tryOut(none, cut(plan, 0), recipe, values).ok() || !tryOut(some, one, recipe, values).ok()) return std::nullopt;
  const std::int64_t base = bytesHeld(none);
  const std::int64_t perRow = std::max<std::int64_t>((bytesHeld(some) - base) / tried, 1);
  const std::int64_t bytes = rows > (rvane::generate::kMaxInt - base) / perRow ? rvane::generate::kMaxInt
                                                                               : base + rows * perRow;
  if (bytes <= kLargeDataset) return std::nullopt;
  const dataset::Table* largest = &plan.Entities.front();
  for (const dataset::Table& t : plan.Entities)
    if (t.Rows > largest->Rows) largest = &t;
  constexpr std::int64_t kGib = std::int64_t{1} << 30;
  return rvane::generate::Note{
      "entities." + largest->Entity,
      "the dataset would come to about " + shared::Decimal((bytes + kGib - 1) / kGib) + " GiB, more than the " +
          shared::Decimal(kLargeDataset / kGib) + " GiB past which this build warns: " + shared::Counted(rows, "row") +
          " in " + shared::Counted(static_cast<std::int64_t>(plan.Entities.size()), "table") +
          (plan.Entities.size() == 1 ? std::string()
                                     : ", " + shared::Counted(largest->Rows, "row") + " of them in " + largest->Entity) +
          ", at about " +
          shared::Counted(perRow, "byte") + " a row. A run writes every row before it ends, so it takes long and "
          "needs that room on the disk. To stay within it, lower count, or the ranges under belongs_to, which "
          "multiply down the relations"};
}

}  // namespace

values::Maker RecipeChecker() { return values::Maker::New(recipe::kDefaultLocale, ""); }

std::vector<std::string> Writes(std::vector<std::string> data, bool damaged, std::optional<manifestexport::Form> form) {
  if (damaged)
    for (std::string& name : command::damage::Files(form)) data.push_back(std::move(name));
  data.emplace_back(kRunNoteName);
  return data;
}

fault::Result<Prepared> Prepare(const recipe::Recipe& recipe, const values::Maker& values,
                                const catalog::Catalog& described, const rvane::generate::Halt& stop) {
  auto plan = rvane::generate::Prepare(recipe, values, stop);
  if (!plan.ok()) return plan.error();
  if (auto usable = PolicyUsable(recipe, values, described); !usable.ok()) return usable.error();
  rvane::generate::Plan planned = std::move(plan).value();
  // The nested JSON layout holds the whole dataset until the end: refused here, before a row is
  // drawn, when the plan already shows it would not fit.
  if (auto fits = format::NestedFits(recipe, planned.Entities); !fits.ok()) return fits.error();
  for (rvane::generate::Note& n : UnreadSettings(recipe)) planned.Notes.push_back(std::move(n));
  if (auto large = largeDataset(planned, recipe, values)) planned.Notes.push_back(std::move(*large));
  return Prepared(recipe, values, described, std::move(planned));
}

fault::Result<Outputs> Prepared::Files(const Settings& settings, store::Disk& disk) const {
  // The directory a real run could not make refuses the dry run too.
  if (fault::Status usable = store::DirectoryUsable(settings.Into, disk); !usable.ok()) return usable.error();
  Held files;
  if (auto ran = tryOut(files, cut(plan_, 1), recipe_, values_); !ran.ok()) return ran.error();
  const bool damaged = recipe_.Policy.Asks();
  if (auto usable = namesUsable(files, damaged, settings.Manifest); !usable.ok()) return usable.error();
  std::vector<std::string> names;
  for (const File& f : files.files()) names.push_back(f.Name);
  std::vector<std::string> listed = Writes(std::move(names), damaged, settings.Manifest);
  if (auto spared = overReads(settings.Into, listed, settings.Reads, disk); !spared.ok()) return spared.error();
  fault::Result<std::vector<std::string>> there = store::FilesThere(settings.Into, listed, disk);
  if (!there.ok()) return std::move(there).error();
  return Outputs{std::move(listed), std::move(there).value()};
}

fault::Status Prepared::NamesUsable(std::optional<manifestexport::Form> manifest) const {
  Held trial;
  if (auto ran = tryOut(trial, cut(plan_, 0), recipe_, values_); !ran.ok()) return ran.error();
  return namesUsable(trial, recipe_.Policy.Asks(), manifest);
}

fault::Result<std::vector<File>> Prepared::Trial() const {
  Held files;
  if (auto ran = tryOut(files, cut(plan_, 1), recipe_, values_); !ran.ok()) return ran.error();
  return files.files();
}

fault::Result<Written> Prepared::Write(const Settings& settings, rvane::generate::Halt& stop,
                                      std::chrono::system_clock::time_point start, store::Disk& disk) const {
  // The names the run writes, claimed before its first row: the data files as the writer
  // names them for a run of no rows, which draws nothing. Should that trial fail, the data
  // files are claimed as they come, and the run meets its own failures where it meets them.
  Held trial;
  std::vector<std::string> data;
  if (tryOut(trial, cut(plan_, 0), recipe_, values_).ok()) data = trial.asked();
  const std::vector<std::string> names = Writes(std::move(data), recipe_.Policy.Asks(), settings.Manifest);

  // Every way out before the commit discards the set with it: the temporary files and claims go.
  store::Set set = store::Set::New(settings.Into, settings.Replace, disk);
  for (const std::string& path : settings.Reads) set.Protect(path);
  if (auto claimed = set.Claim(names); !claimed.ok()) return claimed.error();
  // The manifest files have a maker of their own, so that they never count among the data files.
  format::StagedFiles files(set);
  format::StagedFiles manifests(set);
  auto writer = format::For(files, recipe_, values_, stop);
  if (!writer.ok()) return writer.error();
  auto damaging = WithDamage(recipe_, values_, *described_, *writer.value(), manifests, settings.Manifest);
  if (!damaging.ok()) return damaging.error();
  std::optional<Damaging>& damaged = damaging.value();
  dataset::Sink& through = damaged ? damaged->Writer() : *writer.value();
  dataset::Counted counted = dataset::CountedBy(through, stop);
  if (auto ran = rvane::generate::Run(plan_, recipe_, values_, counted, stop); !ran.ok()) return ran.error();

  Written written;
  written.Rows = plan_.TotalRows();
  written.Plan = plan_;
  written.Damaged = damaged.has_value();
  RunNote runNote = NoteOf(recipe_, plan_, settings.Overrides);
  if (damaged) {
    if (auto closed = damaged->Close(plan_, start); !closed.ok()) return closed.error();
    written.Counts = damaged->Counts();
    // The size is known from what was written, so the note can say so before the commit.
    written.Oversized = command::damage::Oversized(written.Counts);
    for (const command::damage::Oversize& big : written.Oversized) runNote.NotDone.push_back({big.Name, command::damage::OversizeSentence(big)});
  }

  auto note = Encode(runNote);
  if (!note.ok()) return note.error();
  auto file = set.Create(kRunNoteName);
  if (!file.ok()) return file.error();
  if (auto wrote = file.value()->Write(note.value()); !wrote.ok()) {
    return fault::Error::Wrap(fault::Kind::kIO, wrote.error(), "cannot write the run note");
  }
  if (auto committed = set.Commit(); !committed.ok()) return committed.error();
  written.Files = Writes(files.Created(), written.Damaged, settings.Manifest);
  written.Leftovers = set.Leftovers();
  return written;
}

}  // namespace rvane::command::generate
