#pragma once
// Judging one applied defect by the answer given for its row: what the manifest expected the
// application to do, against what the record says it did.

#include <optional>
#include <string>
#include <string_view>

#include "app/verify/report.h"
#include "app/verify/promised.h"
#include "domain/response/row.h"

namespace rvane::verify {

// What one judgement gives: a finding on the verdict or the marks, a finding on what is held,
// an entry left unsettled, or none of them.
struct Judgement {
  std::optional<Finding> finding;
  std::optional<Finding> changed;  // a value taken and held otherwise than it was sent
  std::optional<verify::Unsettled> unsettled;
};

Judgement Judge(const Entry& entry, const response::Row& answer);

// What was sent for the entry's field and, when there is an answer for its row that says so,
// what the application holds for it.
Values ValuesOf(const Entry& entry, const response::Row* answer);

// Whether a held text keeps what was sent: the same bytes, or the NFC form of what was sent,
// which an importer may bring text to on the way in without changing a character a reader
// sees. Any other text is a change, NFD of a value sent in NFC included: it no longer equals
// what was sent in a key, a search or a comparison. Text that is not well-formed UTF-8 keeps
// only its own bytes.
bool Kept(std::string_view held, std::string_view sent);

// Why the application refused the row, as far as the record says: its code, else its message.
std::string RefusedWith(const response::Row& answer);

}  // namespace rvane::verify
