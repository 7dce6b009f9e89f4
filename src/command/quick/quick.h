#pragma once
// The engine of the quick command: values of one named generator, with no recipe and nothing
// written to disk. Check says whether what the user wants can be served, and words the refusal
// when it cannot; Each hands the values, in order, to a callback. Value n is the same whatever
// the count, so a longer run extends a shorter one.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fault/result.h"

namespace rvane::command::quick {

// What the user asked quick for: which values, how many, and what they must agree with.
struct Wanted {
  std::string Generator{};
  std::string Locale{};  // as given; empty stands for "en-US"
  std::string Seed{};    // always filled by the caller, drawn or given
  std::map<std::string, std::string> Agrees{};  // role ("gender", "birth_date") to value
  std::int64_t Count = 0;
  std::map<std::string, std::string> Settings{};  // setting name to value
};

// The shape of every drawn seed: eight bytes as sixteen hexadecimal digits.
inline constexpr std::string_view kDrawnSeedShape = "0000000000000000";

// Eight bytes from the system's random source as sixteen lower-case hexadecimal digits, high
// half of each byte first. A RUNTIME failure "cannot draw a seed" when the source fails.
fault::Result<std::string> NewSeed();
// The same, from the given source of bytes; NewSeed passes the system's. The fill must fill
// the whole span or fail.
fault::Result<std::string> NewSeedFrom(const std::function<fault::Status(std::span<unsigned char>)>& fill);

// The text read as a decimal whole number: an optional sign, then digits only, within the
// signed 64-bit range. Anything else is refused (USAGE), a number past that range as one no
// machine could count to. The sign is not judged here; Check refuses a count below one.
fault::Result<std::int64_t> CountFrom(std::string_view text);

// The first reason what is wanted cannot be served, a USAGE refusal worded for the command line
// with its reason, what is allowed and what to try: the generator's name, the count, the
// locale, the values it is to agree with and then its settings.
fault::Status Check(const Wanted& wanted);

// Produces the values in order and hands each to take. The first failure, of the value source
// or of take, is returned at once; values already taken stay taken.
fault::Status Each(const Wanted& wanted, const std::function<fault::Status(std::string_view)>& take);

// Every spelling of a gender the engine accepts, in byte order.
std::vector<std::string> AcceptedGenders();
// The names of every generator setting: one command-line flag each.
std::vector<std::string> SettingNames();
// The locales this build carries word lists for, sorted.
std::vector<std::string> Locales();

}  // namespace rvane::command::quick
