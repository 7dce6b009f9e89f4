/*
 * Builds and judges thirteen-digit book numbers. IsbnOfDraw turns one draw into a whole number by
 * plain arithmetic, and GenerateInto only supplies the draw. Judging and mending share one
 * constant made of the shape test, which also settles the prefix, and the check rule; the block
 * test reuses that shape test before it reads the stem.
 */
#include "adapter/provider/intl/isbn.h"

#include <cstring>

#include "adapter/provider/intl/ean.h"
#include "adapter/provider/intl/verdicts.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"

namespace rvane::intl {
namespace {

// The steps of Validate before the check digit.
std::optional<std::string> shapeFault(std::string_view value) {
  if (value.size() != kIsbnLength) return "a book number is thirteen digits and " + IsLong(value);
  if (const auto at = toolkit::FirstNonDigit(value)) {
    return NotADigit(*at, value, "this scheme is numeric throughout");
  }
  // Must come before the 978/979 test, which a number beginning 9790 would pass.
  if (value.starts_with("9790")) {
    return provider::Show(value) +
           " begins 9790, which is the music number rather than the book number. Both are "
           "thirteen digits and both use this check digit, so the prefix is what separates them";
  }
  if (!value.starts_with("978") && !value.starts_with("979")) {
    return "a book number begins 978 or 979 and " + provider::Show(value) + " begins " +
           std::string(value.substr(0, 3));
  }
  return std::nullopt;
}

constexpr LastDigitChecks kChecks{"isbn", shapeFault, toolkit::GS1Check};

}  // namespace

std::vector<capability::Name> ISBN::Capabilities() const {
  return {capability::kIdentifierCheckDigit};
}

std::string IsbnOfDraw(std::int64_t draw) {
  const auto n = static_cast<std::uint64_t>(draw);
  char out[kIsbnLength];
  std::memcpy(out, "978", 3);
  // One draw carries both parts: 12345 splits into 123 and 45, giving stem 6700123 and the twelve
  // digits 978670012345, whose check digit is 4. The largest draw, 29899999, gives stem 6998999,
  // the last of the block.
  toolkit::PutDigits(out + 3, static_cast<std::uint64_t>(kIsbnUnallocatedFirst) + n / 100, 7);
  toolkit::PutDigits(out + 10, n % 100, 2);
  out[12] = toolkit::DigitChar(toolkit::GS1Check(std::string_view(out, 12)));
  return std::string(out, kIsbnLength);
}

fault::Status ISBN::GenerateInto(const provider::Ask& ask, std::string& value) const {
  value = IsbnOfDraw(toolkit::Draw(ask, ":isbn-body", kIsbnDrawnSpace));
  return fault::Ok();
}

provider::Verdict ISBN::Validate(std::string_view value) const { return kChecks.Validate(value); }

std::optional<std::string> ISBN::CheckDigits(std::string_view value) const { return kChecks.CheckDigits(value); }

fault::Result<std::string> ISBN::WithCheckDigits(std::string_view value) const { return kChecks.WithCheckDigits(value); }

std::vector<std::string> ISBN::Within() const { return {"ean"}; }

std::span<const provider::Scheme* const> ISBN::Wider() const {
  // Both are static because the returned span only views the array, and the array only points at
  // the scheme; neither may end with the call.
  static const EAN kEan;
  static const provider::Scheme* const kWider[] = {&kEan};
  return kWider;
}

bool ISBN::InUnallocatedBlock(std::string_view value) const {
  // The block lies under 978 alone, so a 979 number with the same seven digits after its prefix is
  // outside it.
  if (shapeFault(value) || !value.starts_with("978")) return false;
  // The shape test has passed, so these seven characters are digits; 9786998999991 gives 6998999,
  // which is still inside since both ends count.
  const auto stem = toolkit::ReadWhole(value.substr(3, 7));
  return stem && *stem >= static_cast<std::uint64_t>(kIsbnUnallocatedFirst) &&
         *stem <= static_cast<std::uint64_t>(kIsbnUnallocatedLast);
}

}  // namespace rvane::intl
