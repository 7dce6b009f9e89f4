/*
 * Looks up a mutator's settings by name and answers a value only when it is held as the very kind
 * asked for: nothing is converted, and another kind gives none just as a missing name does.
 */
#include "domain/mutator/mutator.h"

#include <variant>

namespace rvane::mutator {

const catalog::Scalar* Parameters::find(std::string_view name) const {
  // From the end: a later parameter of the same name replaces an earlier one.
  for (auto it = given_.rbegin(); it != given_.rend(); ++it)
    if (it->Name == name) return &it->Default;
  return nullptr;
}

std::optional<std::string_view> Parameters::Text(std::string_view name) const {
  const catalog::Scalar* value = find(name);
  if (value == nullptr) return std::nullopt;
  // A view into the string of the list given to the constructor, so it lasts no longer than that
  // list.
  if (const auto* text = std::get_if<std::string>(value)) return std::string_view(*text);
  return std::nullopt;
}

std::optional<std::int64_t> Parameters::Whole(std::string_view name) const {
  const catalog::Scalar* value = find(name);
  if (value == nullptr) return std::nullopt;
  if (const auto* whole = std::get_if<std::int64_t>(value)) return *whole;
  return std::nullopt;
}

}  // namespace rvane::mutator
