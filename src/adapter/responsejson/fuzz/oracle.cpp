/*
 * Judges one input of the response reader and returns the first rule it breaks, or that all held.
 * The bytes are put into a fake reader, loaded as a whole record and compared with one fixed
 * manifest, and the report is checked for order and sums. The same bytes are then read a second
 * time as a stream, and both ways have to end in the same text, whether that is a report or a
 * refusal. The comparison for the whole record is passed in, while the streamed one is always
 * verify::Compare.
 */
#include "adapter/responsejson/fuzz/oracle.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "adapter/manifestjson/fixture.h"
#include "adapter/responsejson/load.h"
#include "adapter/responsejson/placing.h"
#include "app/verify/compare.h"
#include "domain/manifest/manifest.h"
#include "domain/manifest/tables.h"
#include "testkit/fake_reader.h"

namespace rvane::responsejson::fuzz {

namespace {

using testkit::Fired;
using testkit::Verdict;

// The manifest every record is compared with: a customer table of 10 rows and an orders table
// of 5, with entries of every shape; nothing when the fixture fails its own checks.
const std::optional<verify::Promised>& promised() {
  // Built on the first call and kept for all later inputs, a failure included, so every input is
  // judged against the same manifest.
  static const std::optional<verify::Promised> kKept = []() -> std::optional<verify::Promised> {
    auto [made, problems] =
        manifest::New("0.2", manifestjson::fixture::Envelope(), manifestjson::fixture::EveryShape());
    if (!problems.empty()) return std::nullopt;
    return verify::Promised::Of(made);
  }();
  return kKept;
}

Verdict checkReport(const verify::Report& report, const verify::Promised& against) {
  // A table's rank is its position in the report's own list; a name that is not in the list ranks
  // after all the others.
  const auto tableOf = [&report](std::string_view entity) {
    return std::find(report.Entities.begin(), report.Entities.end(), entity) - report.Entities.begin();
  };
  // Comparing neighbours is enough to prove the whole order. Two findings on the same row may
  // stand either way round.
  for (std::size_t i = 1; i < report.Findings.size(); ++i) {
    const verify::Finding& a = report.Findings[i - 1];
    const verify::Finding& b = report.Findings[i];
    const auto ta = tableOf(a.Entity), tb = tableOf(b.Entity);
    // Table by table, the hard findings before the soft ones, each group by row.
    const bool later = ta > tb || (ta == tb && !a.Hard() && b.Hard()) ||
                       (ta == tb && a.Hard() == b.Hard() && a.Row > b.Row);
    if (later) return Fired(kFindingsInOrder, "finding " + std::to_string(i + 1) + " stands before its place");
  }
  std::int64_t unanswered = 0;
  for (const verify::Unanswered& u : report.Unanswered) {
    // Starts again for each table. Rows count from 1, so a run from 0 fails, and each run must
    // begin after the last one ended: 1-3 then 4-6 passes, 1-3 then 3-5 does not.
    std::int64_t after = 0;
    for (const verify::Span& s : u.Spans) {
      if (s.From <= after || s.To < s.From) return Fired(kUnansweredRuns, "a run out of order: " + s.String());
      after = s.To;
      unanswered += s.Rows();
    }
  }
  if (unanswered != report.NeverReacted)
    return Fired(kUnansweredRuns, "the unanswered runs and the count of rows never reacted disagree");
  if (report.Compared > static_cast<std::int64_t>(against.Applied().size()))
    return Fired(kComparedApplied, "more entries compared than applied");
  return testkit::Held();
}

// The outcome of a reading and its comparison as one text: the refusal, or every part of the
// report.
std::string outcome(const fault::Error& refused) {
  return "refused " + std::string(fault::String(fault::KindOf(refused))) + ": " + refused.Text() + " / " +
         fault::InsteadOf(refused);
}

// Two outcomes are compared only through this text, so a new part of the report has to be added
// here or a difference in it goes unseen.
std::string outcome(const fault::Result<verify::Report>& report) {
  if (!report.ok()) return outcome(report.error());
  const verify::Report& r = report.value();
  // A held NULL, a held value and no value at all each get a form of their own.
  const auto held = [](const verify::Values& v) { return v.HeldNull ? std::string("NULL") : v.Held.value_or("-"); };
  std::string out = "compared " + std::to_string(r.Compared) + ", never reacted " + std::to_string(r.NeverReacted);
  for (const verify::Finding& f : r.Findings)
    out += "\nfinding " + std::string(f.Kind) + " | " + f.Entity + " | " + std::to_string(f.Row) + " | " + f.Field +
           " | " + std::string(f.Mutator) + " | " + std::string(catalog::Text(f.Confidence)) + " | " + f.Detail + " | " +
           f.Values.Sent.value_or("-") + " | " + held(f.Values);
  for (const verify::Unsettled& u : r.Unsettled)
    out += "\nunsettled " + u.Entity + " | " + std::to_string(u.Row) + " | " + u.Field + " | " + u.Reason + " | " +
           u.Values.Sent.value_or("-") + " | " + held(u.Values);
  for (const verify::Unanswered& u : r.Unanswered) {
    out += "\nunanswered " + u.Entity;
    for (const verify::Span& s : u.Spans) out += " " + s.String();
  }
  for (const std::string& limit : r.Limits) out += "\nlimit " + limit;
  return out;
}

// The record at path read as it arrives, its rows placed one by one, and compared, beside what
// the whole reading and its comparison gave.
Verdict streamed(const std::string& path, store::Reader& reader, const verify::Promised& against,
                 const std::string& whole) {
  const manifest::Tables data = manifest::Tables::Of(against.Entities(), against.RowsTotal(), against.Named());
  // The rows go through Placing into answers while Read runs, so answers is complete only after
  // Read has returned and the comparison has to follow it.
  verify::Answers answers(against, data);
  Placing rows(answers);
  const fault::Result<Envelope> heard = Read(path, reader, rows);
  // A failed read and a failed comparison are both written as a refusal, as they are for the whole
  // reading.
  const std::string got =
      heard.ok() ? outcome(verify::Compare(against, data, answers, verify::Heard{heard->SpecVersion, heard->HasRowsTotal}))
                 : outcome(heard.error());
  if (got != whole) return Fired(kStreamedWhole, "read as it arrives:\n" + got + "\n---\nread whole:\n" + whole);
  return testkit::Held();
}

}  // namespace

Comparison TheComparison() {
  return [](const verify::Promised& against, const response::Record& record) {
    return verify::Compare(against, record);
  };
}

Verdict Judge(std::string_view bytes, const Comparison& compare) {
  const std::optional<verify::Promised>& against = promised();
  // A broken fixture is reported as the test's own fault and not as a finding about the input.
  if (!against) return Fired(testkit::kOwnMaking, "the manifest to compare with fails its checks");
  const std::string path = "response.json";
  testkit::FakeReader reader;
  reader.Put(path, std::string(bytes));

  fault::Result<response::Record> read = responsejson::Load(path, reader);
  if (!read.ok()) {
    const fault::Kind kind = fault::KindOf(read.error());
    // Bad bytes may be refused, but only as a configuration or data error and with a reason.
    if (kind != fault::Kind::kConfig && kind != fault::Kind::kData)
      return Fired(kRefusal, "a refusal of another kind: " + read.error().Text());
    if (read.error().Text().empty()) return Fired(kRefusal, "a refusal without a reason");
    // A refusal is compared too: the streamed reading has to refuse with the same kind and words.
    return streamed(path, reader, *against, outcome(read.error()));
  }
  const response::Record& record = read.value();
  if (const std::vector<std::string> problems = record.Problems(); !problems.empty())
    return Fired(kNoProblems, "a record read has problems: " + problems.front());

  fault::Result<verify::Report> report = compare(*against, record);
  if (!report.ok()) {
    // Once the record has been read without problems, the comparison may still refuse it, but only
    // as a configuration error.
    if (fault::KindOf(report.error()) != fault::Kind::kConfig)
      return Fired(kPlacing, "placing fails otherwise: " + report.error().Text());
  } else if (Verdict held = checkReport(report.value(), *against); !held.Held()) {
    return held;
  }
  return streamed(path, reader, *against, outcome(report));
}

}  // namespace rvane::responsejson::fuzz
