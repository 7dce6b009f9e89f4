#include "domain/provider/agreement.h"

namespace rvane::provider {

std::optional<std::string_view> Agreement::Value(std::string_view role) const {
  const auto it = values_.find(role);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

Agreement NewAgreement(const std::map<std::string, std::string>& values) {
  Agreement agreement;
  agreement.values_.insert(values.begin(), values.end());
  return agreement;
}

}  // namespace rvane::provider
