#include "domain/provider/agreement.h"

namespace rvane::provider {

const Agreement::entry* Agreement::find(std::string_view role) const {
  for (const entry& e : values_) {
    if (e.role == role) return &e;
  }
  return nullptr;
}

std::optional<std::string_view> Agreement::Value(std::string_view role) const {
  const entry* e = find(role);
  if (e == nullptr || !e->present) return std::nullopt;
  return e->value;
}

std::optional<std::string_view> Agreement::Value(std::string_view role, Origin& from) const {
  const entry* e = find(role);
  if (e == nullptr || !e->present) {
    from = {};
    return std::nullopt;
  }
  from = e->origin;
  return e->value;
}

void Agreement::Set(std::string_view role, std::optional<std::string_view> value, Origin origin) {
  entry* e = nullptr;
  for (entry& kept : values_) {
    if (kept.role == role) e = &kept;
  }
  if (e == nullptr) {
    if (!value) return;
    e = &values_.emplace_back(entry{std::string(role), std::string(), {}, false});
  }
  e->present = value.has_value();
  e->origin = value ? origin : Origin{};
  if (value) e->value.assign(*value);
}

bool operator==(const Agreement& a, const Agreement& b) {
  const auto within = [](const Agreement& one, const Agreement& other) {
    for (const Agreement::entry& e : one.values_) {
      if (e.present && other.Value(e.role) != std::optional<std::string_view>(e.value)) return false;
    }
    return true;
  };
  return within(a, b) && within(b, a);
}

Agreement NewAgreement(const std::map<std::string, std::string>& values) {
  Agreement agreement;
  for (const auto& [role, value] : values) agreement.Set(role, value);
  return agreement;
}

}  // namespace rvane::provider
