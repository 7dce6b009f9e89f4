/*
 * Turns the spelling of a YAML scalar into a typed value, and numbers back into text. TypeBare
 * tries the null and boolean words first, then the whole shape, the decimal shape, infinity and
 * NaN, and what is left is text. The shape checks settle validity before a conversion starts, so
 * wholeOf and readDouble take well-formed digits for granted and report no errors. TypeScalar lays
 * style and tag over that result and is the one step that can refuse a value. NumberForm and
 * PlainDecimal go the other way.
 */
#include "adapter/yaml/scalar.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rvane::yaml {

namespace {

// Letters count in base 16 alone; '8' passes in base 10 and fails in base 8, which is how "08" is
// kept from being octal.
bool digitIn(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0' < base;
  if (base == 16) return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return false;
}

// Expects a character digitIn has accepted: what is neither 0-9 nor a-f falls through to the
// uppercase sum, where 'F' gives 15.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Digits of the base with "_" allowed after the first digit; at least one digit.
bool digitsOf(std::string_view text, int base) {
  if (text.empty() || !digitIn(text[0], base)) return false;
  for (char c : text) {
    if (c != '_' && !digitIn(c, base)) return false;
  }
  return true;
}

// Splits a body without its sign into base and digits: "0x1F" gives 16 and "1F". A bare "0x" is
// too short for the prefix branch and then fails the decimal check on its x. The outputs have a
// meaning only when the result is true.
bool wholeShape(std::string_view body, int& base, std::string_view& digits) {
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'o' || body[1] == 'b')) {
    base = body[1] == 'x' ? 16 : body[1] == 'o' ? 8 : 2;
    digits = body.substr(2);
    return digitsOf(digits, base);
  }
  if (!digitsOf(body, 10)) return false;
  digits = body;
  base = 10;
  if (body.size() > 1 && body[0] == '0' && digitsOf(body, 8)) base = 8;  // 010 is 8
  return true;
}

// [digits] ["." [digits]] [e [sign] digits], with a digit somewhere before the exponent and a
// point or an exponent present.
bool decimalShape(std::string_view body, bool& exponent) {
  std::size_t at = 0;
  std::size_t mantissa = 0;
  bool point = false;
  exponent = false;
  auto run = [&](bool first) {
    std::size_t count = 0;
    while (at < body.size() && ((body[at] >= '0' && body[at] <= '9') || (body[at] == '_' && !(first && count == 0)))) {
      // Underscores are stepped over but not counted, so "1_000" adds 4 to the mantissa.
      if (body[at] != '_') ++count;
      ++at;
    }
    return count;
  };
  if (at < body.size() && body[at] == '_') return false;
  mantissa += run(true);
  if (at < body.size() && body[at] == '.') {
    point = true;
    ++at;
    if (at < body.size() && body[at] == '_') return false;
    mantissa += run(true);
  }
  // A lone "." and "e5" have no digit by now and become text, while "1." and ".5" have one and go
  // on.
  if (mantissa == 0) return false;
  if (at < body.size() && (body[at] == 'e' || body[at] == 'E')) {
    exponent = true;
    ++at;
    if (at < body.size() && (body[at] == '+' || body[at] == '-')) ++at;
    const std::size_t start = at;
    while (at < body.size() && body[at] >= '0' && body[at] <= '9') ++at;
    // "1e" and "1e+" end here; an underscore straight after the mark does too, since the exponent
    // takes plain digits.
    if (at == start) return false;
  }
  // Unread characters refuse the whole body: "0.1.2" stops at its second point.
  return at == body.size() && (point || exponent);
}

// The digits without "_", with the sign in front when it is a minus, for from_chars.
std::string cleaned(std::string_view digits, bool negative) {
  std::string out;
  out.reserve(digits.size() + 1);
  if (negative) out.push_back('-');
  for (char c : digits) {
    if (c != '_') out.push_back(c);
  }
  return out;
}

// Takes the output of cleaned, because from_chars accepts neither a leading plus nor an
// underscore. The shape is already checked, so the end position is not needed.
double readDouble(const std::string& text) {
  double value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when it is out of range: it is infinite, or nought
    // when the exponent is negative or the digits begin with a point.
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = std::string_view(text).substr(negative ? 1 : 0);
    const bool tiny = (e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-') ||
                      mantissa.starts_with("0.") || mantissa.starts_with(".");
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  (void)end;
  return value;
}

// Builds the exact magnitude in 64 bits and a running double beside it, then picks the narrowest
// kind that holds the signed value.
Scalar wholeOf(std::string_view digits, int base, bool negative) {
  Scalar out;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  double approximate = 0;
  for (char c : digits) {
    if (c == '_') continue;
    const auto d = static_cast<std::uint64_t>(digitValue(c));
    const auto b = static_cast<std::uint64_t>(base);
    approximate = approximate * base + static_cast<double>(d);
    // Tests before multiplying, as unsigned arithmetic would wrap silently. For
    // 18446744073709551616 the magnitude is 1844674407370955161 when the last 6 arrives, above the
    // limit of 1844674407370955160. The flag is never cleared, so later digits cannot undo it.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / b) overflow = true;
    if (!overflow) magnitude = magnitude * b + d;
  }
  constexpr std::uint64_t kLowest = std::uint64_t{1} << 63;  // magnitude of INT64_MIN
  if (!overflow && !negative && magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    out.kind = ScalarKind::kInt;
    out.whole = static_cast<std::int64_t>(magnitude);
  } else if (!overflow && negative && magnitude <= kLowest) {
    out.kind = ScalarKind::kInt;
    // The lowest value is returned directly: its magnitude does not fit a positive int64_t, so
    // negating after the cast would overflow.
    out.whole = magnitude == kLowest ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  } else if (!overflow && !negative) {
    out.kind = ScalarKind::kUint;
    out.wide = magnitude;
  } else {
    out.kind = ScalarKind::kDecimal;
    // Decimal digits are read again as a whole, since the running sum may round at every step.
    // Negative numbers below the signed range also come here, because kUint has no sign.
    out.decimal = base == 10 ? readDouble(cleaned(digits, negative)) : (negative ? -approximate : approximate);
  }
  return out;
}

}  // namespace

