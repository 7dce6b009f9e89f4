#pragma once
// Why the quick engine will not serve a request: a record of what was refused and what would
// have been accepted. The engine words nothing; the command line turns a refusal into its message.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fault/error.h"

namespace rvane::run::quick {

enum class RequestRefusalKind : int {
  NotRefused = 0,
  UnknownGenerator = 1,  // Value: the name; Allowed: every generator name, sorted
  RoleNotRead = 2,       // Value: the generator; Role; Locale; Allowed: the generators reading Role
  UnreadableGender = 3,  // Value: the text; Role "gender"; Allowed: the accepted spellings
  UnreadableDate = 4,    // Value: the text; Role "birth_date"
  CountNotPositive = 5,  // Value: the count in decimal
  CountNotWhole = 6,     // Value: the text
  Unavailable = 7,       // Value: the generator; Locale; Allowed: the locales that can serve it
  SettingNotRead = 8,    // Value: the generator; Setting; Allowed: the generators taking Setting
  SettingRefused = 9,    // Value: the value; Setting; Reason: the setting check's failure
};

struct RequestRefusal {
  RequestRefusalKind Kind = RequestRefusalKind::NotRefused;
  std::string Value{};   // the generator's name, the rejected value or the count, by kind
  std::string Role{};
  std::string Locale{};  // as the request gave it, so empty when it named none
  std::vector<std::string> Allowed{};
  std::string Setting{};
  std::optional<fault::Error> Reason{};

  bool Refused() const;
};

// The kind's name as written in code ("UnknownGenerator"), for test output and defect reports.
std::string_view String(RequestRefusalKind kind);

}  // namespace rvane::run::quick
