#pragma once
// The oracle of the recipe reader's fuzz target: any bytes go to the reader, which must return
// with its problems sorted by key path, then by message (kProblemsSorted), and with the seed and
// locale in place, given or by default (kDefaults). The reader is given, so that a test can
// plant a fault in it and see the check fire. Test code: the fuzz target and the tests of the
// oracles link it.

#include <functional>
#include <string_view>

#include "adapter/recipeyaml/decode.h"
#include "testkit/fuzz.h"

namespace rvane::recipeyaml::fuzz {

inline constexpr std::string_view kProblemsSorted = "the problems sorted by key path, then by message";
inline constexpr std::string_view kDefaults = "the seed and the locale in place";

using Reader = std::function<Decoding(std::string_view)>;

// The recipe reader itself.
Reader TheReader();

testkit::Verdict Judge(std::string_view bytes, const Reader& read);

}  // namespace rvane::recipeyaml::fuzz
