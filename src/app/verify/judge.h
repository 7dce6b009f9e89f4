#pragma once
// Judging one applied defect by the answer given for its row: what the manifest expected the
// application to do, against what the record says it did.

#include <optional>
#include <string>

#include "app/verify/report.h"
#include "app/verify/promised.h"
#include "domain/response/row.h"

namespace rvane::verify {

// What one judgement gives: a finding, an entry left unsettled, or neither.
struct judgement {
  std::optional<Finding> finding;
  std::optional<verify::Unsettled> unsettled;
};

judgement judge(const Entry& entry, const response::Row& answer);

// Why the application refused the row, as far as the record says: its code, else its message.
std::string refusedWith(const response::Row& answer);

}  // namespace rvane::verify
