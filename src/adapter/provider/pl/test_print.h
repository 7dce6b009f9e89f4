#pragma once
// How the tests of the Polish schemes print the provider values they compare, so that a
// failing expectation shows a verdict, a date or a gender in words rather than as bytes, and the
// check of their check digits that every scheme's test runs the same way.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "domain/provider/scheme.h"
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

// One value given to CheckDigits and WithCheckDigits: the check digits read from it, and the
// value rewritten or, when the rewrite is refused, the text of the plain error it gives.
struct CheckDigitCase {
  std::string before;
  std::optional<std::string> check;
  std::string after;  // or the error text
  bool ok;
};

inline void ExpectCheckDigits(const CheckDigited& scheme, std::span<const CheckDigitCase> cases) {
  for (const CheckDigitCase& c : cases) {
    EXPECT_EQ(scheme.CheckDigits(c.before), c.check) << c.before;
    const fault::Result<std::string> got = scheme.WithCheckDigits(c.before);
    ASSERT_EQ(got.ok(), c.ok) << c.before;
    if (c.ok) {
      EXPECT_EQ(*got, c.after);
    } else {
      EXPECT_EQ(got.error().Text(), c.after);
      EXPECT_FALSE(got.error().IsFault());
    }
  }
}

}  // namespace rvane::provider
