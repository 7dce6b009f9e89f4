/*
 * Turns the figures of a damage run, planned or finished, into the sentences a command prints.
 * SummaryOf works from the counts of a finished run and calls on LandingLine when fewer than half
 * the orders were applied, while PlannedDamage and Overweight work from the policy before a run.
 * Those two return an empty list when the policy asks for nothing, so a caller can print the
 * result without a check of its own. Nothing is kept between calls, and SayNothingDamaged alone
 * writes to a stream.
 */
#include "command/damage/words.h"

#include <algorithm>

#include "adapter/manifestexport/export.h"
#include "cli/wording.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::command::damage {

namespace {

// "L1 has", "L1 and L5 have".
std::string have(const std::vector<std::string>& layers) {
  // Callers check that the list is not empty, as an empty one would leave a verb with no subject.
  return shared::Listed(layers) + (layers.size() == 1 ? " has" : " have");
}

}  // namespace

// A null appliedIn means no run has happened, and the line is a forecast from landing.Applies. A
// list, even an empty one, means a run took place, and only what it applied is claimed. The
// sentences are gathered in parts and joined at the end, so each can be left out on its own.
std::string LandingLine(const Landing& landing, const std::vector<std::string>* appliedIn, std::string_view reach) {
  std::vector<std::string> parts;
  const std::vector<std::string>& asked = landing.Asked;
  // Before a run, a single layer that can give nothing needs no opening sentence: "L1 has none
  // implemented" already says it all.
  if (appliedIn != nullptr || !landing.Applies.empty() || asked.size() > 1) {
    // The layers that gave damage, in the order the policy asks for them.
    std::vector<std::string> gave;
    // Walks the asked layers rather than the source list, so the wording keeps the policy's order:
    // UNI and L2 applied, with L2 and UNI asked, reads "L2 and UNI".
    for (const std::string& layer : asked) {
      const std::vector<std::string>& from = appliedIn != nullptr ? *appliedIn : landing.Applies;
      if (std::find(from.begin(), from.end(), layer) != from.end()) gave.push_back(layer);
    }
    const std::string all = shared::Listed(asked);
    std::string which;
    // One layer is worded apart, so that the text never reads "each of" or "none of" a single
    // name.
    if (asked.size() == 1) {
      which = gave.empty() ? "no damage from " + all : "damage from " + all;
    } else if (gave.empty()) {
      which = "damage from none of " + all;
    } else if (gave.size() == asked.size()) {
      which = "damage from each of " + all;
    } else {
      which = "damage from only " + shared::Listed(gave) + " of " + all;
    }
    std::string said;
    if (appliedIn != nullptr) {
      said = "this run applied " + which;
    } else if (asked.size() == 1) {
      said = all + (gave.empty() ? " holds no" : " holds") + " damage this build can apply to these columns";
    } else if (gave.empty()) {
      said = "none of " + all + " holds damage this build can apply to these columns";
    } else if (gave.size() == asked.size()) {
      said = "each of " + all + " holds damage this build can apply to these columns";
    } else {
      said = "only " + shared::Listed(gave) + " of " + all + (gave.size() == 1 ? " holds" : " hold") +
             " damage this build can apply to these columns";
    }
    // Left out at zero, where the sentence has already said that nothing lands. After a run the
    // columns have not been mentioned yet, so "them" would point at nothing and they are named in
    // full.
    if (landing.Lands > 0) {
      said += ", and " + shared::Decimal(landing.Lands) + " of the " + shared::Decimal(landing.Kinds) +
              " kinds asked can land on " + (appliedIn != nullptr ? "these columns" : "them");
    }
    parts.push_back(std::move(said));
  }
  // Needs a finished run and a way to draw again; without reach there would be no advice to end
  // the sentence with.
  if (appliedIn != nullptr && !reach.empty()) {
    // A layer whose damage suits these columns and gave none was only not drawn: the pick of rows
    // and kinds is a draw, which more rows or another seed draw again.
    std::vector<std::string> missed;
    for (const std::string& layer : landing.Applies)
      if (std::find(appliedIn->begin(), appliedIn->end(), layer) == appliedIn->end()) missed.push_back(layer);
    if (!missed.empty()) {
      parts.push_back(have(missed) + " damage that suits these columns, but none of it was applied in this run, as the draw of rows " +
                      "and kinds fell elsewhere; " +
                      std::string(reach) + " can reach it");
    }
  }
  if (!landing.Unimplemented.empty()) parts.push_back(have(landing.Unimplemented) + " none implemented");
  if (!landing.Unsuited.empty()) parts.push_back(have(landing.Unsuited) + " none that suits these columns");
  return shared::Sentences(parts);
}

