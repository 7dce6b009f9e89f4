#pragma once
// What the tests of the international schemes share: every scheme of the folder by name, and
// batches of generated values under several seeds.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/provider/intl/bic.h"
#include "adapter/provider/intl/card.h"
#include "adapter/provider/intl/ean.h"
#include "adapter/provider/intl/iban.h"
#include "adapter/provider/intl/imei.h"
#include "adapter/provider/intl/isbn.h"
#include "adapter/provider/intl/uuid.h"
#include "adapter/provider/intl/vin.h"
#include "domain/provider/ask.h"

namespace rvane::provider {

// Verdicts in test failures as their fields rather than their bytes.
inline void PrintTo(const Verdict& v, std::ostream* os) {
  *os << "{Valid " << v.Valid << ", Unsupported " << v.Unsupported << ", \"" << v.Reason << "\"}";
}

}  // namespace rvane::provider

namespace rvane::intl::testing {

// The scheme of an ID; a BIC placed in Poland.
inline const provider::Scheme& SchemeNamed(std::string_view id) {
  static const EAN kEan;
  static const ISBN kIsbn;
  static const IMEI kImei;
  static const VIN kVin;
  static const IBAN kIban;
  static const BIC kBic("PL");
  static const Card kCard;
  static const UUID kUuid;
  static const provider::Scheme* const kAll[] = {&kEan, &kIsbn, &kImei, &kVin,
                                                  &kIban, &kBic, &kCard, &kUuid};
  for (const provider::Scheme* s : kAll) {
    if (s->ID() == id) return *s;
  }
  ADD_FAILURE() << "no scheme " << id;
  return kEan;
}

inline constexpr std::string_view kIDs[] = {"ean", "isbn", "imei", "vin",
                                            "iban", "bic", "card", "uuid"};

// The seeds the batches are drawn under: plain, empty, non-ASCII and of the longest length.
inline const std::vector<std::string>& Seeds() {
  static const std::vector<std::string> kSeeds = {"demo", "", "zażółć", std::string(128, 's')};
  return kSeeds;
}

// rows values of the scheme under each seed, at rows 0 to rows - 1 of one column.
inline std::vector<std::string> Generated(const provider::Scheme& scheme, std::int64_t rows) {
  std::vector<std::string> out;
  for (const std::string& seed : Seeds()) {
    for (std::int64_t row = 0; row < rows; ++row) {
      const provider::Ask ask{seed::Draws(seed), {"table", row, "column", "value"}, {}};
      auto value = scheme.Generate(ask);
      if (!value.ok()) {
        ADD_FAILURE() << scheme.ID() << ": " << value.error().Text();
        continue;
      }
      out.push_back(std::move(value).value());
    }
  }
  return out;
}

}  // namespace rvane::intl::testing
