// The coverage-guided fuzz target of the response-record reader: any bytes as the record verify
// is given, read past the JSON layer through the record's rules and the lenient retry, then
// placed on the dataset of a manifest of two tables and compared with it. Beyond not crashing,
// every input must hold to what the reader and the comparison promise:
//   - a refused record is refused as CONFIG (its content) or DATA (its size), with a reason;
//   - a record read has no problems;
//   - placing refuses it as CONFIG or gives a report in its stated order: findings by table and
//     row, the unanswered rows in ascending runs within their table, as many as never reacted.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "adapter/manifestjson/fixture.h"
#include "adapter/responsejson/load.h"
#include "app/verify/compare.h"
#include "app/verify/promised.h"
#include "domain/manifest/manifest.h"
#include "testkit/fuzz.h"

namespace {

using namespace rvane;

[[noreturn]] void broken(const std::string& what) { testkit::Broken("response_fuzz", what); }

// The manifest every record is compared with: a customer table of 10 rows and an orders table
// of 5, with entries of every shape.
const verify::Promised& promised() {
  static const verify::Promised kKept = [] {
    auto [made, problems] =
        manifest::New("0.2", manifestjson::fixture::Envelope(), manifestjson::fixture::EveryShape());
    if (!problems.empty()) broken("the manifest to compare with fails its checks: " + problems.front());
    return verify::Promised::Of(made);
  }();
  return kKept;
}

void checkReport(const verify::Report& report) {
  const auto tableOf = [&report](std::string_view entity) {
    return std::find(report.Entities.begin(), report.Entities.end(), entity) - report.Entities.begin();
  };
  for (std::size_t i = 1; i < report.Findings.size(); ++i) {
    const verify::Finding& a = report.Findings[i - 1];
    const verify::Finding& b = report.Findings[i];
    const auto ta = tableOf(a.Entity), tb = tableOf(b.Entity);
    // Table by table, the hard findings before the soft ones, each group by row.
    const bool later = ta > tb || (ta == tb && !a.Hard() && b.Hard()) ||
                       (ta == tb && a.Hard() == b.Hard() && a.Row > b.Row);
    if (later) broken("the findings are out of order");
  }
  std::int64_t unanswered = 0;
  for (const verify::Unanswered& u : report.Unanswered) {
    std::int64_t after = 0;
    for (const verify::Span& s : u.Spans) {
      if (s.From <= after || s.To < s.From) broken("the unanswered rows are not in ascending runs: " + s.String());
      after = s.To;
      unanswered += s.Rows();
    }
  }
  if (unanswered != report.NeverReacted) broken("the unanswered runs and the count of rows never reacted disagree");
  if (report.Compared > static_cast<std::int64_t>(promised().Applied().size()))
    broken("more entries compared than applied");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const testkit::FuzzDir kScratch("response_fuzz");
  static const std::string kFile = kScratch.Path("response.json");
  std::ofstream(kFile, std::ios::binary | std::ios::trunc)
      << std::string_view(reinterpret_cast<const char*>(data), size);

  fault::Result<response::Record> read = responsejson::Load(kFile);
  if (!read.ok()) {
    const fault::Kind kind = fault::KindOf(read.error());
    if (kind != fault::Kind::kConfig && kind != fault::Kind::kData) broken("a refusal of another kind: " + read.error().Text());
    if (read.error().Text().empty()) broken("a refusal without a reason");
    return 0;
  }
  const response::Record& record = read.value();
  if (!record.Problems().empty()) broken("a record read has problems: " + record.Problems().front());

  fault::Result<verify::Report> report = verify::Compare(promised(), record);
  if (!report.ok()) {
    if (fault::KindOf(report.error()) != fault::Kind::kConfig) broken("placing fails otherwise: " + report.error().Text());
    return 0;
  }
  checkReport(report.value());
  return 0;
}
