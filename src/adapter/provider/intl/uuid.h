#pragma once
// UUID, the universally unique identifier: generated as version 4 from the seed's digest, and
// judged by its written form, its variant (only the standard one is checked) and version.
//
// This scheme's operations cannot fail. Should one ever return an error, it is a plain error
// (fault::Error::Plain) whose text begins "uuid: ", which a caller wraps with the kind its
// situation has.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"

namespace rvane::intl {

inline constexpr std::size_t kUuidLength = 36;
inline constexpr std::array<std::size_t, 5> kUuidGroups = {8, 4, 4, 4, 12};
inline constexpr std::size_t kUuidVersionAt = 14;
inline constexpr std::size_t kUuidVariantAt = 19;

class UUID final : public provider::Scheme {
 public:
  std::vector<capability::Name> Capabilities() const override { return {}; }
  // Version 4, standard variant, lower case, from Bytes at the purpose + ":uuid"; cannot fail.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "uuid"; }
  provider::Verdict Validate(std::string_view value) const override;

  // Whether a well-written value is one no generator issues: the nil identifier (all 0) or the
  // largest (all f, either case).
  bool Unissued(std::string_view value) const;
};

}  // namespace rvane::intl
