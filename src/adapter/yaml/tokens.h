#pragma once
// The token stream of a YAML text, reduced to what a reader checks before parsing: where flow
// collections open and close.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "adapter/yaml/document.h"

namespace rvane::yaml {

enum class TokenKind : std::uint8_t { kFlowSequenceStart, kFlowSequenceEnd, kFlowMappingStart, kFlowMappingEnd, kOther };

struct Token {
  TokenKind kind = TokenKind::kOther;
  std::int64_t line = 0;  // 1-based
  std::int64_t column = 0;
};

// Scans the text, handing each token to onToken until it returns false or the text ends. A scan
// error stops the stream and is returned; the parse reports it again in its place.
std::optional<Trouble> Scan(std::string_view text, const std::function<bool(const Token&)>& onToken);

}  // namespace rvane::yaml
