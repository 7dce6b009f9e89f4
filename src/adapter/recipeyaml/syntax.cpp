/*
 * Turns the error text of a failed YAML parse into one problem worded for whoever writes the
 * recipe. ReportSyntax splits the position off the first line of the error, then takes a clause
 * and a hint from the repeated-key pattern or from the first row of kSaid whose phrase occurs in
 * the message. For a bracket left open it scans the recipe again to find the line where it was
 * opened. An error without a usable position is reported without a line.
 */
#include "adapter/recipeyaml/syntax.h"

#include <re2/re2.h>

#include <charconv>
#include <vector>

#include "adapter/recipeyaml/reader.h"
#include "adapter/yaml/tokens.h"
#include "shared/text.h"

namespace rvane::recipeyaml {

namespace {

// Rows are tried from the top and the first phrase found anywhere in the message wins, so a phrase
// that contains another has to stand above it. The match is exact, case included. The last member,
// where given, is the bracket to look for.
constexpr Said kSaid[] = {
    {"double-quoted scalar without closing quote", "a quotation mark opened here is never closed",
     "end the value with the same quotation mark it begins with, on the same line"},
    {"single-quoted scalar without closing quote", "an apostrophe opened here is never closed",
     "end the value with the same apostrophe it begins with, on the same line"},
    {"tab character may not be used as indentation", "it is indented with a tab", "indent with spaces, two for each level"},
    {"invalid nested block mapping on the same line", "it has a colon YAML cannot place",
     "a key with a value on its line cannot have keys indented under it, and a value with a colon in it goes in "
     "quotation marks"},
    {"invalid multiline plain key", "it adds to a key that already has its value",
     "start each key on a line of its own, and indent lines under a key only when it has no value on its own line"},
    {"invalid indentation in mapping", "it does not line up with the lines above it",
     "indent it with as many spaces as the keys beside it, and start each key on a line of its own"},
    {"did not find expected key", "it is a list item among keys",
     "write it as a key with a colon, or move it under a key that holds a list"},
    {"could not find expected ':'", "its key has no colon after it", "end the key with a colon, as in entities:"},
    {"missing comma in flow mapping", "a { opened here is never closed", "close it with } before the end of the value",
     '{'},
    {"flow sequence without a closing bracket", "a [ opened here is never closed",
     "close it with ] before the end of the value", '['},
};

// Used when the error has no position or no row fits.
constexpr std::string_view kDefaultHint = "check the indentation and that every key ends with a colon";

// The line of the innermost bracket of that kind still open where the tokens of the text end;
// 0 when none is. Brackets inside quoted values and comments are no tokens.
std::int64_t openedOn(std::string_view text, char bracket) {
  const yaml::TokenKind opens = bracket == '{' ? yaml::TokenKind::kFlowMappingStart : yaml::TokenKind::kFlowSequenceStart;
  const yaml::TokenKind closes = bracket == '{' ? yaml::TokenKind::kFlowMappingEnd : yaml::TokenKind::kFlowSequenceEnd;
  std::vector<std::int64_t> open;
  (void)yaml::Scan(text, [&](const yaml::Token& t) {
    if (t.kind == opens) open.push_back(t.line);
    if (t.kind == closes && !open.empty()) open.pop_back();
    return true;
  });
  return open.empty() ? 0 : open.back();
}

}  // namespace

std::span<const Said> SyntaxSaid() { return kSaid; }

// The text has to be the one the error came from, since the line of an open bracket is looked up
// in it.
void ReportSyntax(Reader& r, std::string_view error, std::string_view text) {
  // The builder words a repeated key "duplicate key", as libfyaml does, and adds both places.
  static const RE2 kRepeatedKey("^duplicate key \"(.*)\" \\(first at \\[(\\d+):\\d+\\]\\)");
  std::string said(shared::TrimmedASCII(error.substr(0, error.find('\n'))));
  // Each tab becomes two characters, a backslash and a t, so the search moves on by two.
  for (std::size_t at = 0; (at = said.find('\t', at)) != std::string::npos; at += 2) said.replace(at, 1, "\\t");

  std::int64_t line = 0;
  std::string message = said;
  if (!said.empty() && said[0] == '[') {
    const std::size_t close = said.find(']');
    const std::size_t colon = said.find(':');
    if (close != std::string::npos && colon != std::string::npos && colon < close) {
      const std::string_view number = std::string_view(said).substr(1, colon - 1);
      std::int64_t n = 0;
      const auto [end, fault] = std::from_chars(number.data(), number.data() + number.size(), n);
      // The number has to be digits to its end, fit 64 bits and be above zero; otherwise line
      // stays 0 and the error is quoted whole.
      if (fault == std::errc{} && end == number.data() + number.size() && !number.empty() && n > 0) {
        line = n;
        message = std::string(shared::TrimmedASCII(std::string_view(said).substr(close + 1)));
      }
    }
  }
  if (line == 0) {
    r.report("", "the file is not valid YAML: " + said, {}, kDefaultHint);
    return;
  }
  std::string clause;
  std::string hint(kDefaultHint);
  std::string key;
  std::string first;
  if (RE2::PartialMatch(message, kRepeatedKey, &key, &first)) {
    clause = "it repeats the key " + key + " from line " + first;
    hint = "keep one of the two lines";
  } else {
    for (const auto& row : kSaid) {
      if (message.find(row.reader) != std::string::npos) {
        clause = row.clause;
        hint = row.hint;
        if (row.opened != 0) {
          // The reader may give up far below the bracket. If the scan finds none open, its own
          // line stands.
          if (const std::int64_t at = openedOn(text, row.opened); at > 0) line = at;
        }
        break;
      }
    }
  }
  std::string what = "line " + std::to_string(line) + " is not valid YAML";
  if (!clause.empty()) what += ": " + clause;
  what += " (the YAML reader says: " + message + ")";
  r.reportOn("", line, what, {}, hint);
}

}  // namespace rvane::recipeyaml
