#include "domain/provider/show.h"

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

void appendRune(std::string& out, char32_t rune, std::string_view encoded) {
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
  } else if (printable(rune)) {
    out += encoded;
  } else if (rune <= 0xFFFF) {
    out += "\\u";
    appendHex(out, rune, 4);
  } else {
    out += "\\U";
    appendHex(out, rune, 8);
  }
}

}  // namespace

std::string Quote(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (std::size_t at = 0; at < value.size();) {
    const shared::Decoded d = shared::DecodeAt(value, at);
    if (d.rune == shared::kInvalidRune) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(value[at]), 2);
    } else {
      appendRune(out, d.rune, value.substr(at, d.width));
    }
    at += d.width;
  }
  out += '"';
  return out;
}

std::string Show(std::string_view value) { return Quote(shared::Shorten(value)); }

}  // namespace rvane::provider
