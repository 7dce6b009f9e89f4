#include "command/corrupt/corrupt.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "adapter/boundedfile/boundedfile.h"
#include "adapter/format/choose.h"
#include "adapter/format/csv.h"
#include "adapter/format/files.h"
#include "adapter/mutators/registry.h"
#include "adapter/recipeyaml/decode.h"
#include "adapter/store/names.h"
#include "adapter/store/paths.h"
#include "adapter/store/set.h"
#include "adapter/values/schema.h"
#include "domain/dataset/vocabulary.h"
#include "domain/document/kind.h"
#include "domain/manifest/run.h"
#include "domain/provider/show.h"
#include "domain/recipe/capabilities.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "version/version.h"

namespace rvane::command::corrupt {

namespace {

bool among(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A name the build does not know, with the list it knows as what is allowed and, for a name
// that looks misspelt, the one it most likely meant as what to try.
fault::Error unknown(std::string what, std::string_view why, const std::string& name,
                     const std::vector<std::string>& known, std::string_view example) {
  return fault::Error::Refusal(fault::Kind::kUsage, std::move(what) + name, std::string(why), shared::Joined(known),
                               shared::MeantOr(name, known, example));
}

// The path made absolute against the working directory and cleaned; empty when the working
// directory cannot be read.
std::string absolute(std::string_view path, store::Disk& disk) {
  if (!path.empty() && path.front() == '/') return store::paths::Clean(path);
  const std::string here = disk.WorkingDir();
  if (here.empty()) return {};
  return store::paths::Join(here, path);
}

// Whether writing to written would write over source: the same path after cleaning, or, both
// being there, the same file on disk (a link, a hard link, another spelling of one path).
bool sameFile(const std::string& written, std::string_view source, store::Disk& disk) {
  const std::string a = absolute(written, disk), b = absolute(source, disk);
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  const std::optional<struct stat> x = store::StatusOf(disk, a), y = store::StatusOf(disk, b);
  if (!x || !y) return false;
  return x->st_dev == y->st_dev && x->st_ino == y->st_ino;
}

// A policy problem in the words of the command line: its key path, where the words begin with
// it, becomes the flag that set it, and the refusal has the status of that flag's: a value
// outside the set the flag takes is one of how the tool was called, while a column the file
// does not have is one of the document.
fault::Error refusalOf(recipe::Problem problem) {
  struct flagOf {
    std::string_view key, flag;
    fault::Kind kind;
  };
  static constexpr flagOf kFlags[] = {
      {"policy.layers", "--layers", fault::Kind::kUsage},
      {"policy.rows", "--rows", fault::Kind::kUsage},
      {"policy.per_row", "--per-row", fault::Kind::kUsage},
      {"policy.exclude_fields", "--exclude-fields", fault::Kind::kConfig},
  };
  fault::Kind kind = fault::Kind::kConfig;
  for (const flagOf& f : kFlags) {
    if (problem.Where != f.key) continue;
    kind = f.kind;
    if (problem.What.starts_with(f.key)) problem.What = std::string(f.flag) + problem.What.substr(f.key.size());
    break;
  }
  // A run over a file has no policy to drop.
  if (problem.Hint == rvane::damage::kEmptiedTableHint) problem.Hint = "remove a name from the list, or name fewer columns";
  return rvane::damage::Refusal(problem, kind);
}

// The refusal the staged set would give one of the run's names, told the way a run over a file
// can mend it: the damaged copy is named after the source.
fault::Status usableNames(const std::vector<std::string>& names) {
  fault::Status usable = store::CheckNames(names);
  if (usable.ok()) return usable;
  return std::move(usable).error().DoInstead(
      "copy the file under another name and damage the copy, since the damaged copy is named after its source");
}

// What the run records of the inference: every relation, and the first kColumnsDescribed
// columns worked out, with the count of all of them.
manifest::Inference inferenceOf(const infer::Schema& shape, std::int64_t emptyLines) {
  manifest::Inference told;
  told.Method = "values-validated";
  const std::vector<infer::Classification>& columns = shape.Classifications();
  const std::size_t described = std::min(columns.size(), static_cast<std::size_t>(manifest::kColumnsDescribed));
  told.Columns.reserve(described);
  for (std::size_t i = 0; i < described; ++i) {
    const infer::Classification& f = columns[i];
    told.Columns.push_back({f.Field, std::string(recipe::Text(f.Type)), f.Scheme, f.Basis});
  }
  for (const infer::Relation& r : shape.Relations())
    told.Relations.push_back({r.Field, r.With, std::string(infer::String(r.Kind)), r.Basis});
  told.NotInferred = infer::NotInferred();
  told.ColumnsTotal = static_cast<std::int64_t>(columns.size());
  told.EmptyLinesLeftOut = emptyLines;
  return told;
}

}  // namespace

recipe::Policy Settings::Policy() const {
  recipe::Policy policy;
  policy.Layers = Layers;
  policy.Rows = Rows;
  policy.PerRow = PerRow;
  policy.ExcludeFields = ExcludeFields;
  return policy;
}

Settings Defaults() {
  Settings s;
  s.Out = ".";
  s.Seed = "0";
  s.Rows = rvane::damage::DefaultShare();
  s.Delimiter = ",";
  s.Locale = std::string(recipe::kDefaultLocale);
  return s;
}

std::vector<std::string> NamesIn(std::string_view written) {
  std::vector<std::string> names;
  while (true) {
    const std::size_t comma = written.find(',');
    const std::string_view piece = shared::Trimmed(written.substr(0, comma));
    if (!piece.empty()) names.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    written.remove_prefix(comma + 1);
  }
  return names;
}

std::string DelimiterIn(std::string_view typed) {
  if (typed == "\\t" || typed == "tab") return "\t";
  return std::string(typed);
}

fault::Status Check(const Settings& settings, const catalog::Catalog& catalog) {
  const std::vector<std::string> layers = mutators::Coverage(catalog).Layers();
  constexpr std::string_view kLayersWhy =
      "a layer with nothing described in it would order a run that produced nothing while looking as though it had";
  if (settings.Layers.empty()) {
    return unknown("corrupt was not told which layers to damage",
                   "the layers decide what kind of damage this does, and there is no default because damaging the "
                   "bytes of a file and damaging a value in it are different requests",
                   "", layers, kLayersExample);
  }
  for (const std::string& layer : settings.Layers) {
    if (!among(layers, layer))
      return unknown("this build describes no damage in the layer ", kLayersWhy, layer, layers, kLayersExample);
  }
  if (!dataset::UsableSeparator(settings.Delimiter)) {
    return fault::Error::Refusal(
        fault::Kind::kUsage,
        "the delimiter has to be one character other than a quote or a line end, and this run was given " +
            provider::Quote(settings.Delimiter),
        "it is the character that separates the fields of one line, both when this reads the file and when it "
        "writes it back, and a quote or a line end already means something there",
        "one character other than a quote or a line end, such as a comma, a semicolon or a tab",
        // Quoted: pasted into a shell, a bare semicolon would end the command there.
        "rvane corrupt --delimiter ';' --layers L2,L3 records.csv");
  }
  if (!settings.ManifestUnread.empty()) {
    return command::damage::UnknownExport(settings.ManifestUnread,
                                          "rvane corrupt --manifest gherkin --layers L2,L3 records.csv");
  }
  if (const std::optional<recipe::Problem> share = rvane::damage::ShareProblem(settings.Rows, "--rows")) {
    return fault::Error::Refusal(fault::Kind::kUsage, share->What, "", share->Allowed, share->Hint);
  }
  if (!settings.PerRowUnread.empty()) {
    const std::span<const std::string_view> choices = recipe::PerRowChoices();
    return unknown("no such setting for how many defects one row carries, ",
                   "anything else would be read as one defect per row, so a misspelling would quietly reduce the "
                   "damage and the run would still succeed",
                   settings.PerRowUnread, {choices.begin(), choices.end()},
                   "rvane corrupt --per-row any --layers L2,L3 records.csv");
  }
  const std::vector<std::string> locales = values::Locales();
  if (!among(locales, settings.Locale)) {
    return unknown("this build has no data for the locale ",
                   "the locale is written into the manifest as the locale of the data, and a locale this build "
                   "knows nothing about would be recorded as though it did",
                   settings.Locale, locales, "rvane corrupt --locale pl-PL --layers L2,L3 records.csv");
  }
  return fault::Ok();
}

fault::Status CheckSource(std::string_view source) {
  const std::string entity = sourcecsv::EntityOf(source);
  if (!shared::Blank(entity)) return fault::Ok();
  return fault::Error::Refusal(
      fault::Kind::kUsage,
      "the source " + provider::Quote(source) + " gives the table name " + provider::Quote(entity) +
          ", which is blank",
      "the file's name without its extension names the table in every defect of the manifest and names the "
      "damaged copy, " + provider::Quote(entity + ".corrupted.csv") + ", and a blank name names nothing",
      "a file name with a letter or a digit before its extension",
      "copy the file under a name such as records.csv and damage the copy");
}

fault::Status CheckOutput(std::string_view source, const Settings& settings, store::Disk& disk) {
  // A directory no run could make is told before the source is read.
  if (fault::Status usable = store::DirectoryUsable(settings.Out, disk); !usable.ok()) return usable;
  for (const std::string& name : Writes(source, settings)) {
    if (sameFile(store::paths::Join(settings.Out, name), source, disk)) {
      return fault::Error::Refusal(
          fault::Kind::kUsage, "this run would write over the file it is reading, " + std::string(source),
          "a file this run writes, the damaged records or the manifest, would replace the file they were made from, "
          "and nothing could bring it back",
          "an output directory that is not where the source file is",
          "rvane corrupt --out ./damaged --layers L2,L3 records.csv");
    }
  }
  return fault::Ok();
}

std::string OutputName(std::string_view path) { return sourcecsv::EntityOf(path) + ".corrupted.csv"; }

std::vector<std::string> Writes(std::string_view path, const Settings& settings) {
  std::vector<std::string> names{OutputName(path)};
  for (std::string& name : command::damage::Files(settings.Manifest)) names.push_back(std::move(name));
  return names;
}

namespace {

// A document of another kind this build reads (a recipe, a manifest, a response record) given
// where a file of records is wanted: told, once the file has been refused as one, by the
// top-level keys of its text read as YAML, which JSON is too, when it is no larger than a recipe
// may be. None for anything else.
std::optional<fault::Error> anotherDocument(const std::string& path, std::string_view separated, store::Reader& reader) {
  fault::Result<std::string> head = boundedfile::ReadHead(path, recipeyaml::kMaxSize + 1, reader);
  if (!head.ok() || head->size() > recipeyaml::kMaxSize) return std::nullopt;
  const recipeyaml::Decoding read = recipeyaml::Decode(*head);
  std::vector<std::string_view> names;
  for (const auto& [key, line] : read.Lines)
    if (key.find_first_of(".[") == std::string::npos) names.push_back(key);
  const std::optional<document::Kind> kind = document::KindOf(names);
  if (!kind) return std::nullopt;
  return fault::Error::New(fault::Kind::kConfig,
                           document::Misplaced(path, *kind, "a " + std::string(separated) + " file of records"))
      .DoInstead("give corrupt the file of records to damage");
}

}  // namespace

fault::Result<std::unique_ptr<Opened>> Opened::Open(const std::string& path, const Settings& settings,
                                                    const rvane::generate::Halt& stop, store::Reader& reader) {
  const std::optional<char32_t> separator = dataset::UsableSeparator(settings.Delimiter);
  if (!separator) {
    return fault::Error::New(fault::Kind::kConfig,
                             "the field separator has to be one character other than a quote or a line end, and "
                             "this run was given " +
                                 provider::Quote(settings.Delimiter));
  }
  auto file = sourcecsv::File::Open(path, *separator, stop, reader);
  if (!file.ok()) {
    // A file that cannot be read at all is refused as it is; one that reads and is no CSV may
    // be a document of another command.
    if (fault::KindOf(file.error()) == fault::Kind::kData || fault::KindOf(file.error()) == fault::Kind::kConfig) {
      if (std::optional<fault::Error> other = anotherDocument(path, sourcecsv::Separated(settings.Delimiter), reader))
        return *std::move(other);
    }
    return std::move(file).error();
  }
  values::Maker from = values::Maker::New(settings.Locale, settings.Seed);
  auto shape = infer::From(file.value()->Table(), file.value()->Samples(), from.Schemes(), stop);
  if (!shape.ok()) return std::move(shape).error();
  return std::unique_ptr<Opened>(
      new Opened(std::move(file).value(), std::move(shape).value(), std::move(from), path));
}

void Opened::Close() { (void)file_->Close(); }

std::vector<std::int64_t> Opened::ValueBytes() const {
  std::vector<std::int64_t> out;
  for (const dataset::Sample& sample : file_->Samples()) {
    std::int64_t sum = 0;
    for (const std::string& value : sample.Values) sum += static_cast<std::int64_t>(value.size());
    out.push_back(sample.Values.empty() ? 0 : sum / static_cast<std::int64_t>(sample.Values.size()));
  }
  return out;
}

fault::Status Opened::refusedBefore(const std::vector<std::string>& writes, const Settings& settings,
                                    const catalog::Catalog& catalog) const {
  if (fault::Status usable = usableNames(writes); !usable.ok()) return usable;
  const std::vector<recipe::Problem> problems = rvane::damage::PolicyProblems(settings.Policy(), catalog, shape_);
  if (!problems.empty()) return refusalOf(problems.front());
  return fault::Ok();
}

fault::Status Opened::Check(const Settings& settings, const catalog::Catalog& catalog) const {
  return refusedBefore(Writes(path_, settings), settings, catalog);
}

capability::Set Opened::offered() const {
  return capability::NewSet(format::CapabilitiesOf(dataset::Form::kCSV))
      .With(recipe::CapabilitiesOf(shape_))
      .With(values::CapabilitiesOfView(shape_, from_));
}

fault::Result<Plan> Opened::Plan(const Settings& settings, const catalog::Catalog& catalog, store::Disk& disk) const {
  command::corrupt::Plan plan;
  plan.Writes = Writes(path_, settings);
  // What the real run refuses before its first file, so the dry run does too.
  if (fault::Status usable = refusedBefore(plan.Writes, settings, catalog); !usable.ok()) return usable.error();
  const recipe::Policy policy = settings.Policy();
  auto expected = rvane::damage::Expect(policy, catalog, seed::Draws(settings.Seed), Table().Entity, Table().Rows);
  if (!expected.ok()) return std::move(expected).error();
  plan.Expected = expected.value();
  // A blank share is the default one, as the selector reads it.
  const std::string_view asked = shared::Trimmed(settings.Rows);
  plan.Share = asked.empty() ? rvane::damage::DefaultShare() : std::string(asked);
  plan.Planned = command::damage::PlanOf(settings.Layers, catalog);
  plan.Landing = command::damage::LandingOf(policy, catalog, offered(), shape_);
  plan.Out = settings.Out;
  fault::Result<std::vector<std::string>> there = store::FilesThere(plan.Out, plan.Writes, disk);
  if (!there.ok()) return std::move(there).error();
  plan.There = std::move(there).value();
  return plan;
}

fault::Result<Done> Opened::Corrupt(const Settings& settings, const catalog::Catalog& catalog, rvane::generate::Halt& stop,
                                      std::chrono::system_clock::time_point at, store::Disk& disk) {
  struct closing {
    Opened& opened;
    ~closing() { opened.Close(); }
  } closeAtTheEnd{*this};
  // Every way out before the commit discards the set: its temporary files and claims go.
  store::Set set = store::Set::New(settings.Out, settings.Overwrite, disk);
  set.Protect(path_);
  format::StagedFiles files(set);

  const std::vector<std::string> writes = Writes(path_, settings);
  if (fault::Status usable = refusedBefore(writes, settings, catalog); !usable.ok()) return usable.error();
  const recipe::Policy policy = settings.Policy();
  // A name already taken refuses the run now, not after the whole file was copied.
  if (fault::Status claimed = set.Claim(writes); !claimed.ok()) return std::move(claimed).error();

  auto copy = format::NewPlainCSV(files, OutputName(path_), settings.Delimiter);
  if (!copy.ok()) return std::move(copy).error();
  command::damage::Inputs inputs;
  inputs.Files = &files;
  inputs.Next = copy.value().get();
  inputs.Described = &catalog;
  inputs.Schema = &shape_;
  inputs.Policy = policy;
  inputs.Seed = settings.Seed;
  inputs.Can = offered();
  inputs.Schemes = &from_;
  inputs.Form = settings.Manifest;
  inputs.WidestRows = std::max<std::int64_t>(1, Table().Rows);
  auto writers = command::damage::Start(inputs);
  if (!writers.ok()) return std::move(writers).error();

  dataset::Counted counted = dataset::CountedBy(writers.value().Writer(), stop);
  if (fault::Status copied = rvane::damage::Run(*file_, counted, stop, &writers.value().Copying()); !copied.ok())
    return copied.error();

  manifest::Run envelope;
  envelope.GeneratedAt = command::damage::Stamp(at);
  envelope.Seed = settings.Seed;
  envelope.Locale = settings.Locale;
  envelope.CatalogVersion = std::string(version::Current().Catalog);
  envelope.Source = path_;
  envelope.Inference = inferenceOf(shape_, file_->EmptyLinesLeftOut());
  envelope.RowsTotal = Table().Rows;
  envelope.RowsMutated = writers.value().RowsMutated();
  envelope.Entities.push_back({Table().Entity, Table().Rows});
  if (fault::Status finished = writers.value().Finish(envelope); !finished.ok()) return finished.error();
  if (fault::Status committed = set.Commit(); !committed.ok()) return committed.error();

  command::corrupt::Done result;
  result.Written = writes;
  result.Out = settings.Out;
  result.Counts = writers.value().Counts();
  result.Oversized = command::damage::Oversized(result.Counts);
  result.Leftovers = set.Leftovers();
  return result;
}

}  // namespace rvane::command::corrupt
