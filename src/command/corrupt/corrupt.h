#pragma once
// One corrupt run over a CSV file the tool did not make: its settings and their defaults, the
// refusals of settings made before the source is opened, the opened source with the schema
// worked out from it, what a dry run reports, and the real run into a staged output set that
// holds the damaged copy and the expectation manifest, all committed together or not at all.
//
// An Opened owns the open source, its inferred schema and the run's value source, from Open to
// Close. Plan and Corrupt view the catalog they are given, which the caller loads and keeps.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/infer/schema.h"
#include "adapter/manifestexport/export.h"
#include "adapter/sourcecsv/file.h"
#include "adapter/store/disk.h"
#include "adapter/store/reader.h"
#include "adapter/values/maker.h"
#include "app/damage/run.h"
#include "app/damage/selector.h"
#include "app/generate/halt.h"
#include "command/damage/damage.h"
#include "domain/catalog/catalog.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::command::corrupt {

// The most columns, and separately relations, the command line names one by one.
inline constexpr std::int64_t kColumnsListed = 50;

// The command a refusal of the settings or of the arguments offers when nothing more particular
// fits.
inline constexpr std::string_view kLayersExample = "rvane corrupt --layers L2,L3 records.csv";

struct Settings {
  std::string Out{};
  std::string Seed{};
  std::vector<std::string> Layers{};
  std::string Rows{};    // the share of rows to damage as written; empty for the default
  recipe::PerRow PerRow = recipe::PerRow::kExactlyOne;
  // The word --per-row gave outside recipe::PerRowChoices(), kept as typed only so that Check
  // can refuse it in its turn; empty when the flag named a choice or was not given.
  std::string PerRowUnread{};
  std::vector<std::string> ExcludeFields{};
  std::string Delimiter{};  // of the source, and used again for the damaged copy
  std::string Locale{};     // the data's locale, recorded in the manifest
  bool Overwrite = false;
  std::optional<manifestexport::Form> Manifest{};  // the extra export form of the manifest, or none
  // The word --manifest gave outside manifestexport::Forms(), kept as typed only so that Check
  // can refuse it in its turn; empty when the flag named a form or was not given.
  std::string ManifestUnread{};

  // The damage policy of the run: the layers, rows share, per-row setting and exclusions.
  recipe::Policy Policy() const;
};

// Out ".", Seed "0", Rows "5%", Delimiter ",", Locale "en-US"; nothing else set.
Settings Defaults();

// A comma-separated list as names: each piece trimmed of white space, empty pieces dropped,
// the order kept.
std::vector<std::string> NamesIn(std::string_view written);

// The delimiter as a user types it: "\t" (a backslash and a t) and "tab" stand for a tab,
// which a shell makes awkward to type; anything else is taken as it is.
std::string DelimiterIn(std::string_view typed);

// The first refusal of the settings, a USAGE failure worded for the command line with its
// reason, what is allowed and a command to try: the layers first, then the delimiter, the
// export form, the rows share, the per-row setting and the locale. The rows share is refused
// as a recipe's is (damage::ShareProblem), under the name --rows.
fault::Status Check(const Settings& settings, const catalog::Catalog& catalog);

// The refusal of a source whose file name, without its extension, is blank (a space, a tab, a
// no-break space): that stem names the table in the manifest and the damaged copy, and a blank
// one names nothing. Asked before the file is opened; worded as Check's are.
fault::Status CheckSource(std::string_view source);

// The refusal of a run whose output directory could not be made (a file in the way, as the
// staged set words it), and of one whose written file would be the source itself, by its path
// or, through a link or another spelling, by the file it names; worded as Check's are. disk is
// asked what is there and where the working directory is.
fault::Status CheckOutput(std::string_view source, const Settings& settings, store::Disk& disk);

// The damaged copy's name: the entity of the path + ".corrupted.csv".
std::string OutputName(std::string_view path);

// The names a run over path writes, in order: the damaged copy, the manifest, its export.
std::vector<std::string> Writes(std::string_view path, const Settings& settings);

