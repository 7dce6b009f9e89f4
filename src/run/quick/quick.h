#pragma once
// The engine of the quick command: values of one named generator, with no recipe and nothing
// written to disk. Check says whether a request can be served; Each hands its values, in order,
// to a callback. Value n of a request is the same whatever its count, so a longer run extends a
// shorter one.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fault/result.h"
#include "run/quick/refusal.h"

namespace rvane::run::quick {

struct Request {
  std::string Generator{};
  std::string Locale{};  // as given; empty stands for "en-US"
  std::string Seed{};    // always filled by the caller, drawn or given
  std::map<std::string, std::string> Agrees{};  // role ("gender", "birth_date") to value
  std::int64_t Count = 0;
  std::map<std::string, std::string> Settings{};  // setting name to value
};

// The shape of every drawn seed: eight bytes as sixteen hexadecimal digits.
inline constexpr std::string_view DrawnSeedShape = "0000000000000000";

// Eight bytes from the system's random source as sixteen lower-case hexadecimal digits, high
// half of each byte first. A RUNTIME failure "cannot draw a seed" when the source fails.
fault::Result<std::string> NewSeed();
// The same, from the given source of bytes; NewSeed passes the system's. The fill must fill
// the whole span or fail.
fault::Result<std::string> NewSeedFrom(const std::function<fault::Status(std::span<unsigned char>)>& fill);

// The text read as a decimal whole number: an optional sign, then digits only, within the
// signed 64-bit range. Anything else gives 0 and a CountNotWhole refusal carrying the text.
// The sign is not judged here; Check refuses a count below one.
std::pair<std::int64_t, RequestRefusal> CountFrom(std::string_view text);

// The first reason the request cannot be served, or a refusal of kind NotRefused.
RequestRefusal Check(const Request& request);

// Produces the request's values in order and hands each to take. The first failure, of the
// value source or of take, is returned at once; values already taken stay taken.
fault::Status Each(const Request& request, const std::function<fault::Status(std::string_view)>& take);

// Every spelling of a gender the engine accepts, in byte order.
std::vector<std::string> AcceptedGenders();
// The names of every generator setting: one command-line flag each.
std::vector<std::string> SettingNames();
// The locales this build carries word lists for, sorted.
std::vector<std::string> Locales();

}  // namespace rvane::run::quick
