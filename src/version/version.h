#pragma once
// The version numbers this build speaks: of the tool itself and of the three documents it
// reads and writes. Readers compare a document's claimed version with these.

#include <string_view>

namespace rvane::version {

struct Set {
  std::string_view Tool;      // "tool"
  std::string_view Catalog;   // "catalog"
  std::string_view Manifest;  // "manifest_format"
  std::string_view Recipe;    // "recipe_schema"
};

constexpr Set Current() { return {"0.3.0", "0.1", "0.2", "0.1"}; }

}  // namespace rvane::version
