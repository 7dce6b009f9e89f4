/*
 * Tells whether a quick request was turned down and gives the kind of refusal as text, spelled
 * like its enumerator.
 */
#include "quick/refusal.h"

namespace rvane::quick {

bool Refusal::Refused() const { return Kind != RefusalKind::NotRefused; }

std::string_view String(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::NotRefused: return "NotRefused";
    case RefusalKind::UnknownGenerator: return "UnknownGenerator";
    case RefusalKind::RoleNotRead: return "RoleNotRead";
    case RefusalKind::UnreadableGender: return "UnreadableGender";
    case RefusalKind::UnreadableDate: return "UnreadableDate";
    case RefusalKind::CountNotPositive: return "CountNotPositive";
    case RefusalKind::CountNotWhole: return "CountNotWhole";
    case RefusalKind::Unavailable: return "Unavailable";
    case RefusalKind::SettingNotRead: return "SettingNotRead";
    case RefusalKind::SettingRefused: return "SettingRefused";
  }
  // Reached by a value outside the kinds above, such as a cast integer. Without a default label,
  // compilers can warn when a new kind has no case.
  return "unknown refusal kind";
}

}  // namespace rvane::quick
