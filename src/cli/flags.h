#pragma once
// The flag parser of the command line: long flags with one or two dashes, switches, values in
// the same argument after "=" or in the next one. Its five messages reach the user as the
// first line of a refusal, so their wording is fixed. A command names each of its flags once,
// in a table binding it to a field; the command record holds the table's lines, which the
// parser declares and the help prints, and the command reads its fields back from the table.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fault/result.h"

namespace rvane::cli {

// The marks of the parser's failures about a known flag, which a caller explains apart: a
// switch given a value that is not a truth value, a value flag with nothing after it, and a
// value flag given twice with different values.
extern const fault::Sentinel kSwitchGivenValue;
extern const fault::Sentinel kValueMissing;
extern const fault::Sentinel kGivenTwice;

// One line of a command's flag table: what the parser declares and the help prints, so that
// a flag is listed exactly where it is taken.
struct FlagLine {
  std::vector<std::string> names;  // without dashes, in printed order, such as "h" and "help"
  bool isSwitch = false;
  std::string valueName = {};      // "dir" in "--out <dir>"; empty for a switch
  std::string what = {};           // the help's one line
  std::string fallback = {};       // a value flag's value when not given

  // Each name as the user writes it: "-h" for a one-letter name, "--out" for the others.
  std::vector<std::string> Spellings() const;
  // As the help prints it: "-h, --help", "--out <dir>".
  std::string Shown() const;
};

class FlagSet {
 public:
  explicit FlagSet(std::string name) : name_(std::move(name)) {}

  // Declares a switch or a value flag; the returned pointer stays valid as long as the set.
  bool* Switch(const std::string& name);
  std::string* Value(const std::string& name, std::string fallback = "");

  // Parses flags from the front of args, stopping at the first argument that is not a flag
  // (or after "--"). A refusal is the USAGE failure of the first flag that fails, its message
  // one of the five, marked with one of the marks below where the flag is known. A flag that
  // takes a value keeps one: given again with another value, it is a failure naming both, since
  // keeping either would quietly drop what the other asked for; the same value again is taken.
  fault::Status Parse(const std::vector<std::string>& args);
  // The name (without dashes) the last failure of Parse was about; empty after a success and
  // for bad flag syntax.
  const std::string& Failed() const { return failed_; }
  // The spelling ("--out") of the declared flag most likely meant by an unknown name, as
  // shared::Meant finds it; none when no flag is near enough.
  std::optional<std::string> Meant(const std::string& name) const;
  // What Parse left: the first non-flag argument and everything after it.
  const std::vector<std::string>& Args() const { return rest_; }

  bool Given(const std::string& name) const;
  // The value of a declared flag (its default when not given); false or empty when undeclared.
  bool On(const std::string& name) const;
  std::string ValueOf(const std::string& name) const;
  bool TakesValue(const std::string& name) const;
  // Every name as the user writes it: "--name", and "-h" for the one-letter flag.
  std::vector<std::string> Spellings() const;
  const std::string& Name() const { return name_; }

 private:
  struct flag {
    bool isSwitch = false;
    bool on = false;
    std::string value;
    bool given = false;
  };
  fault::Status parseOne(const std::vector<std::string>& args, std::size_t& at, bool& stop);

  std::string name_;
  std::string failed_;
  std::map<std::string, flag> flags_;
  std::vector<std::string> rest_;
};

// A boolean as flags and the colour scan read it: 1, t, T, TRUE, true, True and the same for
// false; nothing for any other text.
std::optional<bool> ParseBool(const std::string& text);

// Flags anywhere among a command's arguments: every flag (with the value it takes from the next
// argument) is parsed by the set, every other argument is positional; "--" ends the flags.
struct Anywhere {
  fault::Status failure{};
  std::vector<std::string> rest;
};
Anywhere ParseAnywhere(FlagSet& set, const std::vector<std::string>& args);

// One flag of a command, bound to the field of Fields it fills: a value flag binds a string
// (and may have a default), a switch a bool. The table of a command lists them in help order.
template <typename Fields>
struct BoundFlag {
  std::string name = {};                  // without dashes, such as "out"
  std::string Fields::*value = nullptr;   // the field a value flag fills
  bool Fields::*on = nullptr;             // the field a switch fills
  std::string valueName = {};             // "dir" in "--out <dir>"; empty for a switch
  std::string what = {};                  // the help's one line
  std::string fallback = {};              // a value flag's value when not given
};
template <typename Fields>
using FlagTable = std::vector<BoundFlag<Fields>>;

// Declares in set every flag of the lines.
void DeclareLines(FlagSet& set, const std::vector<FlagLine>& lines);

// Every bound field filled from the parsed set.
template <typename Fields>
void ReadAll(const FlagSet& set, const FlagTable<Fields>& table, Fields& into) {
  for (const BoundFlag<Fields>& f : table) {
    if (f.on) {
      into.*f.on = set.On(f.name);
    } else {
      into.*f.value = set.ValueOf(f.name);
    }
  }
}

// The lines of a table, in its order: what the command record holds of its flags.
template <typename Fields>
std::vector<FlagLine> LinesOf(const FlagTable<Fields>& table) {
  std::vector<FlagLine> lines;
  for (const BoundFlag<Fields>& f : table) {
    lines.push_back({.names = {f.name}, .isSwitch = f.on != nullptr, .valueName = f.valueName, .what = f.what,
                     .fallback = f.fallback});
  }
  return lines;
}

}  // namespace rvane::cli
