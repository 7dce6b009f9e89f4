#include "domain/provider/agreement.h"

namespace rvane::provider {

std::optional<std::string_view> Agreement::Value(std::string_view role) const {
  const auto it = values_.find(role);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Agreement::Set(std::string_view role, std::optional<std::string_view> value) {
  const auto it = values_.find(role);
  if (!value) {
    if (it != values_.end()) values_.erase(it);
    return;
  }
  if (it != values_.end()) {
    it->second.assign(*value);
  } else {
    values_.emplace(std::string(role), std::string(*value));
  }
}

Agreement NewAgreement(const std::map<std::string, std::string>& values) {
  Agreement agreement;
  agreement.values_.insert(values.begin(), values.end());
  return agreement;
}

}  // namespace rvane::provider
