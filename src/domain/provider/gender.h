#pragma once
// Reading a gender as people write it ("K", "Kobieta", "male", "1"), for the schemes that
// encode one and for the messages that list what is accepted.

#include <optional>
#include <span>
#include <string_view>

#include "domain/provider/values.h"

namespace rvane::provider {

// The gender of a written spelling: surrounding white space trimmed, the text lower-cased by
// Unicode rules (so "MĘŻCZYZNA" is read), then looked up; none when the spelling is unknown.
std::optional<Gender> ParseGender(std::string_view written);

// Every accepted spelling, in byte order.
std::span<const std::string_view> GenderSpellings();

}  // namespace rvane::provider
