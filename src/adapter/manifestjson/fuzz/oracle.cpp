#include "adapter/manifestjson/fuzz/oracle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "adapter/catalogyaml/load.h"
#include "adapter/json/write.h"
#include "adapter/manifestjson/load.h"
#include "adapter/manifestjson/writer.h"
#include "app/verify/compare.h"
#include "testkit/fake_reader.h"

namespace rvane::manifestjson::fuzz {

namespace {

using testkit::Fired;
using testkit::Verdict;

// The name the manifest is read under.
const std::string kPath = "expectation-manifest.json";

// The manifest written again by the writer a run uses into sink; nothing when the writer
// refuses the envelope of a manifest of an older version that lists no entity, which it may.
// A refusal of anything else fires.
std::optional<Verdict> writeAgain(const manifest::Manifest& read, json::StringSink& sink, bool& written) {
  manifestjson::Writer writer = manifestjson::New(sink, read.SpecVersion());
  std::int64_t applied = 0;
  for (const manifest::Defect& d : read.Defects()) {
    if (fault::Status added = writer.Add(d); !added.ok())
      return Fired(kWrittenAgain, "the writer refuses an entry read: " + added.error().Text());
    applied += d.Applied ? 1 : 0;
  }
  const std::int64_t requested = static_cast<std::int64_t>(read.Defects().size());
  if (fault::Status finished = writer.Finish(read.Run(), requested, applied); !finished.ok()) {
    if (!read.Run().Entities.empty())
      return Fired(kWrittenAgain, "the writer refuses an envelope read: " + finished.error().Text());
    return std::nullopt;
  }
  written = true;
  return std::nullopt;
}

// The most rows a record built here answers one by one; a dataset of more is answered on the
// rows its applied entries name.
constexpr std::int64_t kEveryRowUpTo = 1024;

// What an application that does as the manifest says answers for one row: refused when a hard
// expectation there is a rejection, taken when a hard one is to take it, otherwise as the soft
// ones lean (a rejection among them refuses). Taken rows are marked, as a warning asks.
response::Verdict verdictFor(const std::vector<const manifest::Defect*>& there) {
  bool hardRefuse = false, hardTake = false, softRefuse = false;
  for (const manifest::Defect* d : there) {
    const bool refuse = d->Expectation == catalog::Expectation::kRejection;
    if (d->Confidence == catalog::Confidence::kHard) {
      hardRefuse = hardRefuse || refuse;
      hardTake = hardTake || !refuse;
    } else {
      softRefuse = softRefuse || refuse;
    }
  }
  if (hardRefuse) return response::kRejected;
  if (hardTake) return response::kAccepted;
  return softRefuse ? response::kRejected : response::kAccepted;
}

// A record of that application: every row of the dataset the envelope describes when it has at
// most kEveryRowUpTo of them, else the rows the applied entries name; each answered once.
// Whether it answers every row is said in every. The record views names, which must outlive it.
response::Record answering(const manifest::Manifest& read, std::set<std::string>& names, bool& every) {
  static const std::string_view kMarked[] = {"marked"};
  const manifest::Run& run = read.Run();

  // The tables: those the envelope lists, or, for a manifest that lists none, the names its
  // entries stand in (one table of no name when they name none), each as long as the dataset.
  std::vector<std::pair<std::string_view, std::int64_t>> tables;
  for (const manifest::Entity& e : run.Entities) tables.emplace_back(e.Name, e.Rows);
  if (tables.empty()) {
    for (const manifest::Defect& d : read.Defects())
      for (std::string& name : d.NameEntities())
        if (!name.empty()) names.insert(std::move(name));
    for (const std::string& name : names) tables.emplace_back(name, run.RowsTotal);
    if (tables.empty()) tables.emplace_back(std::string_view(), run.RowsTotal);
  }
  const bool single = tables.size() == 1;

  // The applied entries by the place of their row; on a dataset of one table every entry is on
  // it, whatever entity it names.
  std::map<std::pair<std::string_view, std::int64_t>, std::vector<const manifest::Defect*>> owed;
  for (const manifest::Defect& d : read.Defects()) {
    if (!d.Applied || d.Location.Row <= 0) continue;
    const std::string_view entity = single ? tables.front().first : std::string_view(d.Location.Entity);
    owed[{entity, d.Location.Row}].push_back(&d);
  }

  std::int64_t rows = 0;
  for (const auto& [name, count] : tables) rows += std::min(count, kEveryRowUpTo + 1);
  every = rows <= kEveryRowUpTo;

  response::Record record;
  record.SpecVersion = std::string(response::kFormatVersion);
  record.HasRows = true;
  const auto answer = [&](std::string_view entity, std::int64_t number,
                          const std::vector<const manifest::Defect*>& there) {
    response::Row row;
    row.Entity = entity;
    row.Number = number;
    row.HasNumber = true;
    row.Verdict = verdictFor(there);
    row.HasWarnings = true;
    if (row.Verdict == response::kAccepted && !there.empty()) row.Warnings = kMarked;
    record.Rows.push_back(row);
  };
  if (!every) {
    for (const auto& [place, defects] : owed) answer(place.first, place.second, defects);
    return record;
  }
  static const std::vector<const manifest::Defect*> kNothing;
  for (const auto& [name, count] : tables) {
    for (std::int64_t n = 1; n <= count; ++n) {
      const auto at = owed.find({name, n});
      answer(name, n, at == owed.end() ? kNothing : at->second);
    }
  }
  return record;
}

}  // namespace

Comparison TheComparison() {
  return [](const verify::Promised& promised, const response::Record& record) {
    return verify::Compare(promised, record);
  };
}

Verdict Judge(std::string_view bytes, const Comparison& compare) {
  testkit::FakeReader reader;
  reader.Put(kPath, std::string(bytes));

  const fault::Result<catalog::Catalog>& loaded = catalogyaml::Load();
  if (!loaded.ok()) return Fired(testkit::kOwnMaking, "the built-in catalog does not load: " + loaded.error().Text());
  const catalog::Catalog& described = loaded.value();
  verify::Promised promised;
  fault::Result<manifestjson::Envelope> streamed =
      manifestjson::Read(kPath, reader, described, [&promised](const manifest::Defect& entry) { promised.Add(entry); });
  fault::Result<manifest::Manifest> whole = manifestjson::Load(kPath, reader, described);
  if (streamed.ok() != whole.ok()) return Fired(kReadingsAgree, "one reading refuses what the other takes");
  if (!whole.ok()) {
    const fault::Kind kind = fault::KindOf(whole.error());
    if (kind != fault::Kind::kConfig && kind != fault::Kind::kData)
      return Fired(kRefusal, "a refusal of another kind: " + whole.error().Text());
    if (whole.error().Text() != streamed.error().Text())
      return Fired(kRefusal, "the two readings refuse for different reasons");
    return testkit::Held();
  }
  const manifest::Manifest& read = whole.value();
  if (streamed.value().SpecVersion != read.SpecVersion() || !(streamed.value().Run == read.Run()))
    return Fired(kReadingsAgree, "the two readings give different envelopes");

  json::StringSink sink;
  bool written = false;
  if (std::optional<Verdict> refused = writeAgain(read, sink, written)) return *refused;
  if (written) {
    reader.Put(kPath, sink.Text());
    fault::Result<manifest::Manifest> reread = manifestjson::Load(kPath, reader, described);
    if (!reread.ok()) return Fired(kWrittenAgain, "a manifest written again is refused: " + reread.error().Text());
    if (reread.value().SpecVersion() != read.SpecVersion() || !(reread.value().Run() == read.Run()) ||
        reread.value().Defects() != read.Defects()) {
      return Fired(kWrittenAgain, "a manifest written again reads back otherwise");
    }
  }

  promised.Close(streamed.value().SpecVersion, streamed.value().Run);
  bool every = false;
  std::set<std::string> names;
  const response::Record record = answering(read, names, every);
  if (const std::vector<std::string> problems = record.Problems(); !problems.empty())
    return Fired(testkit::kOwnMaking, "the record built to answer the manifest is unusable: " + problems.front());
  fault::Result<verify::Report> report = compare(promised, record);
  if (!report.ok()) return Fired(kPlaces, "an answer on every row does not place: " + report.error().Text());
  // An application that answers every row as the manifest asks meets every hard expectation.
  if (every && (report->NeverReacted != 0 || report->Failed()))
    return Fired(kCorrectApplicationPasses, "an application doing as the manifest says fails it");
  return testkit::Held();
}

}  // namespace rvane::manifestjson::fuzz
