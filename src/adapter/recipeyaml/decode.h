#pragma once
// The recipe reader: the bytes of a recipe file in, the Recipe with every problem and every
// unchecked declaration out, all at once. It never stops at the first problem and never fails.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::recipeyaml {

inline constexpr std::size_t kMaxSize = 262144;               // bytes, after a leading UTF-8 mark
inline constexpr std::int64_t kMaxNestingDepth = 64;          // brackets, dashes along a line
inline constexpr std::int64_t kMaxDeclarableLength = 1000000;  // the widest max_length
inline constexpr std::int64_t kExactWhole = 9007199254740992;  // 2^53: decimals exact up to here
// Mappings and sequences counted together, block or flow, with aliases expanded: room for a
// value nested kMaxNestingDepth brackets deep under the deepest keys a recipe has.
inline constexpr std::int64_t kMaxRealDepth = 128;
// Aliases may expand a recipe to this many times the nodes written (plus kAliasSlack).
inline constexpr std::int64_t kAliasGrowth = 4;
inline constexpr std::int64_t kAliasSlack = 10000;

// What the value generators say of a generator's settings (met by the value source).
class Settings {
 public:
  virtual ~Settings() = default;
  // No error when the generator takes that value for that setting; otherwise the refusal,
  // usually with a hint.
  virtual fault::Status CheckSetting(std::string_view generator, std::string_view setting,
                                     std::string_view value) const = 0;
  // The names of the settings the generator takes.
  virtual std::vector<std::string> SettingsOf(std::string_view generator) const = 0;
};

using LineMap = std::map<std::string, std::int64_t, std::less<>>;

struct Decoding {
  recipe::Recipe Recipe;                         // as far as it could be read
  std::vector<recipe::Problem> Problems;         // sorted by key path, then by message
  std::vector<recipe::Unchecked> Unchecked;      // sorted the same way
  LineMap Lines;                                 // key path to 1-based line

  bool Valid() const { return Problems.empty(); }
  // A new result refined by what the generators say of each field's settings; this one stays.
  Decoding ReadBy(const Settings& settings) const;
};

Decoding Decode(std::string_view data);

}  // namespace rvane::recipeyaml
