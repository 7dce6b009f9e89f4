/*
 * Compares two UTF-8 strings for equality without regard to case, one code point at a time,
 * decoding only where a side is not ASCII. Each side advances by its own width, so strings of
 * different byte lengths can still match.
 */
#include <unicode/uchar.h>

#include "adapter/json/read.h"
#include "shared/utf8.h"

namespace rvane::json {

namespace {

char32_t folded(char32_t rune) {
  if (rune < 0x80) return rune >= 'A' && rune <= 'Z' ? rune + ('a' - 'A') : rune;
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(rune), U_FOLD_CASE_DEFAULT));
}

}  // namespace

bool EqualFold(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (ca < 0x80 && cb < 0x80) {  // the common case: both ASCII
      if (ca != cb && folded(ca) != folded(cb)) return false;
      ++i;
      ++j;
      continue;
    }
    const shared::Decoded da = shared::DecodeAt(a, i);
    const shared::Decoded db = shared::DecodeAt(b, j);
    if (da.rune == shared::kInvalidRune || db.rune == shared::kInvalidRune) {
      // An invalid byte matches only the same invalid byte.
      if (da.rune != db.rune || ca != cb) return false;
    } else if (da.rune != db.rune && folded(da.rune) != folded(db.rune)) {
      return false;
    }
    i += da.width;
    j += db.width;
  }
  // Bytes left over on one side mean that one string only begins the other, as "row" begins
  // "rows", and that is no match.
  return i == a.size() && j == b.size();
}

}  // namespace rvane::json
