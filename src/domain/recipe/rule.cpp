/*
 * Maps RuleKind to its words and back by exact match. Each function spells the words itself, so a
 * new kind needs both changed.
 */
#include "domain/recipe/rule.h"

namespace rvane::recipe {

std::string_view String(RuleKind kind) {
  switch (kind) {
    case RuleKind::kMatches:
      return "matches";
    case RuleKind::kDerivedFrom:
      return "derived_from";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

std::optional<RuleKind> ParseRuleKind(std::string_view text) {
  if (text == "matches") return RuleKind::kMatches;
  if (text == "derived_from") return RuleKind::kDerivedFrom;
  return std::nullopt;
}

}  // namespace rvane::recipe
