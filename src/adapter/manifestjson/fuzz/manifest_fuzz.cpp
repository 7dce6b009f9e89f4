// The coverage-guided fuzz target of the manifest reader: any bytes as the manifest verify is
// given, read past the JSON layer through the manifest's own checks, then used as verify uses
// it. Beyond not crashing, every input must hold to what the reader promises:
//   - a refused manifest is refused as CONFIG (its content) or DATA (its size), with a reason;
//   - the streamed reading verify makes and the whole reading agree;
//   - a manifest read is one the writer writes again, and that writing reads back the same;
//   - a record answering every row of the dataset (or, of a large one, every row its applied
//     entries name) places on it, and when it answers every row as the manifest asks, verify
//     finds nothing hard: a manifest the reader takes cannot fail a correct application.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adapter/catalogyaml/load.h"
#include "adapter/json/write.h"
#include "adapter/manifestjson/load.h"
#include "adapter/manifestjson/writer.h"
#include "app/verify/compare.h"
#include "app/verify/promised.h"
#include "domain/response/record.h"
#include "testkit/fuzz.h"

namespace {

using namespace rvane;

[[noreturn]] void broken(const std::string& what) { testkit::Broken("manifest_fuzz", what); }

void put(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The manifest written again by the writer a run uses; empty when the writer refuses its
// envelope, which a manifest of an older version, listing no entity, may have.
std::string writtenAgain(const manifest::Manifest& read) {
  json::StringSink sink;
  manifestjson::Writer writer = manifestjson::New(sink, read.SpecVersion());
  std::int64_t applied = 0;
  for (const manifest::Defect& d : read.Defects()) {
    if (fault::Status added = writer.Add(d); !added.ok()) broken("the writer refuses an entry read: " + added.error().Text());
    applied += d.Applied ? 1 : 0;
  }
  const std::int64_t requested = static_cast<std::int64_t>(read.Defects().size());
  if (fault::Status finished = writer.Finish(read.Run(), requested, applied); !finished.ok()) {
    if (!read.Run().Entities.empty()) broken("the writer refuses an envelope read: " + finished.error().Text());
    return {};
  }
  return sink.Text();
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const testkit::FuzzDir kScratch("manifest_fuzz");
  static const std::string kFile = kScratch.Path("expectation-manifest.json");
  put(kFile, std::string_view(reinterpret_cast<const char*>(data), size));

  const catalog::Catalog& described = catalogyaml::Load().value();
  verify::Promised promised;
  fault::Result<manifestjson::Envelope> streamed =
      manifestjson::Read(kFile, described, [&promised](const manifest::Defect& entry) { promised.Add(entry); });
  fault::Result<manifest::Manifest> whole = manifestjson::Load(kFile, described);
  if (streamed.ok() != whole.ok()) broken("the streamed and the whole reading disagree");
  if (!whole.ok()) {
    const fault::Kind kind = fault::KindOf(whole.error());
    if (kind != fault::Kind::kConfig && kind != fault::Kind::kData) broken("a refusal of another kind: " + whole.error().Text());
    if (whole.error().Text() != streamed.error().Text()) broken("the two readings refuse for different reasons");
    return 0;
  }
  const manifest::Manifest& read = whole.value();
  if (streamed.value().SpecVersion != read.SpecVersion() || !(streamed.value().Run == read.Run()))
    broken("the two readings give different envelopes");

  const std::string again = writtenAgain(read);
  if (!again.empty()) {
    put(kFile, again);
    fault::Result<manifest::Manifest> reread = manifestjson::Load(kFile, described);
    if (!reread.ok()) broken("a manifest written again is refused: " + reread.error().Text());
    if (reread.value().SpecVersion() != read.SpecVersion() || !(reread.value().Run() == read.Run()) ||
        reread.value().Defects() != read.Defects()) {
      broken("a manifest written again reads back otherwise");
    }
  }

  promised.Close(streamed.value().SpecVersion, streamed.value().Run);
  bool every = false;
  std::set<std::string> names;
  const response::Record record = answering(read, names, every);
  if (!record.Problems().empty()) return 0;
  fault::Result<verify::Report> report = verify::Compare(promised, record);
  if (!report.ok()) broken("an answer on every row does not place: " + report.error().Text());
  // An application that answers every row as the manifest asks meets every hard expectation.
  if (every && (report->NeverReacted != 0 || report->Failed()))
    broken("an application doing as the manifest says fails it");
  return 0;
}
