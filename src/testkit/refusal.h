#pragma once
// What a table of cases reads of a Status: the refusal's text, or the empty text for a success,
// so that one column holds both "taken" and the exact words of every refusal.

#include <string>

#include "fault/result.h"

namespace rvane::testkit {

inline std::string RefusalText(const fault::Status& status) {
  return status.ok() ? std::string() : status.error().Text();
}

}  // namespace rvane::testkit
