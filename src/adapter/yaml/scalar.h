#pragma once
// What a scalar of a recipe is: null, a boolean, a whole or decimal number, or text. One rule,
// written down here and applied to every scalar, decides which bare spellings are numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fault/result.h"

namespace rvane::yaml {

enum class ScalarKind : std::uint8_t { kNull, kBoolean, kInt, kUint, kDecimal, kText };

// A typed scalar. kInt holds whole numbers that fit a signed 64-bit value, kUint the larger ones
// that fit an unsigned one; whole numbers beyond both become kDecimal. Exponent records that a
// decimal was written with an exponent (1e13), which readers of whole numbers refuse.
struct Scalar {
  ScalarKind kind = ScalarKind::kNull;
  bool boolean = false;
  bool exponent = false;
  std::int64_t whole = 0;
  std::uint64_t wide = 0;
  double decimal = 0;
};

// The typing rule for a bare (plain, untagged) scalar:
//   null     "", "~", "null", "Null", "NULL"
//   boolean  "true", "True", "TRUE", "false", "False", "FALSE" (no yes/no/on/off)
//   whole    an optional sign, then decimal digits, "0x" hex, "0o" octal, "0b" binary, or a
//            leading "0" followed only by octal digits (read as octal, so 010 is 8); "_" may
//            stand between digits after the first. It is kInt when it fits, else kUint, else
//            kDecimal (the nearest double).
//   decimal  an optional sign, digits with a "." and/or an exponent (".5", "1.", "1e3",
//            "1.5E-3"), "_" between digits as above; ".inf", ".Inf", ".INF" with an optional
//            sign; ".nan", ".NaN", ".NAN"
//   text     everything else
// Leading-zero digits that include 8 or 9 ("08") are read as decimal digits.
Scalar TypeBare(std::string_view text);

// A scalar with its style and tag. Quoted and block scalars are text; a scalar with the
// non-specific tag "!" or tag:yaml.org,2002:str is text; tag:yaml.org,2002:{null,bool,int,float}
// must spell a value of that type by the bare rule (an int tag takes a decimal without a
// fraction, a float tag takes a whole number). Any other tag, or a spelling the tag does not
// fit, is refused with a plain error saying why the scalar cannot be converted.
fault::Result<Scalar> TypeScalar(std::string_view value, bool plain, std::string_view tag);

// The default form of a number in messages: a whole number in decimal; a decimal as the
// shortest text that reads back to the same value, with an exponent ("1e+06", "1e-05") when
// its decimal exponent is below -4 or at least 6; "+Inf", "-Inf", "NaN".
std::string NumberForm(const Scalar& scalar);

// A finite decimal as the shortest exact decimal in plain positional form (1e3 is "1000").
std::string PlainDecimal(double value);

}  // namespace rvane::yaml
