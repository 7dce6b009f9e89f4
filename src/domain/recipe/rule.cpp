#include "domain/recipe/rule.h"

namespace rvane::recipe {

std::string_view String(RuleKind kind) {
  switch (kind) {
    case RuleKind::Matches:
      return "matches";
    case RuleKind::DerivedFrom:
      return "derived_from";
  }
  return "";
}

std::optional<RuleKind> ParseRuleKind(std::string_view text) {
  if (text == "matches") return RuleKind::Matches;
  if (text == "derived_from") return RuleKind::DerivedFrom;
  return std::nullopt;
}

}  // namespace rvane::recipe
