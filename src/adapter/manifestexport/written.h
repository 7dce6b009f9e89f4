#pragma once
// An export's failure to write: the IO failure "cannot write <file>" wrapping the first refusal
// of the destination its buffer met, or no failure.

#include <string>
#include <string_view>

#include "adapter/json/write.h"
#include "fault/result.h"

namespace rvane::manifestexport {

inline fault::Status Written(const json::Buffered& to, std::string_view file) {
  if (to.State().ok()) return fault::Ok();
  return fault::Error::Wrap(fault::Kind::kIO, to.State().error(), "cannot write " + std::string(file));
}

}  // namespace rvane::manifestexport
