// The coverage-guided fuzz target of the response-record reader: any bytes as the record verify
// is given, read past the JSON layer through the record's rules and the lenient retry, then
// placed on the dataset of a manifest of two tables and compared with it. Beyond not crashing,
// every input must hold to what the reader and the comparison promise:
//   - a refused record is refused as CONFIG (its content) or DATA (its size), with a reason;
//   - a record read has no problems;
//   - placing refuses it as CONFIG or gives a report in its stated order: findings by table and
//     row, the unanswered rows in ascending runs within their table, as many as never reacted;
//   - read as it arrives, its rows placed one by one, the record gives what the whole reading
//     and the comparison of the whole record give: the same refusal, word for word, or the
//     same report.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/manifestjson/fixture.h"
#include "adapter/responsejson/load.h"
#include "adapter/responsejson/placing.h"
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

// The outcome of the comparison as one text: the failure, or every part of the report.
std::string outcome(const fault::Result<verify::Report>& report) {
  if (!report.ok()) return "refused " + std::string(fault::String(fault::KindOf(report.error()))) + ": " +
                            report.error().Text() + " / " + fault::InsteadOf(report.error());
  const verify::Report& r = report.value();
  std::string out = "compared " + std::to_string(r.Compared) + ", never reacted " + std::to_string(r.NeverReacted);
  for (const verify::Finding& f : r.Findings)
    out += "\nfinding " + std::string(f.Kind) + " | " + f.Entity + " | " + std::to_string(f.Row) + " | " + f.Field +
           " | " + std::string(f.Mutator) + " | " + std::string(catalog::Text(f.Confidence)) + " | " + f.Detail + " | " +
           f.Values.Sent.value_or("-") + " | " + f.Values.Held.value_or("-");
  for (const verify::Unsettled& u : r.Unsettled)
    out += "\nunsettled " + u.Entity + " | " + std::to_string(u.Row) + " | " + u.Field + " | " + u.Reason;
  for (const verify::Unanswered& u : r.Unanswered) {
    out += "\nunanswered " + u.Entity;
    for (const verify::Span& s : u.Spans) out += " " + s.String();
  }
  for (const std::string& limit : r.Limits) out += "\nlimit " + limit;
  return out;
}

// The record read as it arrives, and compared, beside the whole reading's outcome.
void checkStreamed(const std::string& path, const fault::Result<response::Record>& whole) {
  const verify::dataset data = verify::dataset::of(promised());
  verify::Answers answers(promised(), data);
  responsejson::Placing rows(answers);
  const fault::Result<responsejson::Envelope> heard = responsejson::Read(path, rows);
  if (heard.ok() != whole.ok()) {
    broken("read as it arrives, the record is " + std::string(heard.ok() ? "taken" : "refused: " + heard.error().Text()) +
           ", and read whole it is " + (whole.ok() ? "taken" : "refused: " + whole.error().Text()));
  }
  if (!whole.ok()) {
    if (heard.error().Text() != whole.error().Text() || fault::KindOf(heard.error()) != fault::KindOf(whole.error()) ||
        fault::InsteadOf(heard.error()) != fault::InsteadOf(whole.error()))
      broken("the refusals differ: " + heard.error().Text() + " / " + whole.error().Text());
    return;
  }
  const std::string streamed =
      outcome(verify::Compare(promised(), data, answers, verify::Heard{heard->SpecVersion, heard->HasRowsTotal}));
  const std::string read = outcome(verify::Compare(promised(), whole.value()));
  if (streamed != read) broken("the comparisons differ:\n" + streamed + "\n---\n" + read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const testkit::FuzzDir kScratch("response_fuzz");
  static const std::string kFile = kScratch.Path("response.json");
  std::ofstream(kFile, std::ios::binary | std::ios::trunc)
      << std::string_view(reinterpret_cast<const char*>(data), size);

  fault::Result<response::Record> read = responsejson::Load(kFile);
  checkStreamed(kFile, read);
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