// What a dry run reports.
struct Plan {
  command::damage::Planned Planned{};
  rvane::damage::Expected Expected{};
  std::string Share{};  // the share of rows the run damages: the one asked, or the default
  command::damage::Landing Landing{};  // which of the asked layers can give damage in the file
  std::vector<std::string> Writes{};
  std::string Out{};
  // Those of Writes already in Out (store::FilesThere), which stop a real run unless it
  // overwrites them.
  std::vector<std::string> There{};
};

// What a real run reports.
struct Done {
  std::vector<std::string> Written{};
  std::string Out{};
  command::damage::Counts Counts{};
  std::vector<command::damage::Oversize> Oversized{};
  // What the commit could not tidy away, one sentence a file to delete by hand.
  std::vector<std::string> Leftovers{};
};

class Opened {
 public:
  // The separator checked (CONFIG), the survey of the source, then the schema inferred from it;
  // stop is polled by both. The reader's and inference's failures come back unchanged. The
  // source is read through reader, which outlives the Opened.
  static fault::Result<std::unique_ptr<Opened>> Open(const std::string& path, const Settings& settings,
                                                     const rvane::generate::Halt& stop,
                                                     store::Reader& reader);

  const dataset::Table& Table() const { return file_->Table(); }
  const infer::Schema& Shape() const { return shape_; }
  bool HadByteOrderMark() const { return file_->HadByteOrderMark(); }
  // The empty lines the survey left out of a file of several columns.
  std::int64_t EmptyLinesLeftOut() const { return file_->EmptyLinesLeftOut(); }
  // The separator a header read as one column looks written with; 0 for none.
  char LooksSeparatedBy() const { return file_->LooksSeparatedBy(); }
  // The average bytes of each column's values as the survey sampled them, in header order (0 for
  // a column of none): what each manifest entry landing there quotes.
  std::vector<std::int64_t> ValueBytes() const;
  // Closes the source; closing twice is harmless.
  void Close();

  // What both runs refuse before any file is made: the policy's problems against the inferred
  // columns (a field --exclude-fields names that the file lacks) and the names a run would
  // write. The command line asks it before it says what was worked out, so that a bad flag is
  // told first; Plan and Corrupt ask it again.
  fault::Status Check(const Settings& settings, const catalog::Catalog& catalog) const;
  // What a real run with these settings would order and write, refused for what the real run
  // would refuse before its first record: the policy's problems against the inferred columns
  // and the names it would write. Nothing is written and the source is not read again; disk is
  // asked which of the names are there.
  fault::Result<command::corrupt::Plan> Plan(const Settings& settings, const catalog::Catalog& catalog,
                                         store::Disk& disk) const;

  // The real run: the source read a second time through the damage run into the staged copy
  // and manifest, committed together. On a failure nothing of the run is left in Out. The
  // source is closed when it ends. at is when the run started, the manifest's time stamp; disk
  // is where the staged files are written.
  fault::Result<command::corrupt::Done> Corrupt(const Settings& settings, const catalog::Catalog& catalog,
                                      rvane::generate::Halt& stop, std::chrono::system_clock::time_point at,
                                      store::Disk& disk);

 private:
  // The names a run writes and the policy, in the command line's words, refused as both the
  // dry run and the real run refuse them before any file is made.
  fault::Status refusedBefore(const std::vector<std::string>& writes, const Settings& settings,
                              const catalog::Catalog& catalog) const;
  // What the run offers the catalog: what CSV offers, what the inferred schema tells and what
  // the schemes found in it bring.
  capability::Set offered() const;

  Opened(std::unique_ptr<sourcecsv::File> file, infer::Schema shape, values::Maker from, std::string path)
      : file_(std::move(file)), shape_(std::move(shape)), from_(std::move(from)), path_(std::move(path)) {}

  std::unique_ptr<sourcecsv::File> file_;
  infer::Schema shape_;
  values::Maker from_;
  std::string path_;
};

}  // namespace rvane::command::corrupt
