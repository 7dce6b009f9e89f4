#pragma once
// What the inference tests share: samples as a survey would keep them, and real values made by
// the value source's own generators and schemes, so that every PESEL, date and gender in a test
// is one the tool itself would write.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "adapter/values/maker.h"
#include "app/generate/values.h"
#include "domain/dataset/table.h"
#include "domain/provider/scheme.h"
#include "fault/bug.h"

namespace rvane::infer::testing {

// The value source of every test: Polish word lists, a fixed seed.
inline const values::Maker& Values() {
  static const values::Maker kSource = values::Maker::New("pl-PL", "infer");
  return kSource;
}

inline const provider::Scheme& SchemeNamed(std::string_view id) { return *Values().SchemeNamed(id); }

// The n values the generator makes for rows 0 to n - 1.
inline std::vector<std::string> Made(std::string_view generator, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t row = 0; row < n; ++row) {
    generate::ValueSpec spec;
    spec.Generator = std::string(generator);
    spec.At = {.Entity = "people", .Row = static_cast<std::int64_t>(row), .Field = "f",
                  .Purpose = "value"};
    spec.Unit = recipe::LengthUnit(recipe::kCharacters);
    fault::Result<std::string> made = Values().Produce(spec);
    if (!made.ok()) throw fault::Bug(made.error().Text());
    out.push_back(std::move(made).value());
  }
  return out;
}

// A sample of every value, from record first on, one record each, nothing left unsampled.
inline dataset::Sample SampleOf(std::string field, std::vector<std::string> values,
                                std::int64_t first = 1) {
  dataset::Sample out{.Field = std::move(field), .Values = std::move(values)};
  for (std::size_t i = 0; i < out.Values.size(); ++i)
    out.Rows.push_back(first + static_cast<std::int64_t>(i));
  out.NonEmpty = static_cast<std::int64_t>(out.Values.size());
  return out;
}

}  // namespace rvane::infer::testing
