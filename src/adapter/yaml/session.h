#pragma once
// One libfyaml parser over a text, with its diagnostics captured rather than printed: the
// private ground of the scanner and the parser of this folder.

#include <libfyaml.h>

#include <optional>
#include <string>
#include <string_view>

#include "adapter/yaml/document.h"

namespace rvane::yaml {

class Session {
 public:
  explicit Session(std::string_view text);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  fy_parser* parser() const { return parser_; }
  bool ready() const { return parser_ != nullptr; }
  // The first error libfyaml collected, or what it printed, or a plain "stopped" trouble when
  // it said nothing; none when it reports no error at all.
  std::optional<Trouble> failure() const;
  // Leaves the parser to the end of the process instead of destroying it; see ~session.
  void abandon() { abandoned_ = true; }

 private:
  std::string printed_;
  fy_diag* diag_ = nullptr;
  fy_parser* parser_ = nullptr;
  bool abandoned_ = false;
};

// libfyaml 0.7.12 crashes in fy_parser_destroy after some of its own errors (an explicit key
// followed by a tab, as in "? a:\t- x": its indent stack is left broken). A parser that said one
// of these is abandoned rather than destroyed: a few kilobytes once, instead of a crash.
bool CrashesOnDestroy(const Trouble& trouble);

}  // namespace rvane::yaml
