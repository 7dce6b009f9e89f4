#include "app/verify/judge.h"

#include <string_view>

#include <unicode/normalizer2.h>
#include <unicode/bytestream.h>

#include "domain/provider/show.h"
#include "shared/utf8.h"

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

// For a value that should have been taken and was: a finding when the row says what it holds
// for the field and that is not what was sent. A row that does not say leaves it open, as the
// report's limits tell when no row says.
std::optional<Finding> heldOtherwise(const Entry& d, const response::Row& answer) {
  if (!d.HasValueAfter) return std::nullopt;
  const response::Field* held = answer.Holds(d.Field);
  if (held == nullptr || kept(held->Text, d.ValueAfter)) return std::nullopt;
  return found(d, kChanged,
               "what was sent is " + provider::Show(d.ValueAfter) + " and what is held now is " +
                   provider::Show(held->Text));
}

judgement judgeWarning(const Entry& d, const response::Row& answer) {
  if (answer.Verdict == response::Rejected) {
    return {found(d, kRejectedWrongly,
                  "the manifest expected this to be taken and marked, and it was refused. " +
                      refusedWith(answer)),
            std::nullopt, std::nullopt};
  }
  if (answer.Verdict != response::Accepted) return {};
  judgement j;
  switch (answer.Marked()) {
    case Known::Unsaid:
      j.unsettled = verify::Unsettled{std::string(d.Entity), d.Row, std::string(d.Field), catalog::ID(d.Mutator),
                                      "the manifest expected a mark and the response record does not say "
                                      "whether anything was marked. Add warnings to the row, even as an "
                                      "empty list, to settle it"};
      break;
    case Known::No:
      j.finding = found(d, kSilent, "the value was taken and nothing was said about it");
      break;
    case Known::Yes:
      break;
  }
  j.changed = heldOtherwise(d, answer);
  return j;
}

}  // namespace

bool kept(std::string_view held, std::string_view sent) {
  if (held == sent) return true;
  // Plain ASCII is its own NFC form, so two such texts that differ stay different.
  if (shared::ASCII(held) && shared::ASCII(sent)) return false;
  if (!shared::WellFormed(held) || !shared::WellFormed(sent)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return false;
  const auto composed = [&](std::string_view text) {
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    nfc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                       status);
    return out;
  };
  const std::string a = composed(held);
  const std::string b = composed(sent);
  return U_SUCCESS(status) && a == b;
}

std::string refusedWith(const response::Row& answer) {
  if (!answer.Code.empty()) return std::string("the application answered ").append(answer.Code);
  if (answer.Message.empty()) return "the response record does not say why";
  return std::string("the application said: ").append(answer.Message);
}

judgement judge(const Entry& d, const response::Row& answer) {
  if (d.Expectation == "rejection") {
    if (answer.Verdict == response::Accepted)
      return {found(d, kAcceptedWrongly, std::string(whatIsHeld(d, answer))), std::nullopt, std::nullopt};
    return {};
  }
  if (d.Expectation == "acceptance") {
    judgement j;
    if (answer.Verdict == response::Rejected) j.finding = found(d, kRejectedWrongly, refusedWith(answer));
    if (answer.Verdict == response::Accepted) j.changed = heldOtherwise(d, answer);
    return j;
  }
  if (d.Expectation == "warning") return judgeWarning(d, answer);
  return {};
}

}  // namespace rvane::verify
