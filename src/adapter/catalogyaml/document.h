#pragma once
// The catalog document as YAML gives it, before any of it is judged: plain records decoded key
// by key from the tree the shared YAML reader builds, its scalars typed by the rule recipes are
// read with.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/catalog/catalog.h"
#include "fault/result.h"

namespace rvane::catalogyaml {

// A value of a key that takes whatever is written, so that its kind can be judged later.
struct AnyValue {
  enum class Kind { kNull, kText, kWhole, kDecimal, kBoolean, kMapping, kList };
  Kind kind = Kind::kNull;
  catalog::Scalar scalar{};  // for the five scalar kinds; kNull for a mapping or a list

  const std::string* text() const { return kind == Kind::kText ? &std::get<std::string>(scalar) : nullptr; }
};

// "text", "a whole number", "a decimal number", "a boolean", "null", "a mapping", "a list".
std::string_view KindWords(AnyValue::Kind kind);

struct RawParameter {
  AnyValue Name{};
  std::optional<catalog::Scalar> Default{};  // absent when the key is missing
  AnyValue Description{};
};

struct RawExample {
  std::optional<AnyValue> Before{};  // absent when the key is missing
  std::optional<AnyValue> After{};
  AnyValue Note{};
};

struct RawEntry {
  std::string ID{};
  std::string Layer{};
  std::string Summary{};
  catalog::AppliesTo AppliesTo{};
  std::vector<RawParameter> Parameters{};
  std::string Expectation{};
  std::string Confidence{};
  bool Reversible = false;
  std::vector<std::string> Requires{};
  RawExample Example{};
  std::string ApplicabilityCondition{};
  std::string Limitation{};
};

struct RawCapability {
  std::string SuppliedBy{};
  std::string Description{};
};

struct RawCatalog {
  std::string Version{};  // catalog_version
  std::string Status{};
  std::vector<RawEntry> Mutators{};
  // Decoded so that a malformed one is refused like any other key; the tool's own capability
  // table is the one that counts.
  std::vector<std::pair<std::string, RawCapability>> Capabilities{};
};

// Decodes the document. Keys outside the schema are ignored; a missing key or a null reads as
// its zero value. A text that is not UTF-8 or holds a character YAML does not allow, a syntax
// error, a second document, or a value of the wrong kind for its key (a word where a boolean is
// due, a mapping where a text is) give a plain error that says where, by line and column. A
// text key takes any scalar as written.
fault::Result<RawCatalog> Decode(std::string_view data);

}  // namespace rvane::catalogyaml
