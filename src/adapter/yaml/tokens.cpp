/*
 * Feeds a text through libfyaml's scanner and passes a small Token to the callback for each
 * library token. Scanning ends when the callback returns false, which gives no trouble, or when
 * the library has no more tokens.
 */
#include "adapter/yaml/tokens.h"

#include "adapter/yaml/session.h"

namespace rvane::yaml {

std::optional<Trouble> Scan(std::string_view text, const std::function<bool(const Token&)>& onToken) {
  Session s(text);
  if (!s.ready()) return s.failure();
  while (fy_token* token = fy_scan(s.parser())) {
    Token t;
    switch (fy_token_get_type(token)) {
      case FYTT_FLOW_SEQUENCE_START:
        t.kind = TokenKind::kFlowSequenceStart;
        break;
      case FYTT_FLOW_SEQUENCE_END:
        t.kind = TokenKind::kFlowSequenceEnd;
        break;
      case FYTT_FLOW_MAPPING_START:
        t.kind = TokenKind::kFlowMappingStart;
        break;
      case FYTT_FLOW_MAPPING_END:
        t.kind = TokenKind::kFlowMappingEnd;
        break;
      default:
        break;
    }
    if (const fy_mark* mark = fy_token_start_mark(token)) {
      // libfyaml marks count from zero, while positions here start at one.
      t.line = mark->line + 1;
      t.column = mark->column + 1;
    }
    fy_scan_token_free(s.parser(), token);
    if (!onToken(t)) return std::nullopt;
  }
  // A null token means either the end of the text or an error, and failure() tells which.
  std::optional<Trouble> failure = s.failure();
  if (failure && CrashesOnDestroy(*failure)) s.abandon();
  return failure;
}

}  // namespace rvane::yaml
