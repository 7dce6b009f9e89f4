#include "domain/provider/values.h"

namespace rvane::provider {

std::string_view String(Gender gender) {
  switch (gender) {
    case Gender::Female:
      return "female";
    case Gender::Male:
      return "male";
  }
  return "";
}

}  // namespace rvane::provider
