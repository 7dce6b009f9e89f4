/*
 * Keeps a row's roles in a flat list searched from the front, where removing a role only marks its
 * entry absent. No entry is erased or reordered, so an index from Place stays the role's own.
 * Setting by name ends in SetAt or ClearAt too, so both ways leave the same state.
 */
#include "domain/provider/agreement.h"

namespace rvane::provider {

namespace {

// A role is a word of a few bytes, compared in place: a call of memcmp for each of the roles
// held, as every value drawn asks, costs more than the comparison.
bool sameRole(const std::string& held, std::string_view role) {
  if (held.size() != role.size()) return false;
  for (std::size_t i = 0; i < role.size(); ++i) {
    if (held[i] != role[i]) return false;
  }
  return true;
}

}  // namespace

const Agreement::entry* Agreement::find(std::string_view role) const {
  for (const entry& e : values_) {
    if (sameRole(e.role, role)) return &e;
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
    // Overwritten on a miss as well, so a caller reusing one Origin does not keep the list of an
    // earlier role.
    from = {};
    return std::nullopt;
  }
  from = e->origin;
  return e->value;
}

void Agreement::Set(std::string_view role, std::optional<std::string_view> value, Origin origin) {
  if (!value) {
    // Uses find, not Place, so that removing a role not held adds no entry for it.
    if (const entry* e = find(role)) ClearAt(static_cast<std::size_t>(e - values_.data()));
    return;
  }
  SetAt(Place(role), *value, origin);
}

std::size_t Agreement::Place(std::string_view role) {
  if (const entry* e = find(role)) return static_cast<std::size_t>(e - values_.data());
  values_.push_back(entry{std::string(role), std::string(), {}, false});
  return values_.size() - 1;
}

void Agreement::SetAt(std::size_t place, std::string_view value, Origin origin) {
  entry& e = values_[place];
  e.present = true;
  e.origin = origin;
  e.value.assign(value);
}

void Agreement::ClearAt(std::size_t place) {
  entry& e = values_[place];
  // The text stays for its room; readers must go by present, not by value.
  e.present = false;
  e.origin = {};
}

bool operator==(const Agreement& a, const Agreement& b) {
  // Tests one direction only, hence the two calls: with only city in a, and city and gender in b,
  // the first call passes and the second fails on gender. Entries held but absent are passed over.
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
