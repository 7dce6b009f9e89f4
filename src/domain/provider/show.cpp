#include "domain/provider/show.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "shared/prose.h"
#include "shared/utf8.h"

namespace rvane::provider {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, std::uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xFu];
}

// Letters, marks, numbers, punctuation and symbols, by their general category in the Unicode
// version ICU carries. Separators (Z*) and others (C*: controls, format, surrogates, private
// use, unassigned) are not printable; the ASCII space is let through by the caller.
bool printable(char32_t rune) {
  constexpr std::uint32_t kShown =
      U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(rune)) & kShown) != 0;
}

// codes: a printable character past ASCII is written as its escape too.
void appendRune(std::string& out, char32_t rune, std::string_view encoded, bool codes) {
  switch (rune) {
    case U'"':
      out += "\\\"";
      return;
    case U'\\':
      out += "\\\\";
      return;
    case U'\a':
      out += "\\a";
      return;
    case U'\b':
      out += "\\b";
      return;
    case U'\f':
      out += "\\f";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\v':
      out += "\\v";
      return;
    case U' ':
      out += ' ';
      return;
    default:
      break;
  }
  if (rune < 0x20 || rune == 0x7F) {
    out += "\\x";
    appendHex(out, rune, 2);
  } else if (printable(rune) && (rune < 0x80 || !codes)) {
    out += encoded;
  } else if (rune <= 0xFFFF) {
    out += "\\u";
    appendHex(out, rune, 4);
  } else {
    out += "\\U";
    appendHex(out, rune, 8);
  }
}

std::string quoted(std::string_view value, bool codes) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (std::size_t at = 0; at < value.size();) {
    const shared::Decoded d = shared::DecodeAt(value, at);
    if (d.rune == shared::kInvalidRune) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(value[at]), 2);
    } else {
      appendRune(out, d.rune, value.substr(at, d.width), codes);
    }
    at += d.width;
  }
  out += '"';
  return out;
}

// Whether two texts that differ would look alike to a reader: the same once both are in NFKC,
// which joins one text in its normalisation forms and the compatibility characters that are
// drawn alike (a ligature and its letters, a full-width letter and the letter).
bool lookAlike(std::string_view a, std::string_view b) {
  if (!shared::WellFormed(a) || !shared::WellFormed(b)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return false;
  const auto normal = [&](std::string_view text) {
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    nfkc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr, status);
    return out;
  };
  const std::string na = normal(a);
  const std::string nb = normal(b);
  return U_SUCCESS(status) && na == nb;
}

// The part of a value from where it parts from the other, quoted by its code points, and its
// length.
std::string from(std::string_view value, std::size_t at) {
  std::string out = at > 0 ? "..." : "";
  out += quoted(shared::Shorten(value.substr(at)), true);
  out += " (" + shared::Counted(static_cast<std::int64_t>(shared::CountRunes(value)), "character") + ")";
  return out;
}

}  // namespace

std::string Quote(std::string_view value) { return quoted(value, false); }

std::string QuoteCodes(std::string_view value) { return quoted(value, true); }

std::string Show(std::string_view value) { return Quote(shared::Shorten(value)); }

Apart ShowApart(std::string_view first, std::string_view second) {
  Apart out{Show(first), Show(second)};
  if (first == second) return out;
  if (out.First != out.Second && !lookAlike(first, second)) return out;
  // The first character where they differ, an undecodable byte counting as one.
  std::size_t at = 0;
  std::int64_t alike = 0;
  while (at < first.size() && at < second.size()) {
    const std::size_t width = shared::DecodeAt(first, at).width;
    if (first.substr(at, width) != second.substr(at, width)) break;
    at += width;
    ++alike;
  }
  return Apart{from(first, at), from(second, at), alike};
}

}  // namespace rvane::provider
