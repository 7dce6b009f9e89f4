#pragma once
// The values identifier schemes exchange with their callers: a verdict on a written value, and
// the dates, places and genders that schemes encode or link to.

#include <cstdint>
#include <string>
#include <string_view>

namespace rvane::provider {

// A scheme's judgement of a written value: valid; not valid, with the reason (a lower-case
// clause without a final full stop); or unsupported, for a form the scheme recognises and does
// not judge, which callers pass over rather than call wrong. Valid and Unsupported are never
// both set.
struct Verdict {
  bool Valid = false;
  bool Unsupported = false;
  std::string Reason{};  // why the value is not valid, or which form was not checked

  friend bool operator==(const Verdict&, const Verdict&) = default;
};

struct Date {
  std::int64_t Year = 0;
  std::int64_t Month = 0;
  std::int64_t Day = 0;

  friend bool operator==(const Date&, const Date&) = default;
};

struct Place {
  std::string Name{};    // a city or town
  std::string Region{};  // a state or voivodeship

  friend bool operator==(const Place&, const Place&) = default;
};

enum class Gender {
  kFemale,
  kMale,
};

// "female" or "male".
std::string_view String(Gender gender);

}  // namespace rvane::provider
