#pragma once
// A consistency rule: one field of a row follows others (two dates in order, a value derived
// from another). Recipes declare them and every schema view shows them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvane::recipe {

// How a rule binds its field to the fields it follows.
enum class RuleKind {
  kMatches,      // "matches"
  kDerivedFrom,  // "derived_from"
};

// "matches" or "derived_from".
std::string_view String(RuleKind kind);
// The kind a recipe names with text; none for any other text.
std::optional<RuleKind> ParseRuleKind(std::string_view text);

struct Rule {
  std::string Field{};  // the field that follows
  RuleKind Kind = RuleKind::kMatches;
  std::vector<std::string> With{};  // the field names it follows

  friend bool operator==(const Rule&, const Rule&) = default;
};

}  // namespace rvane::recipe
