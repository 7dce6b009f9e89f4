/*
 * Splits, counts, checks and encodes UTF-8, and puts text into NFC through ICU. DecodeAt holds the
 * rules for bytes; CountRunes and WellFormed walk a text by the widths it returns, and Composed
 * hands ICU only text that WellFormed accepts. Nothing is kept between calls: Composed writes into
 * a string its caller lends.
 */
#include "shared/utf8.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

namespace rvane::shared {

Decoded DecodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(at);
  if (b0 < 0x80) return {b0, 1};
  std::size_t need;
  char32_t rune;
  // Only the second byte's range depends on the lead: E0 80 AF would come to U+002F, which one
  // byte already holds, so after E0 it starts at A0.
  unsigned char lo = 0x80, hi = 0xBF;  // the range the second byte must fall in
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    rune = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    rune = b0 & 0x0Fu;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    rune = b0 & 0x07u;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return {kInvalidRune, 1};
  }
  // What is left includes the lead byte, so it must exceed need: E2 82 leaves 2 with need 2, and
  // is refused before byte() reads past the end.
  if (text.size() - at <= need) return {kInvalidRune, 1};
  for (std::size_t i = 1; i <= need; ++i) {
    const unsigned char b = byte(at + i);
    const unsigned char low = i == 1 ? lo : 0x80, high = i == 1 ? hi : 0xBF;
    if (b < low || b > high) return {kInvalidRune, 1};
    // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    rune = (rune << 6) | (b & 0x3Fu);
  }
  return {rune, need + 1};
}

std::size_t CountRunes(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    at += b < 0x80 ? 1 : DecodeAt(text, at).width;
  }
  return count;
}

void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

bool ASCII(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool WellFormed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = DecodeAt(text, at);
    if (d.rune == kInvalidRune) return false;
    at += d.width;
  }
  return true;
}

std::string_view Composed(std::string_view text, std::string& scratch) {
  // Plain ASCII is its own NFC form.
  if (ASCII(text) || !WellFormed(text)) return text;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return text;
  const icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
  if (nfc->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) return text;
  // The check above may have left a failure in status, and ICU functions do nothing when handed
  // one, so it is cleared first.
  status = U_ZERO_ERROR;
  scratch.clear();
  icu::StringByteSink<std::string> sink(&scratch, static_cast<int32_t>(text.size()));
  nfc->normalizeUTF8(0, piece, sink, nullptr, status);
  if (U_FAILURE(status)) return text;
  return scratch;
}

}  // namespace rvane::shared
