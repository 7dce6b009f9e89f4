#include "app/verify/judge.h"

#include <string_view>

namespace rvane::verify {

namespace {

using response::Known;

Finding found(const Entry& d, Kind kind, std::string detail) {
  return Finding{kind,
                 std::string(d.Entity),
                 d.Row,
                 std::string(d.Field),
                 catalog::ID(d.Mutator),
                 catalog::Confidence(d.Confidence),
                 std::move(detail)};
}

// What became of a value that should have been refused and was taken.
std::string_view whatIsHeld(const Entry& d, const response::Row& answer) {
  if (!d.HasValueAfter) return "the value was taken";
  switch (answer.Differs(d.Field, d.ValueAfter)) {
    case Known::No:
      return "the value was taken and is held exactly as sent";
    case Known::Yes:
      return "the value was taken and what is held now is not what was sent, so it was not "
             "refused and not kept either";
    case Known::Unsaid:
      break;
  }
  return "the value was taken. The response record does not say what is held now, so whether it "
         "survived as sent or was quietly changed is not settled here";
}

judgement judgeWarning(const Entry& d, const response::Row& answer) {
  if (answer.Verdict == response::Rejected) {
    return {found(d, kRejectedWrongly,
                  "the manifest expected this to be taken and marked, and it was refused. " +
                      refusedWith(answer)),
            std::nullopt};
  }
  if (answer.Verdict != response::Accepted) return {};
  switch (answer.Marked()) {
    case Known::Unsaid:
      return {std::nullopt,
              verify::Unsettled{std::string(d.Entity), d.Row, std::string(d.Field), catalog::ID(d.Mutator),
                                "the manifest expected a mark and the response record does not say "
                                "whether anything was marked. Add warnings to the row, even as an "
                                "empty list, to settle it"}};
    case Known::No:
      return {found(d, kSilent, "the value was taken and nothing was said about it"), std::nullopt};
    case Known::Yes:
      break;
  }
  return {};
}

}  // namespace

std::string refusedWith(const response::Row& answer) {
  if (!answer.Code.empty()) return std::string("the application answered ").append(answer.Code);
  if (answer.Message.empty()) return "the response record does not say why";
  return std::string("the application said: ").append(answer.Message);
}

judgement judge(const Entry& d, const response::Row& answer) {
  if (d.Expectation == "rejection") {
    if (answer.Verdict == response::Accepted)
      return {found(d, kAcceptedWrongly, std::string(whatIsHeld(d, answer))), std::nullopt};
    return {};
  }
  if (d.Expectation == "acceptance") {
    if (answer.Verdict == response::Rejected)
      return {found(d, kRejectedWrongly, refusedWith(answer)), std::nullopt};
    return {};
  }
  if (d.Expectation == "warning") return judgeWarning(d, answer);
  return {};
}

}  // namespace rvane::verify
