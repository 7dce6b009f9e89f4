#pragma once
// How the tests of the Polish schemes print the provider values they compare, so that a
// failing expectation shows a verdict, a date or a gender in words rather than as bytes.

#include <ostream>

#include "domain/provider/values.h"

namespace rvane::provider {

inline void PrintTo(const Verdict& v, std::ostream* os) {
  *os << (v.Valid ? "valid" : v.Unsupported ? "unsupported" : "not valid");
  if (!v.Reason.empty()) *os << ": " << v.Reason;
}

inline void PrintTo(const Date& d, std::ostream* os) {
  *os << d.Year << "-" << d.Month << "-" << d.Day;
}

inline void PrintTo(Gender g, std::ostream* os) { *os << String(g); }

}  // namespace rvane::provider
