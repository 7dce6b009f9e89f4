#pragma once
// What the fields of one row already agree on: for each role ("gender", "birth_date") the
// value drawn for the field that plays it, so that a scheme can encode the same facts.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rvane::provider {

class Agreement {
 public:
  // No role at all.
  Agreement() = default;

  // The value for the role, and whether the role is present. The view is into the agreement's
  // own copy, valid as long as the agreement: asked once per drawn value, it copies nothing.
  std::optional<std::string_view> Value(std::string_view role) const;

  // Sets the role to the value, or removes the role when value is none. The texts already held
  // are reused, so a row producer that agrees on the same roles row after row stops allocating
  // once they have grown to size.
  void Set(std::string_view role, std::optional<std::string_view> value);

  friend bool operator==(const Agreement&, const Agreement&) = default;

 private:
  friend Agreement NewAgreement(const std::map<std::string, std::string>& values);
  std::map<std::string, std::string, std::less<>> values_;
};

// An agreement holding a copy of values: later changes to the caller's map do not reach it.
Agreement NewAgreement(const std::map<std::string, std::string>& values);

}  // namespace rvane::provider
