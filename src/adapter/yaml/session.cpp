/*
 * Sets up a libfyaml parser whose messages go into memory, and turns them into one Trouble when
 * asked. The constructor ties the diagnostics to printed_ and hands them to the parser; failure()
 * reads the collected errors first and the printed text second. The destructor undoes this in
 * reverse order unless the session was abandoned.
 */
#include "adapter/yaml/session.h"

namespace rvane::yaml {

namespace {

// The user pointer is the session's printed_, so the diagnostics depend on that member's address
// and a Session cannot be copied.
void keepOutput(fy_diag* /*diag*/, void* user, const char* text, std::size_t length) {
  static_cast<std::string*>(user)->append(text, length);
}

}  // namespace

// A failed step leaves parser_ null, so callers must check ready() before using the parser.
Session::Session(std::string_view text) {
  fy_diag_cfg diagConfig;
  fy_diag_cfg_default(&diagConfig);
  diagConfig.fp = nullptr;
  diagConfig.output_fn = keepOutput;
  diagConfig.user = &printed_;
  diagConfig.colorize = false;
  diag_ = fy_diag_create(&diagConfig);
  if (diag_ == nullptr) return;
  fy_diag_set_collect_errors(diag_, true);

  fy_parse_cfg parseConfig{};
  // The library's depth cap counts block and flow levels together and stops at 64, below what a
  // recipe may hold; the builder counts the real depth itself, so the cap is off.
  parseConfig.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_DEFAULT_VERSION_1_2 |
                                                      FYPCF_DISABLE_DEPTH_LIMIT | FYPCF_ALLOW_DUPLICATE_KEYS);
  parseConfig.diag = diag_;
  parser_ = fy_parser_create(&parseConfig);
  if (parser_ != nullptr && fy_parser_set_string(parser_, text.data(), text.size()) != 0) {
    fy_parser_destroy(parser_);
    parser_ = nullptr;
  }
}

Session::~Session() {
  // Both objects are kept, since the parser left behind was configured with these diagnostics.
  if (abandoned_) return;
  if (parser_ != nullptr) fy_parser_destroy(parser_);
  if (diag_ != nullptr) fy_diag_destroy(diag_);
}

// Goes by the library's wording, so the message must reach it unaltered.
bool CrashesOnDestroy(const Trouble& trouble) {
  return trouble.message.find("cannot use tab for indentation of block entry") != std::string::npos;
}

std::optional<Trouble> Session::failure() const {
  if (diag_ == nullptr || parser_ == nullptr) return Trouble{Trouble::Kind::kSyntax, 0, 0, "the YAML parser could not be started"};
  void* iterator = nullptr;
  while (fy_diag_error* error = fy_diag_errors_iterate(diag_, &iterator)) {
    // Entries below error level, such as warnings, do not count as failure.
    if (error->type >= FYET_ERROR && error->msg != nullptr) {
      return Trouble{Trouble::Kind::kSyntax, error->line, error->column, error->msg};
    }
  }
  // An error may be flagged without a collected entry; the printed text then stands in, with line
  // and column 0.
  if (!fy_diag_got_error(diag_) && !fy_parser_get_stream_error(parser_)) return std::nullopt;
  std::string_view said = printed_;
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.remove_suffix(1);
  return Trouble{Trouble::Kind::kSyntax, 0, 0, said.empty() ? "the YAML parser stopped without saying why" : std::string(said)};
}

}  // namespace rvane::yaml
