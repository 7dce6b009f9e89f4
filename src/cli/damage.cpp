/*
 * Defect counts and a recipe's policy become sentences for the user here. summaryOf reports on a
 * finished run, plannedDamage announces what a real run would draw on, and sayNothingDamaged warns
 * when a run picked no rows at all.
 */
#include "cli/damage.h"

#include "adapter/catalogyaml/load.h"
#include "cli/recipes.h"
#include "cli/wording.h"
#include "fault/prose.h"

namespace rvane::cli {

std::vector<std::string> summaryOf(const damage::Counts& counts, std::string_view form) {
  std::vector<std::string> lines;
  lines.push_back(counted(counts.Requested, "defect") + " ordered, " + std::to_string(counts.Applied) +
                  " applied, manifest in " + listOf(damage::Files(form)));
  // Missing defects get a total first, then the ByKind lines exactly as they come, already worded
  // and indented.
  if (counts.Missing() > 0) {
    lines.push_back(counted(counts.Missing(), "defect") +
                    " could not be applied, and the manifest carries the reason for each one");
    lines.insert(lines.end(), counts.ByKind.begin(), counts.ByKind.end());
  }
  if (counts.Unpartnered > 0) {
    lines.push_back(counted(counts.Unpartnered, "defect") +
                    " about the integrity of the set were not ordered at all, because a table of one row has no "
                    "second record for such a defect to span");
  }
  return lines;
}

std::string kindsOfDamage(std::int64_t ordered) {
  return ordered == 1 ? std::string("one kind of damage") : std::to_string(ordered) + " kinds of damage";
}

// An empty result means either that the policy asks for no damage or that the catalogue did not
// load; the load error itself is not passed on.
std::vector<std::string> plannedDamage(const recipe::Recipe& recipe) {
  if (!recipe.Policy.Asks()) return {};
  const auto described = catalogyaml::Load();
  if (!described.ok()) return {};
  const damage::Planned planned = damage::PlanOf(recipe.Policy.Layers, *described);
  return {"the policy draws on " + kindsOfDamage(planned.Ordered) + " described in " + fault::Joined(recipe.Policy.Layers) +
          ", and this build implements " + std::to_string(planned.Implemented) +
          " of them. A real run writes one manifest entry per ordered defect, applied or not"};
}

void sayNothingDamaged(streams& out, const damage::Counts& counts, std::string_view raise) {
  // A non-zero Unpartnered means defects were dropped for want of a second row, so blaming the
  // random pick would mislead.
  if (counts.Requested != 0 || counts.Unpartnered != 0) return;
  out.warn("the random pick took none of the rows, so nothing was damaged. Raise " + std::string(raise) +
           ", up to 100% for every row, or try another seed");
}

}  // namespace rvane::cli
