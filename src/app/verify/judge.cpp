#include "app/verify/judge.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "domain/provider/show.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::verify {

namespace {

using response::Known;

Finding found(const Entry& d, const response::Row& answer, Kind kind, std::string detail) {
  return Finding{kind,
                 std::string(d.Entity),
                 d.Row,
                 std::string(d.Field),
                 catalog::ID(d.Mutator),
                 d.Confidence,
                 std::move(detail),
                 ValuesOf(d, &answer)};
}

verify::Unsettled unsettled(const Entry& d, const response::Row& answer, std::string reason) {
  return verify::Unsettled{std::string(d.Entity), d.Row, std::string(d.Field), catalog::ID(d.Mutator),
                           std::move(reason), ValuesOf(d, &answer)};
}

// Whether a row that was taken says what it holds, but not for the damaged field: then what
// became of the value is open, and the names it does hold, quoted, usually show why (another
// field, or the same one in another case, since a field is named exactly).
bool storedElsewhere(const Entry& d, const response::Row& answer) {
  return d.HasValueAfter && answer.Verdict == response::kAccepted && answer.HasStored &&
         answer.Holds(d.Field) == nullptr;
}

// Why a row whose stored does not name the damaged field leaves what is held open, naming the
// fields it does hold.
std::string storedLacks(const Entry& d, const response::Row& answer) {
  constexpr std::size_t kShown = 5;
  // The first few names in the row's order, and how many different ones there are: a row of a
  // wide file may hold thousands.
  std::vector<std::string_view> first;
  std::vector<std::string_view> all;
  all.reserve(answer.Stored.size());
  for (const response::Field& f : answer.Stored) {
    all.push_back(f.Name);
    if (first.size() < kShown && std::find(first.begin(), first.end(), f.Name) == first.end())
      first.push_back(f.Name);
  }
  std::sort(all.begin(), all.end());
  const auto distinct = static_cast<std::int64_t>(std::unique(all.begin(), all.end()) - all.begin());
  std::string out = "the row's stored does not name ";
  out.append(d.Field).append(", so whether the value is held as sent is not settled here. ");
  if (first.empty()) return out.append("It names no field");
  std::vector<std::string> said;
  for (std::string_view name : first) said.push_back(provider::Show(name));
  const std::int64_t more = distinct - static_cast<std::int64_t>(first.size());
  if (more > 0) said.push_back(shared::Decimal(more) + " more");
  return out.append("It names ").append(shared::Listed(said));
}

// What became of a value that should have been refused and was taken.
std::string whatIsHeld(const Entry& d, const response::Row& answer) {
  if (!d.HasValueAfter) return "the value was taken";
  switch (answer.Differs(d.Field, d.ValueAfter)) {
    case Known::kNo:
      return "the value was taken and is held exactly as sent";
    case Known::kYes: {
      const response::Field* held = answer.Holds(d.Field);
      if (!held->Null && Kept(held->Text, d.ValueAfter)) return "the value was taken and is held as sent, in NFC";
      return "the value was taken and what is held now is not what was sent, so it was not "
             "refused and not kept either";
    }
    case Known::kUnsaid:
      break;
  }
  if (answer.HasStored) return shared::Sentences({"the value was taken", storedLacks(d, answer)});
  return "the value was taken. The response record does not say what is held now, so whether it "
         "survived as sent or was quietly changed is not settled here";
}

// For a value that should have been taken and was: a finding when the row says what it holds
// for the field and that is not what was sent. A row that does not say leaves it open, as the
// report's limits tell when no row says.
std::optional<Finding> heldOtherwise(const Entry& d, const response::Row& answer) {
  if (!d.HasValueAfter) return std::nullopt;
  const response::Field* held = answer.Holds(d.Field);
  if (held == nullptr || (!held->Null && Kept(held->Text, d.ValueAfter))) return std::nullopt;
  return found(d, answer, kChanged, {});
}

// The entry left open by a taken row whose stored names other fields, when it is.
std::optional<verify::Unsettled> heldUnsaid(const Entry& d, const response::Row& answer) {
  if (!storedElsewhere(d, answer)) return std::nullopt;
  return unsettled(d, answer, storedLacks(d, answer));
}

Judgement judgeWarning(const Entry& d, const response::Row& answer) {
  if (answer.Verdict == response::kRejected) {
    return {found(d, answer, kRejectedWrongly,
                  shared::Sentences({"the manifest expected this to be taken and marked, and it was refused",
                                     RefusedWith(answer)})),
            std::nullopt, std::nullopt};
  }
  if (answer.Verdict != response::kAccepted) return {};
  Judgement j;
  std::vector<std::string> open;
  switch (answer.Marked()) {
    case Known::kUnsaid:
      open.emplace_back(
          "the manifest expected a mark and the response record does not say whether anything was "
          "marked. Add warnings to the row, even as an empty list, to settle it");
      break;
    case Known::kNo:
      j.finding = found(d, answer, kSilent, "the value was taken and nothing was said about it");
      break;
    case Known::kYes:
      break;
  }
  if (storedElsewhere(d, answer)) open.push_back(storedLacks(d, answer));
  if (!open.empty()) j.unsettled = unsettled(d, answer, shared::Sentences(open));
  j.changed = heldOtherwise(d, answer);
  return j;
}

}  // namespace

Values ValuesOf(const Entry& entry, const response::Row* answer) {
  Values v;
  if (entry.HasValueAfter) v.Sent.emplace(entry.ValueAfter);
  if (answer == nullptr) return v;
  if (const response::Field* held = answer->Holds(entry.Field)) {
    if (held->Null) {
      v.HeldNull = true;
    } else {
      v.Held.emplace(held->Text);
    }
  }
  return v;
}

bool Kept(std::string_view held, std::string_view sent) {
  if (held == sent) return true;
  std::string composed;
  return held == shared::Composed(sent, composed);
}

std::string RefusedWith(const response::Row& answer) {
  if (!answer.Code.empty()) return std::string("the application answered ").append(answer.Code);
  if (answer.Message.empty()) return "the response record does not say why";
  return std::string("the application said: ").append(answer.Message);
}

Judgement Judge(const Entry& d, const response::Row& answer) {
  switch (d.Expectation) {
    case catalog::Expectation::kRejection:
      if (answer.Verdict == response::kAccepted)
        return {found(d, answer, kAcceptedWrongly, whatIsHeld(d, answer)), std::nullopt, std::nullopt};
      return {};
    case catalog::Expectation::kAcceptance: {
      Judgement j;
      if (answer.Verdict == response::kRejected) j.finding = found(d, answer, kRejectedWrongly, RefusedWith(answer));
      if (answer.Verdict == response::kAccepted) {
        j.changed = heldOtherwise(d, answer);
        j.unsettled = heldUnsaid(d, answer);
      }
      return j;
    }
    case catalog::Expectation::kWarning:
      return judgeWarning(d, answer);
  }
  return {};  // not reached: every expectation is judged above
}

}  // namespace rvane::verify
