/*
 * Wraps GenerateInto for callers wanting a new string, and passes its error on.
 */
#include "domain/provider/scheme.h"

namespace rvane::provider {

fault::Result<std::string> Scheme::Generate(const Ask& ask) const {
  std::string out;
  if (fault::Status made = GenerateInto(ask, out); !made.ok()) return std::move(made).error();
  return out;
}

}  // namespace rvane::provider
