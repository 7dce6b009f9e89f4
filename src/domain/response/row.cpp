/*
 * Answers questions about one row from its views without copying a text, checking the presence
 * flags before the lists they describe.
 */
#include "domain/response/row.h"

#include <algorithm>

namespace rvane::response {

const Field* Row::Holds(std::string_view field) const {
  if (!HasStored) return nullptr;
  for (const Field& held : Stored) {
    if (held.Name == field) return &held;
  }
  return nullptr;
}

Known Row::Differs(std::string_view field, std::string_view sent) const {
  const Field* held = Holds(field);
  if (held == nullptr) return Known::kUnsaid;
  // A NULL also has an empty Text, so without the flag it would equal an empty sent text.
  return !held->Null && held->Text == sent ? Known::kNo : Known::kYes;
}

Known Row::Marked() const {
  if (!HasWarnings) return Known::kUnsaid;
  return Warnings.empty() ? Known::kNo : Known::kYes;
}

// Spans have no == of their own; the four-iterator std::equal also compares lengths.
bool operator==(const Row& a, const Row& b) {
  return a.Entity == b.Entity && a.Number == b.Number && a.Verdict == b.Verdict && a.Code == b.Code &&
         a.Message == b.Message && a.HasStored == b.HasStored && a.HasWarnings == b.HasWarnings &&
         std::equal(a.Stored.begin(), a.Stored.end(), b.Stored.begin(), b.Stored.end()) &&
         std::equal(a.Warnings.begin(), a.Warnings.end(), b.Warnings.begin(), b.Warnings.end());
}

}  // namespace rvane::response
