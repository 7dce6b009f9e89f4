// The coverage-guided fuzz target of the manifest reader: any bytes as the manifest verify is
// given, read past the JSON layer through the manifest's own checks, then used as verify uses
// it. Beyond not crashing, every input must hold to what the reader promises:
//   - a refused manifest is refused as CONFIG (its content) or DATA (its size), with a reason;
//   - the streamed reading verify makes and the whole reading agree;
//   - a manifest read is one the writer writes again, and that writing reads back the same;
//   - an answer on every row its applied entries name places on its dataset, unless, by a model
//     of the dataset the envelope describes, one of those rows is not on it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>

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

// Whether some applied entry names a row that is not on the dataset the envelope describes: past
// the rows of its table (of the whole dataset when there is one table, or when the envelope does
// not count each), or without an entity where there are several tables to choose from.
bool offTheDataset(const manifest::Manifest& read) {
  const manifest::Run& run = read.Run();
  std::set<std::string_view> named;
  for (const manifest::Defect& d : read.Defects())
    if (!d.Location.Entity.empty()) named.insert(d.Location.Entity);
  const bool counted = !run.Entities.empty();
  const bool several = counted ? run.Entities.size() > 1 : named.size() > 1;
  for (const manifest::Defect& d : read.Defects()) {
    if (!d.Applied || d.Location.Row <= 0) continue;
    if (several && d.Location.Entity.empty()) return true;
    std::int64_t rows = run.RowsTotal;
    if (several && counted) {
      const auto table = std::find_if(run.Entities.begin(), run.Entities.end(),
                                      [&d](const manifest::Entity& e) { return e.Name == d.Location.Entity; });
      if (table == run.Entities.end()) return true;
      rows = table->Rows;
    }
    if (d.Location.Row > rows) return true;
  }
  return false;
}

// A record answering every row an applied entry names, once each, with rejection.
response::Record answering(const manifest::Manifest& read) {
  response::Record record;
  record.SpecVersion = std::string(response::FormatVersion);
  record.HasRows = true;
  std::set<std::pair<std::string_view, std::int64_t>> answered;
  for (const manifest::Defect& d : read.Defects()) {
    if (!d.Applied || d.Location.Row <= 0) continue;
    if (!answered.emplace(d.Location.Entity, d.Location.Row).second) continue;
    response::Row row;
    row.Entity = d.Location.Entity;
    row.Number = d.Location.Row;
    row.Verdict = response::Rejected;
    record.Rows.push_back(row);
  }
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const testkit::FuzzDir scratch("manifest_fuzz");
  static const std::string file = scratch.Path("expectation-manifest.json");
  put(file, std::string_view(reinterpret_cast<const char*>(data), size));

  static const catalog::Catalog described = catalogyaml::Load().value();
  verify::Promised promised;
  fault::Result<manifestjson::Envelope> streamed =
      manifestjson::Read(file, described, [&promised](const manifest::Defect& entry) { promised.Add(entry); });
  fault::Result<manifest::Manifest> whole = manifestjson::Load(file, described);
  if (streamed.ok() != whole.ok()) broken("the streamed and the whole reading disagree");
  if (!whole.ok()) {
    const fault::Kind kind = fault::KindOf(whole.error());
    if (kind != fault::Kind::Config && kind != fault::Kind::Data) broken("a refusal of another kind: " + whole.error().Text());
    if (whole.error().Text() != streamed.error().Text()) broken("the two readings refuse for different reasons");
    return 0;
  }
  const manifest::Manifest& read = whole.value();
  if (streamed.value().SpecVersion != read.SpecVersion() || !(streamed.value().Run == read.Run()))
    broken("the two readings give different envelopes");

  const std::string again = writtenAgain(read);
  if (!again.empty()) {
    put(file, again);
    fault::Result<manifest::Manifest> reread = manifestjson::Load(file, described);
    if (!reread.ok()) broken("a manifest written again is refused: " + reread.error().Text());
    if (reread.value().SpecVersion() != read.SpecVersion() || !(reread.value().Run() == read.Run()) ||
        reread.value().Defects() != read.Defects()) {
      broken("a manifest written again reads back otherwise");
    }
  }

  promised.Close(streamed.value().SpecVersion, streamed.value().Run);
  const response::Record record = answering(read);
  if (record.Problems().empty()) {
    fault::Result<verify::Report> report = verify::Compare(promised, record);
    const bool off = offTheDataset(read);
    if (report.ok() && off) broken("an answer on a row off the dataset places");
    if (!report.ok() && !off) broken("an answer on every damaged row does not place: " + report.error().Text());
    if (!report.ok() && fault::KindOf(report.error()) != fault::Kind::Config)
      broken("placing fails otherwise: " + report.error().Text());
  }
  return 0;
}
