#pragma once
// ISBN-13, the thirteen-digit book number: generated only in the unallocated block 978-67 to
// 978-69, judged by prefix (978 or 979, never the music number 9790) and GS1 check digit.
//
// Errors of this scheme's own operations are plain errors (fault::Error::Plain) whose text
// begins "isbn: "; they carry no kind, and a caller wraps them with the kind its situation has,
// so that none reaches the command line as an internal defect.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/provider/scheme.h"

namespace rvane::intl {

inline constexpr std::size_t kIsbnLength = 13;
inline constexpr std::int64_t kIsbnUnallocatedFirst = 6700000;
inline constexpr std::int64_t kIsbnUnallocatedLast = 6998999;
inline constexpr std::int64_t kIsbnUnallocatedCount = kIsbnUnallocatedLast - kIsbnUnallocatedFirst + 1;
inline constexpr std::int64_t kIsbnDrawnSpace = kIsbnUnallocatedCount * 100;
static_assert(kIsbnDrawnSpace == 29'900'000);

class ISBN final : public provider::Scheme,
                   public provider::CheckDigited,
                   public provider::Narrower {
 public:
  std::vector<capability::Name> Capabilities() const override;
  // "978", a seven-digit stem of the unallocated block, two free digits and the check digit.
  fault::Status GenerateInto(const provider::Ask& ask, std::string& value) const override;
  std::string ID() const override { return "isbn"; }
  provider::Verdict Validate(std::string_view value) const override;

  // The thirteenth digit of a number of book-number shape.
  std::optional<std::string> CheckDigits(std::string_view value) const override;
  // The number with the thirteenth digit made right; an error, with the reason Validate would
  // give, for a text that is not a book number apart from its check digit.
  fault::Result<std::string> WithCheckDigits(std::string_view value) const override;

  // {"ean"}: every book number is also an article number.
  std::vector<std::string> Within() const override;
  // The one EAN-13 scheme of Within.
  std::span<const provider::Scheme* const> Wider() const override;

  // Whether a book number of the right shape lies in the unallocated block this scheme draws
  // from (its check digit not judged).
  bool InUnallocatedBlock(std::string_view value) const;
};

// The book number a body draw below kIsbnDrawnSpace gives: "978", the stem 6700000 + draw / 100,
// the two digits draw mod 100 and the check digit.
std::string IsbnOfDraw(std::int64_t draw);

}  // namespace rvane::intl
