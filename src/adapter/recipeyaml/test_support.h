#pragma once
// Helpers of the reader's tests: a recipe around a snippet, and problems as "where: what" lines
// that a table can list exactly.

#include <string>
#include <vector>

#include "adapter/recipeyaml/decode.h"

namespace rvane::recipeyaml {

inline std::vector<std::string> said(const Decoding& result) {
  std::vector<std::string> out;
  for (const auto& p : result.Problems) out.push_back(p.Where + ": " + p.What);
  return out;
}

// A valid recipe with one entity e holding one field f, given in flow style.
inline std::string withField(const std::string& flow) {
  return "version: \"0.1\"\nentities:\n  e:\n    count: 1\n    fields:\n      f: " + flow + "\n";
}

// A valid recipe with the given lines added at the top level.
inline std::string withTop(const std::string& lines) {
  return "version: \"0.1\"\nentities:\n  e:\n    count: 1\n    fields:\n      f: {type: text}\n" + lines;
}

}  // namespace rvane::recipeyaml
