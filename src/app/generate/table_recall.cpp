/*
 * Makes an earlier value again from its row and attempt, so that a set can hold a reference in
 * place of the text. It relies on a draw with the same coordinate and agreement giving the same
 * value.
 */
#include "app/generate/table_run.h"

#include <utility>

#include "app/generate/joined_key.h"
#include "fault/bug.h"
#include "shared/text.h"

namespace rvane::generate {
namespace {

using shared::Decimal;

}  // namespace

std::string TableRun::drawnAgain(std::size_t i, std::int64_t r, std::string_view purpose) {
  Column& c = columns_[i];
  if (c.blank || (c.empty && c.empty->Takes(r))) return {};
  if (c.last != kNone) {
    const Step& s = steps_[c.last];
    provider::Agreement& agreement = c.again.Agrees;
    for (const std::string& role : s.others) agreement.Set(role, std::nullopt);
    for (std::size_t k = 0; k < s.roles.size(); ++k) {
      std::optional<std::string> value;
      for (const std::size_t p : s.players[k]) {
        // Partners are drawn with the first purpose because plain columns do not change with the
        // attempt. The last one with a value wins, as in agreeFor.
        if (std::string played = drawnAgain(p, r, kFirstPurpose); !played.empty()) value = std::move(played);
      }
      agreement.Set(s.roles[k], value ? std::optional<std::string_view>(*value) : std::nullopt);
    }
  }
  c.again.At.Row = r;
  c.again.At.Purpose = purpose;
  fault::Result<std::string> value = values_.Produce(c.again);
  if (!value.ok()) {
    // The sets' callbacks return a bare string, with no status to carry a failure.
    throw fault::Bug("entities." + entity_.Name + "." + c.field->Name + ": row " + Decimal(r + 1) +
                     " was drawn again and failed where it had succeeded: " + value.error().Text());
  }
  return std::move(value).value();
}

std::string TableRun::uniqueAgain(std::size_t i, std::uint64_t ref) {
  const auto r = static_cast<std::int64_t>(ref / kUniqueTries);
  const auto attempt = static_cast<int>(ref % kUniqueTries);
  if (attempt == 0) return drawnAgain(i, r, kFirstPurpose);
  // Attempt 3 has the purpose "value:unique#3".
  std::string purpose(kFirstPurpose);
  purpose += ":unique#";
  shared::AppendDecimal(purpose, attempt);
  return drawnAgain(i, r, purpose);
}

}  // namespace rvane::generate
