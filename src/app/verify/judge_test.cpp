#include "app/verify/judge.h"

#include <gtest/gtest.h>

namespace rvane::verify {
namespace {

manifest::Defect entry(std::string expectation, bool hasAfter = true) {
  manifest::Defect d;
  d.ID = "orders-4-L3.checksum.off_by_one";
  d.Location = manifest::Location{.Entity = "orders", .Row = 4, .Field = "pesel"};
  d.Mutator = "L3.checksum.off_by_one";
  d.Layer = "L3";
  d.Applied = true;
  d.ValueAfter = "44051401359";
  d.HasValueAfter = hasAfter;
  d.Expectation = std::move(expectation);
  d.Confidence = "soft";
  d.Rationale = "One digit changed.";
  return d;
}

response::Row answer(std::string_view verdict) {
  response::Row r;
  r.Entity = "orders";
  r.Number = 4;
  r.Verdict = verdict;
  return r;
}

const response::Field sameValue[] = {{"pesel", "44051401359"}};
const response::Field otherValue[] = {{"pesel", "44051401358"}};
const response::Field otherField[] = {{"name", "x"}};
const std::string_view oneWarning[] = {"odd digit"};

response::Row with(response::Row r, void (*change)(response::Row&)) {
  change(r);
  return r;
}

const std::string unsaidHeld =
    "the value was taken. The response record does not say what is held now, so whether it "
    "survived as sent or was quietly changed is not settled here";
const std::string unsettledMark =
    "the manifest expected a mark and the response record does not say whether anything was "
    "marked. Add warnings to the row, even as an empty list, to settle it";

TEST(Judge, Table) {
  const auto code = [](response::Row& r) { r.Code = "ERR_CHECKSUM"; r.Message = "bad digit"; };
  const auto message = [](response::Row& r) { r.Message = "bad digit"; };
  const auto heldSame = [](response::Row& r) { r.HasStored = true; r.Stored = sameValue; };
  const auto heldOther = [](response::Row& r) { r.HasStored = true; r.Stored = otherValue; };
  const auto heldElse = [](response::Row& r) { r.HasStored = true; r.Stored = otherField; };
  const auto silent = [](response::Row& r) { r.HasWarnings = true; };
  const auto marked = [](response::Row& r) { r.HasWarnings = true; r.Warnings = oneWarning; };
  struct Case {
    const char* what;
    manifest::Defect defect;
    response::Row row;
    Kind kind;  // empty: no finding
    std::string detail;
    std::string unsettled;  // empty: none
  } cases[] = {
      {"rejection rejected", entry("rejection"), answer("rejected"), {}, "", ""},
      {"rejection accepted, no value after", entry("rejection", false), with(answer("accepted"), heldSame),
       kAcceptedWrongly, "the value was taken", ""},
      {"rejection accepted, nothing stored", entry("rejection"), answer("accepted"), kAcceptedWrongly, unsaidHeld, ""},
      {"rejection accepted, field not stored", entry("rejection"), with(answer("accepted"), heldElse),
       kAcceptedWrongly, unsaidHeld, ""},
      {"rejection accepted, held as sent", entry("rejection"), with(answer("accepted"), heldSame),
       kAcceptedWrongly, "the value was taken and is held exactly as sent", ""},
      {"rejection accepted, held otherwise", entry("rejection"), with(answer("accepted"), heldOther),
       kAcceptedWrongly,
       "the value was taken and what is held now is not what was sent, so it was not refused and "
       "not kept either",
       ""},
      {"acceptance accepted, held otherwise is not examined", entry("acceptance"),
       with(answer("accepted"), heldOther), {}, "", ""},
      {"acceptance rejected with code and message: the code alone", entry("acceptance"),
       with(answer("rejected"), code), kRejectedWrongly, "the application answered ERR_CHECKSUM", ""},
      {"acceptance rejected with a message only", entry("acceptance"), with(answer("rejected"), message),
       kRejectedWrongly, "the application said: bad digit", ""},
      {"acceptance rejected saying nothing", entry("acceptance"), answer("rejected"), kRejectedWrongly,
       "the response record does not say why", ""},
      {"warning rejected", entry("warning"), with(answer("rejected"), code), kRejectedWrongly,
       "the manifest expected this to be taken and marked, and it was refused. the application "
       "answered ERR_CHECKSUM",
       ""},
      {"warning accepted, warnings not given", entry("warning"), answer("accepted"), {}, "", unsettledMark},
      {"warning accepted in silence", entry("warning"), with(answer("accepted"), silent), kSilent,
       "the value was taken and nothing was said about it", ""},
      {"warning accepted and marked", entry("warning"), with(answer("accepted"), marked), {}, "", ""},
  };
  for (const Case& c : cases) {
    const judgement j = judge(Entry::Of(c.defect), c.row);
    ASSERT_EQ(j.finding.has_value(), !c.kind.empty()) << c.what;
    if (j.finding) {
      const Finding want{c.kind, "orders", 4, "pesel", "L3.checksum.off_by_one", "soft", c.detail};
      EXPECT_EQ(*j.finding, want) << c.what;
    }
    ASSERT_EQ(j.unsettled.has_value(), !c.unsettled.empty()) << c.what;
    if (j.unsettled) {
      const Unsettled want{"orders", 4, "pesel", "L3.checksum.off_by_one", c.unsettled};
      EXPECT_EQ(*j.unsettled, want) << c.what;
    }
  }
}

}  // namespace
}  // namespace rvane::verify
