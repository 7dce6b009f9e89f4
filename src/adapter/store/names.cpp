/*
 * Judges whether a string may become one file of a run, and whether it can stand beside the names
 * the run already has. UsableName looks at one name alone, while Names remembers admitted names
 * under their case-folded form, so a single lookup finds both exact repeats and case collisions.
 * CheckNames runs the two over a list in order and stops at the first refusal. It works on strings
 * alone, and each refusal is of kind kConfig.
 */
#include "adapter/store/names.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>

#include "adapter/store/paths.h"
#include "domain/provider/show.h"
#include "fault/error.h"
#include "shared/utf8.h"

namespace rvane::store {

// Entries must stay in upper case: isDevice raises the stem to capitals before comparing, so a
// lower-case entry would never match.
const std::vector<std::string_view> kDevices = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

namespace {

using fault::Error;
using fault::Kind;

// The same text is searched for and printed in the message, so a character added here changes
// both.
constexpr std::string_view kForbidden = "<>:\"/\\|?*";
constexpr const char* kRename = "rename the entity";

// The longest companion is "." + name + "." + ten digits + ".part", and a file name has at most
// 255 bytes almost everywhere; a longer name would pass here and fail when it is claimed.
constexpr std::size_t kLongestName = 255 - 17;

// The device part of a name: up to its first dot, unless the dot is its first character.
bool isDevice(std::string_view name) {
  // A leading dot does not end the stem: ".con" is compared whole and passes, while
  // "aux.corrupted.csv" is cut to "aux" and refused.
  std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos) dot = name.size();
  std::string stem(name.substr(0, dot));
  // Only a to z are raised, whatever the locale, so the bytes of multi-byte characters stay as
  // they are.
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end();
}

// Characters past U+10FFFF stand for bytes that are not UTF-8, each for itself.
constexpr char32_t kByteBase = 0x110000;

std::u32string folded(std::string_view name) {
  std::u32string out;
  for (std::size_t at = 0; at < name.size();) {
    const shared::Decoded next = shared::DecodeAt(name, at);
    if (next.rune == shared::kInvalidRune) {
      // Byte 0xFF becomes 0x1100FF, which no real character can equal. Without the unsigned cast,
      // a byte from 0x80 up would be negative where char is signed and land below the base.
      out.push_back(kByteBase + static_cast<unsigned char>(name[at]));
    } else {
      out.push_back(static_cast<char32_t>(u_foldCase(static_cast<UChar32>(next.rune), U_FOLD_CASE_DEFAULT)));
    }
    // The loop ends only because the width is at least one, also for a byte that does not decode.
    at += next.width;
  }
  return out;
}

}  // namespace

fault::Status UsableName(std::string_view name) {
  if (name.empty()) return Error::New(Kind::kConfig, "an entity with no name cannot become a file");
  if (name.find_first_of(kForbidden) != std::string_view::npos) {
    return Error::New(Kind::kConfig, provider::Show(name) + " cannot be a file name because of the characters " +
                                        std::string(kForbidden))
        .DoInstead(kRename);
  }
  if (name.find('\0') != std::string_view::npos) {
    return Error::New(Kind::kConfig, "a name carrying a zero byte cannot become a file");
  }
  // Names with a slash were turned away above, so this is chiefly for "." and "..", which the
  // trailing-dot check below would otherwise refuse with a less fitting message.
  if (name == "." || name == ".." || paths::Base(name) != name) {
    return Error::New(Kind::kConfig, provider::Show(name) +
                                        " is a path rather than a name, and a dataset never writes outside the "
                                        "directory it was given")
        .DoInstead(kRename);
  }
  if (isDevice(name)) {
    return Error::New(Kind::kConfig, provider::Show(name) + " is the name of a device rather than of a file")
        .DoInstead(kRename);
  }
  // back() needs a name that is not empty, which the first check ensures.
  if (name.back() == '.' || name.back() == ' ') {
    return Error::New(Kind::kConfig, provider::Show(name) +
                                        " ends in a dot or a space, which some systems drop, so the file would "
                                        "end up under a different name than the one asked for")
        .DoInstead(kRename);
  }
  // The limit counts bytes, not characters: 120 letters of two bytes each make 240 and are
  // refused, though 238 plain ones pass.
  if (name.size() > kLongestName) {
    return Error::New(Kind::kConfig, provider::Show(name) + " is too long to become a file: with the files a run " +
                                        "keeps beside it while it writes, a name has room for " +
                                        std::to_string(kLongestName) + " bytes")
        .DoInstead(kRename);
  }
  return fault::Ok();
}

fault::Status Names::Check(std::string_view name) const {
  const auto found = folded_.find(folded(name));
  if (found == folded_.end()) return fault::Ok();
  // Equal keys mean a clash either way; the stored spelling tells which. With "customers.csv"
  // admitted, "Customers.CSV" finds the same key but differs as written, so it gets the second
  // message.
  if (found->second == name) {
    return Error::New(Kind::kConfig, "this run writes " + std::string(name) +
                                        " twice, because an entity is named after a file the run itself leaves "
                                        "beside the data. One of the two would replace the other and nothing "
                                        "would say so")
        .DoInstead(kRename);
  }
  return Error::New(Kind::kConfig, "this run writes " + found->second + " and " + std::string(name) +
                                      ", whose names differ only in the case of their letters. On a system that "
                                      "does not tell capitals apart one would replace the other and nothing "
                                      "would say so")
      .DoInstead(kRename);
}

// emplace keeps an entry that is already there, so admitting a colliding name without Check would
// silently leave the first spelling in place.
void Names::Admit(std::string_view name) { folded_.emplace(folded(name), std::string(name)); }

fault::Status CheckNames(const std::vector<std::string>& names) {
  Names seen;
  for (const std::string& name : names) {
    if (fault::Status usable = UsableName(name); !usable) return usable;
    if (fault::Status alone = seen.Check(name); !alone) return alone;
    // Admitted only after Check, since a name recorded earlier would be found as its own repeat.
    seen.Admit(name);
  }
  return fault::Ok();
}

}  // namespace rvane::store
