/*
 * Tells whether a refusal record refuses anything and gives its kind as text. A default record
 * counts as not refused, since its kind starts as NotRefused.
 */
#include "run/quick/refusal.h"

namespace rvane::run::quick {

bool RequestRefusal::Refused() const { return Kind != RequestRefusalKind::NotRefused; }

std::string_view String(RequestRefusalKind kind) {
  switch (kind) {
    case RequestRefusalKind::NotRefused: return "NotRefused";
    case RequestRefusalKind::UnknownGenerator: return "UnknownGenerator";
    case RequestRefusalKind::RoleNotRead: return "RoleNotRead";
    case RequestRefusalKind::UnreadableGender: return "UnreadableGender";
    case RequestRefusalKind::UnreadableDate: return "UnreadableDate";
    case RequestRefusalKind::CountNotPositive: return "CountNotPositive";
    case RequestRefusalKind::CountNotWhole: return "CountNotWhole";
    case RequestRefusalKind::Unavailable: return "Unavailable";
    case RequestRefusalKind::SettingNotRead: return "SettingNotRead";
    case RequestRefusalKind::SettingRefused: return "SettingRefused";
  }
  // Reached only by a number that is no enumerator. With no default label, compilers can warn when
  // a new kind lacks its case.
  return "unknown refusal kind";
}

}  // namespace rvane::run::quick
