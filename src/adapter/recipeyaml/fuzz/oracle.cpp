/*
 * Runs the reader it is handed over one input and turns the first broken promise into a fired
 * verdict, with the order of the problems checked before the defaults.
 */
#include "adapter/recipeyaml/fuzz/oracle.h"

#include <cstddef>
#include <string>

namespace rvane::recipeyaml::fuzz {

Reader TheReader() {
  return [](std::string_view bytes) { return Decode(bytes); };
}

testkit::Verdict Judge(std::string_view bytes, const Reader& read) {
  const Decoding r = read(bytes);
  for (std::size_t i = 1; i < r.Problems.size(); ++i) {
    const auto& a = r.Problems[i - 1];
    const auto& b = r.Problems[i];
    // Equal neighbours pass, so the same problem told twice is no fault.
    if (!(a.Where < b.Where || (a.Where == b.Where && a.What <= b.What)))
      return testkit::Fired(kProblemsSorted, "problem " + std::to_string(i + 1) + " at " + b.Where + " stands after " + a.Where);
  }
  if (r.Recipe.Seed.empty()) return testkit::Fired(kDefaults, "no seed");
  if (r.Recipe.Locale.empty()) return testkit::Fired(kDefaults, "no locale");
  return testkit::Held();
}

}  // namespace rvane::recipeyaml::fuzz