bool FewLand(const Landing& landing) {
  // Doubling avoids the rounding of an integer division: 5 of 27 gives 10 < 27, few, while 2 of 4
  // gives 4 < 4, not few. No asked layers also means not few.
  return !landing.Asked.empty() && 2 * landing.Lands < landing.Kinds;
}

std::vector<std::string> SummaryOf(const Counts& counts, std::optional<manifestexport::Form> form,
                                   std::string_view reach) {
  std::vector<std::string> lines;
  lines.push_back(cli::Counted(counts.Requested, "defect") + " ordered, " + std::to_string(counts.Applied) +
                  " applied, manifest in " + shared::Listed(Files(form)));
  if (counts.Missing() > 0) {
    lines.push_back(cli::Counted(counts.Missing(), "defect") +
                    " could not be applied, and the manifest carries the reason for each one");
    // These lines arrive already worded and indented, and have to follow the line that gives their
    // total.
    lines.insert(lines.end(), counts.ByKind.begin(), counts.ByKind.end());
    // Strictly fewer than half: 1 applied of 4 adds the line, 2 of 4 does not. The check on Asked
    // keeps out a landing nobody filled in, which would read as damage from none of an empty list.
    if (2 * counts.Applied < counts.Requested && !counts.Landing.Asked.empty()) {
      lines.push_back(LandingLine(counts.Landing, &counts.AppliedIn, reach));
    }
  }
  // Stands outside the branch above because these defects were never ordered: a run can apply all
  // it ordered and still have some to report here.
  if (counts.Unpartnered > 0) {
    lines.push_back(cli::Counted(counts.Unpartnered, "defect") +
                    " about the integrity of the set were not ordered at all, because a table of one row has no "
                    "second record for such a defect to span");
  }
  return lines;
}

std::string ManifestFlagHelp() {
  // The forms are listed from the exporter itself, so the help follows when one is added.
  return "Also write the manifest in this form beside the JSON one: " + shared::Joined(manifestexport::Forms()) +
         ". Without it only the JSON is written.";
}

std::string OverwriteFlagHelp() {
  return "Write over files that are already there. Without it an existing file stops the run.";
}

std::string KindsOfDamage(std::int64_t ordered) {
  return ordered == 1 ? std::string("one kind of damage") : std::to_string(ordered) + " kinds of damage";
}

std::vector<std::string> PlannedDamage(const recipe::Recipe& recipe, const catalog::Catalog& described) {
  if (!recipe.Policy.Asks()) return {};
  const Planned planned = PlanOf(recipe.Policy.Layers, described);
  return {"the policy draws on " + KindsOfDamage(planned.Ordered) + " described in " + shared::Joined(recipe.Policy.Layers) +
          ", and this build implements " + std::to_string(planned.Implemented) +
          " of them. A real run writes one manifest entry per ordered defect, applied or not"};
}

std::vector<std::string> Overweight(const recipe::Policy& policy, const catalog::Catalog& described,
                                    const std::string& seed,
                                    const std::vector<dataset::Table>& tables,
                                    const std::vector<std::vector<std::int64_t>>& valueBytes) {
  if (!policy.Asks()) return {};
  const auto weight = WeightOf(policy, described, seed, tables, valueBytes);
  // This only warns, so a weight that cannot be worked out is passed over in silence, just like
  // one within the limits.
  if (!weight.ok() || !weight->Over()) return {};
  return OverweightSentences(*weight);
}

void SayNothingDamaged(cli::Streams& out, const Counts& counts, std::int64_t rows, std::string_view raise) {
  // Unpartnered defects keep the warning back too: then the table of one row was the cause, not
  // the draw, and SummaryOf says so.
  if (counts.Requested != 0 || counts.Unpartnered != 0) return;
  // Every share takes none of no rows, so raising it would not help.
  if (rows == 0) {
    out.warn("there were no rows to damage, so nothing was damaged");
    return;
  }
  out.warn("the random pick took none of the rows, so nothing was damaged. Raise " + std::string(raise) +
           ", up to 100% for every row, or try another seed");
}

}  // namespace rvane::command::damage
