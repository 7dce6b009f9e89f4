#pragma once
// The US ZIP code: drawn from the postal register so that it fits the city and region already
// drawn for the row; read in its five-digit and ZIP+4 forms; linked to the place of a code.
//
// WithDifferentPlace fails with plain errors whose text begins "postal: ". They have no kind of
// their own: the caller wraps them with the kind of its situation, so no kindless error
// reaches the command line as an internal defect.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/provider/us/register.h"
#include "domain/provider/scheme.h"
#include "domain/provider/ask.h"

namespace rvane::us {

// The digits of a five-digit ZIP code, the form Generate writes.
inline constexpr std::size_t kZipLength = 5;

class Postal final : public provider::Scheme, public provider::PostalLinked {
 public:
  // Over the built-in register.
  Postal() = default;
  // Over another register, which must outlive the scheme (tests build small ones).
  explicit Postal(const PostalRegistry& registry) : registry_(&registry) {}

  std::vector<capability::Name> Capabilities() const override;
  // A code of the agreed city in the agreed region, else of the region, else of the city in any
  // region, else any code of the register; one draw, never fails.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  // GenerateInto of an ask of these parts, for a value source that holds them apart: the
  // agreement is read where it lies rather than copied into an ask.
  void CodeInto(const seed::Draws& draws, const seed::Coordinate& at, const provider::Agreement& agreed,
                std::string& value) const;
  std::string ID() const override { return "US.postal"; }
  // 12345 or 12345-6789; the register is not consulted.
  provider::Verdict Validate(std::string_view value) const override;

  // The codes of the place in its region, or of the name in any region when the region is
  // empty; in register order.
  std::vector<std::string> CodesFor(const provider::Place& place) const override;
  // The place of a code of the register, written either way; none for anything else.
  std::optional<provider::Place> PlaceFor(std::string_view code) const override;
  // The next code in register order (wrapping round) whose place differs, with a ZIP+4 suffix
  // kept as it was.
  fault::Result<std::string> WithDifferentPlace(std::string_view code) const override;

  // The written forms, '#' for a digit.
  std::vector<std::string> Masks() const;

 private:
  const PostalRegistry& registry() const { return registry_ ? *registry_ : Registry(); }
  const PostalRegistry* registry_ = nullptr;
};

}  // namespace rvane::us
