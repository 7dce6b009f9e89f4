#pragma once
// Why an ordered defect was not applied, as a code a test can branch on: one of six texts,
// beside the failure reason that says the same in words.

#include <string>
#include <string_view>
#include <utility>

namespace rvane::manifest {

class FailureKind {
 public:
  // The six kinds, as written into the manifest.
  static constexpr std::string_view Undescribed = "undescribed";      // not in the catalog
  static constexpr std::string_view Unimplemented = "unimplemented";  // no mutator in this build
  static constexpr std::string_view RunLacksCapability = "run_lacks_capability";
  static constexpr std::string_view FieldTypeNotCovered = "field_type_not_covered";
  static constexpr std::string_view SchemeNotCovered = "scheme_not_covered";
  static constexpr std::string_view DeclinedByMutator = "declined_by_mutator";  // value unfit

  // Empty: the kind of an applied entry. Any text is held, known or not, so that a manifest
  // read from a file can say which kind it does not know.
  FailureKind() = default;
  FailureKind(std::string_view text) : text_(text) {}
  FailureKind(const char* text) : text_(text) {}
  FailureKind(std::string text) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }
  // True for exactly the six kinds above, compared byte for byte.
  bool Known() const;

  friend bool operator==(const FailureKind&, const FailureKind&) = default;

 private:
  std::string text_;
};

}  // namespace rvane::manifest
