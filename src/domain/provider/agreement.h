#pragma once
// What the fields of one row already agree on: for each role ("gender", "birth_date") the
// value drawn for the field that plays it, so that a scheme can encode the same facts.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvane::provider {

class Agreement {
 public:
  // No role at all.
  Agreement() = default;

  // The value for the role, and whether the role is present. The view is into the agreement's
  // own copy, valid as long as the agreement: asked once per drawn value, it copies nothing.
  std::optional<std::string_view> Value(std::string_view role) const;

  // Sets the role to the value, or removes the role when value is none. The texts already held
  // are reused, a removed role's included, so a row producer that agrees on the same roles row
  // after row stops allocating once they have grown to size.
  void Set(std::string_view role, std::optional<std::string_view> value);

  // The same roles present, each with the same value.
  friend bool operator==(const Agreement& a, const Agreement& b);

 private:
  friend Agreement NewAgreement(const std::map<std::string, std::string>& values);
  // An agreement holds a role or three, asked for by every value drawn: a short list searched
  // in order beats any tree or table.
  struct entry {
    std::string role;
    std::string value;
    bool present = false;
  };
  const entry* find(std::string_view role) const;
  std::vector<entry> values_;
};

// An agreement holding a copy of values: later changes to the caller's map do not reach it.
Agreement NewAgreement(const std::map<std::string, std::string>& values);

}  // namespace rvane::provider
