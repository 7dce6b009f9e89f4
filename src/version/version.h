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

// How a document's version compares with the one its reader speaks.
enum class Reading : int {
  kAsWritten = 0,   // the reader speaks exactly this version
  kEarlier = 1,     // the document is older than the reader
  kLater = 2,       // newer
  kUnreadable = 3,  // another major version, or no usable version
};

// The Reading of a document that claims version claimed, read by code that speaks version
// speaks. Versions are "major.minor.minor...": the major parts must be the same plain number;
// a minor part that is not one to nine digits without a leading zero reads as kLater, so that
// an odd suffix is passed to the lenient path rather than refused. Never fails.
Reading Compatibility(std::string_view speaks, std::string_view claimed);

}  // namespace rvane::version
