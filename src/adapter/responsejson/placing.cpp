#include "adapter/responsejson/placing.h"

namespace rvane::responsejson {

void Placing::Take(const response::Row& row) { answers_.Add(row); }

std::vector<std::string> Placing::Problems(std::string_view specVersion) const {
  return answers_.Problems(specVersion);
}

void Placing::Restart() { answers_.Restart(); }

}  // namespace rvane::responsejson