Scalar TypeBare(std::string_view text) {
  Scalar out;
  // The empty text has to leave here, before text[0] is read below.
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL") return out;
  if (text == "true" || text == "True" || text == "TRUE" || text == "false" || text == "False" || text == "FALSE") {
    out.kind = ScalarKind::kBoolean;
    out.boolean = text[0] == 't' || text[0] == 'T';
    return out;
  }
  const bool negative = text[0] == '-';
  // One sign is taken off at most, so "--5" keeps a minus in the body, fails both shapes and is
  // text.
  const std::string_view body = (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
  int base = 10;
  std::string_view digits;
  if (wholeShape(body, base, digits)) return wholeOf(digits, base, negative);
  bool exponent = false;
  if (decimalShape(body, exponent)) {
    out.kind = ScalarKind::kDecimal;
    out.exponent = exponent;
    out.decimal = readDouble(cleaned(body, negative));
    return out;
  }
  if (body == ".inf" || body == ".Inf" || body == ".INF") {
    out.kind = ScalarKind::kDecimal;
    out.decimal = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return out;
  }
  // Compared with the whole text rather than the body, so "-.nan" is text although "-.inf" is a
  // number.
  if (text == ".nan" || text == ".NaN" || text == ".NAN") {
    out.kind = ScalarKind::kDecimal;
    out.decimal = std::numeric_limits<double>::quiet_NaN();
    return out;
  }
  out.kind = ScalarKind::kText;
  return out;
}

fault::Result<Scalar> TypeScalar(std::string_view value, bool plain, std::string_view tag) {
  Scalar text;
  text.kind = ScalarKind::kText;
  // Style decides only when there is no tag; with an int tag a quoted "10" is still read as the
  // number 10.
  if (tag.empty()) return plain ? TypeBare(value) : text;
  if (tag == "!" || tag == "tag:yaml.org,2002:str") return text;
  const Scalar bare = TypeBare(value);
  const auto fits = [&](bool ok) -> fault::Result<Scalar> {
    if (ok) return bare;
    return fault::Error::Plain("the value \"" + std::string(value) + "\" cannot be read as " + std::string(tag));
  };
  if (tag == "tag:yaml.org,2002:null") return fits(bare.kind == ScalarKind::kNull);
  if (tag == "tag:yaml.org,2002:bool") return fits(bare.kind == ScalarKind::kBoolean);
  if (tag == "tag:yaml.org,2002:int") {
    // "1.0" passes and stays kDecimal, so callers must not expect kInt from an int tag. The finite
    // test is needed because infinity equals its own truncation.
    if (bare.kind == ScalarKind::kDecimal && std::isfinite(bare.decimal) && std::trunc(bare.decimal) == bare.decimal &&
        !bare.exponent) {
      return fits(true);
    }
    return fits(bare.kind == ScalarKind::kInt || bare.kind == ScalarKind::kUint);
  }
  if (tag == "tag:yaml.org,2002:float") {
    if (bare.kind == ScalarKind::kInt || bare.kind == ScalarKind::kUint) {
      Scalar decimal;
      decimal.kind = ScalarKind::kDecimal;
      // Whole numbers beyond 2^53 may be rounded here, as a double has 53 bits of precision.
      decimal.decimal = bare.kind == ScalarKind::kInt ? static_cast<double>(bare.whole) : static_cast<double>(bare.wide);
      return decimal;
    }
    return fits(bare.kind == ScalarKind::kDecimal);
  }
  return fault::Error::Plain("the tag " + std::string(tag) + " is not one this reader knows");
}

// Kinds that are not numbers give an empty string.
std::string NumberForm(const Scalar& scalar) {
  char buffer[64];
  switch (scalar.kind) {
    case ScalarKind::kInt: {
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, scalar.whole);
      return std::string(buffer, r.ptr);
    }
    case ScalarKind::kUint: {
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, scalar.wide);
      return std::string(buffer, r.ptr);
    }
    case ScalarKind::kDecimal:
      break;
    default:
      return {};
  }
  const double v = scalar.decimal;
  // NaN and infinity must leave before the search for 'e' below, since their printed forms contain
  // none.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  // The shortest digits decide the exponent; the form follows from it.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  const std::string_view sci(buffer, static_cast<std::size_t>(r.ptr - buffer));
  const std::size_t e = sci.find('e');
  int exponent = 0;
  // The plus is skipped because from_chars rejects it, while a minus is read: "1e+06" gives 6 and
  // "1e-05" gives -5.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  if (exponent < -4 || exponent >= 6) return std::string(sci);
  return PlainDecimal(v);
}

// The largest finite double has 309 digits before the point, which is why the buffer is much
// longer than the one in NumberForm.
std::string PlainDecimal(double value) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (r.ec != std::errc{}) return {};
  return std::string(buffer, r.ptr);
}

}  // namespace rvane::yaml
