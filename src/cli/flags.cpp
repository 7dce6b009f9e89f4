/*
 * Turns argument lists into switch states and values held by a FlagSet, whose flags must be
 * declared before parsing, directly or through DeclareLines. Parse walks the arguments from the
 * front and hands each step to parseOne, which moves the shared index forward and stores what it
 * read, ends the walk, or returns a refusal. The lookups then read the same map that parsing
 * filled. ParseAnywhere first sorts mixed arguments into flags and positionals, asking the set
 * which flags take a value, and runs Parse on the flags alone.
 */
#include "cli/flags.h"

#include <algorithm>

#include "domain/provider/show.h"
#include "shared/prose.h"

namespace rvane::cli {

const fault::Sentinel kSwitchGivenValue{"a switch given a value"};
const fault::Sentinel kValueMissing{"a value flag without its value"};
const fault::Sentinel kGivenTwice{"a value flag given twice"};

namespace {

// A flag as typed: "-h" for a one-letter name, "--json" for any other.
std::string spelled(const std::string& name) { return name.size() == 1 ? "-" + name : "--" + name; }

// A failure of the parser, with one of its five messages.
fault::Error refused(std::string message) { return fault::Error::New(fault::Kind::kUsage, std::move(message)); }

}  // namespace

std::optional<bool> ParseBool(const std::string& text) {
  static const char* const kTruths[] = {"1", "t", "T", "TRUE", "true", "True"};
  static const char* const kFalsehoods[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (const char* t : kTruths) {
    if (text == t) return true;
  }
  for (const char* f : kFalsehoods) {
    if (text == f) return false;
  }
  return std::nullopt;
}

std::vector<std::string> FlagLine::Spellings() const {
  std::vector<std::string> out;
  for (const std::string& name : names) out.push_back(spelled(name));
  return out;
}

std::string FlagLine::Shown() const {
  std::string shown = shared::Joined(Spellings());
  if (!isSwitch) shown += " <" + valueName + ">";
  return shown;
}

void DeclareLines(FlagSet& set, const std::vector<FlagLine>& lines) {
  for (const FlagLine& line : lines) {
    for (const std::string& name : line.names) {
      if (line.isSwitch) {
        set.Switch(name);
      } else {
        set.Value(name, line.fallback);
      }
    }
  }
}

// The pointer leads into a map entry, and std::map leaves its entries in place when others are
// added, so later declarations do not disturb it.
bool* FlagSet::Switch(const std::string& name) {
  flag& f = flags_[name];
  f.isSwitch = true;
  return &f.on;
}

std::string* FlagSet::Value(const std::string& name, std::string fallback) {
  flag& f = flags_[name];
  f.isSwitch = false;
  f.value = std::move(fallback);
  return &f.value;
}

bool FlagSet::Given(const std::string& name) const {
  auto it = flags_.find(name);
  return it != flags_.end() && it->second.given;
}

bool FlagSet::On(const std::string& name) const {
  auto it = flags_.find(name);
  return it != flags_.end() && it->second.isSwitch && it->second.on;
}

std::string FlagSet::ValueOf(const std::string& name) const {
  auto it = flags_.find(name);
  // A switch answers with an empty string here, just as On answers false for a value flag.
  if (it == flags_.end() || it->second.isSwitch) return {};
  return it->second.value;
}

bool FlagSet::TakesValue(const std::string& name) const {
  auto it = flags_.find(name);
  return it != flags_.end() && !it->second.isSwitch;
}

std::vector<std::string> FlagSet::Spellings() const {
  std::vector<std::string> out;
  for (const auto& [name, f] : flags_) out.push_back(spelled(name));
  // Sorted again because the map orders bare names: "h" comes before "json" there, but "-h" comes
  // after "--json" once the dashes are on.
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> FlagSet::Meant(const std::string& name) const {
  std::vector<std::string> names;
  for (const auto& [declared, f] : flags_) names.push_back(declared);
  const std::optional<std::string> meant = shared::Meant(name, names);
  if (!meant) return std::nullopt;
  return spelled(*meant);
}

fault::Status FlagSet::Parse(const std::vector<std::string>& args) {
  rest_.clear();
  failed_.clear();
  std::size_t at = 0;
  bool stop = false;
  while (at < args.size() && !stop) {
    // Each round moves the index on, sets stop or returns a failure, so the loop ends. After a
    // failure rest_ stays empty.
    if (fault::Status one = parseOne(args, at, stop); !one.ok()) return one;
  }
  rest_.assign(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  return fault::Ok();
}

fault::Status FlagSet::parseOne(const std::vector<std::string>& args, std::size_t& at, bool& stop) {
  const std::string& s = args[at];
  // A lone "-" and an empty argument count as non-flags. The index stays put, so the argument
  // becomes the first of rest_.
  if (s.size() < 2 || s[0] != '-') {
    stop = true;
    return fault::Ok();
  }
  std::size_t dashes = 1;
  if (s[1] == '-') {
    dashes = 2;
    if (s.size() == 2) {  // "--" ends the flags and is itself consumed
      ++at;
      stop = true;
      return fault::Ok();
    }
  }
  std::string name = s.substr(dashes);
  // Refused before failed_ is set, so bad syntax leaves no name behind.
  if (name.empty() || name[0] == '-' || name[0] == '=') return refused("bad flag syntax: " + s);
  ++at;

  std::optional<std::string> value;
  // Only the first "=" splits: "--out=a=b" gives out the value "a=b". "--out=" gives a present but
  // empty value, which differs from having none.
  if (const auto eq = name.find('='); eq != std::string::npos) {
    value = name.substr(eq + 1);
    name.resize(eq);
  }
  auto it = flags_.find(name);
  // Set before the checks below so that each of their refusals leaves the name for Failed; success
  // clears it again.
  failed_ = name;
  // Said as it was typed, dashes and all, rather than in the parser's own words.
  if (it == flags_.end()) return refused(s.substr(0, s.find('=')) + " is not a flag of " + name_);
  flag& f = it->second;
  if (f.isSwitch) {
    if (value) {
      const std::optional<bool> b = ParseBool(*value);
      if (!b) return refused("invalid boolean value " + provider::Quote(*value) + " for " + spelled(name) + ": parse error")
                         .Marked(kSwitchGivenValue);
      f.on = *b;
    } else {
      // A switch never looks at the next argument: in "--json false" the word "false" is a
      // non-flag and ends the parsing.
      f.on = true;
    }
  } else {
    if (!value) {
      if (at >= args.size()) return refused("flag needs an argument: " + spelled(name)).Marked(kValueMissing);
      // Taken whatever it looks like, so "--seed -5" stores "-5" and even "--" can be a value.
      value = args[at++];
    }
    // A fallback does not count as a first value, because given is still false until the flag has
    // been parsed once.
    if (f.given && f.value != *value) {
      return refused("flag given twice with different values: " + spelled(name) + " " + provider::Quote(f.value) +
                     " and " + provider::Quote(*value))
          .Marked(kGivenTwice);
    }
    f.value = *value;
  }
  f.given = true;
  failed_.clear();
  return fault::Ok();
}

Anywhere ParseAnywhere(FlagSet& set, const std::vector<std::string>& args) {
  Anywhere out;
  std::vector<std::string> flagList;
  std::size_t at = 0;
  for (; at < args.size(); ++at) {
    const std::string& arg = args[at];
    if (arg == "--") {
      ++at;
      break;
    }
    if (arg.size() >= 2 && arg[0] == '-') {
      flagList.push_back(arg);
      const std::size_t dashes = arg[1] == '-' ? 2 : 1;
      // The whole rest is looked up, so a flag written with "=" never takes the next argument.
      if (set.TakesValue(arg.substr(dashes)) && at + 1 < args.size()) flagList.push_back(args[++at]);
      continue;
    }
    out.rest.push_back(arg);
  }
  for (; at < args.size(); ++at) out.rest.push_back(args[at]);
  out.failure = set.Parse(flagList);
  return out;
}

}  // namespace rvane::cli
