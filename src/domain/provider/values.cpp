/*
 * Gives each gender its lower-case word.
 */
#include "domain/provider/values.h"

namespace rvane::provider {

std::string_view String(Gender gender) {
  switch (gender) {
    case Gender::kFemale:
      return "female";
    case Gender::kMale:
      return "male";
  }
  // Only a value cast from outside the enumerators gets here.
  return "";
}

}  // namespace rvane::provider
