#pragma once
// What the fields of one row already agree on: for each role ("gender", "birth_date") the
// value drawn for the field that plays it, so that a scheme can encode the same facts, and
// where that value was picked from, so that a scheme that knows the list reads what it holds
// of the entry at once.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvane::provider {

// Where a value was picked from: the list it is an entry of, by address, and its position in
// it; no list for a value that was not picked from one. It is a hint, never a second value: a
// reader that knows the list finds the entry at once, and one that does not looks the value up.
struct Origin {
  const void* List = nullptr;
  std::size_t Position = 0;
};

class Agreement {
 public:
  // No role at all.
  Agreement() = default;

  // The value for the role, and whether the role is present. The view is into the agreement's
  // own copy, valid as long as the agreement: asked once per drawn value, it copies nothing.
  std::optional<std::string_view> Value(std::string_view role) const;
  // The same, and into from where the value was picked from: no list when the role is absent
  // or its value was set without an origin.
  std::optional<std::string_view> Value(std::string_view role, Origin& from) const;

  // Sets the role to the value picked from origin, or removes the role when value is none. The
  // texts already held are reused, a removed role's included, so a row producer that agrees on
  // the same roles row after row stops allocating once they have grown to size.
  void Set(std::string_view role, std::optional<std::string_view> value, Origin origin = {});

  // The place of the role among those held, for SetAt and ClearAt: the role is added, absent,
  // when it is not held yet. A place stays the role's for as long as the agreement, and in its
  // copies.
  std::size_t Place(std::string_view role);
  // Set of the role at that place to a value, and to none: for a row producer that sets the
  // same roles row after row, without comparing their names each time.
  void SetAt(std::size_t place, std::string_view value, Origin origin);
  void ClearAt(std::size_t place);

  // The same roles present, each with the same value; origins are not compared.
  friend bool operator==(const Agreement& a, const Agreement& b);

 private:
  friend Agreement NewAgreement(const std::map<std::string, std::string>& values);
  // An agreement holds a role or three, asked for by every value drawn: a short list searched
  // in order beats any tree or table.
  struct entry {
    std::string role;
    std::string value;
    Origin origin;
    bool present = false;
  };
  const entry* find(std::string_view role) const;
  std::vector<entry> values_;
};

// An agreement holding a copy of values: later changes to the caller's map do not reach it.
Agreement NewAgreement(const std::map<std::string, std::string>& values);

}  // namespace rvane::provider
