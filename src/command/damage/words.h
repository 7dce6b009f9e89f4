#pragma once
// What the commands that damage data say about it: the help of the flags they share, the summary of a damage run, what a policy
// would order in a dry run, and the warning when the random pick took no row.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/streams.h"
#include "command/damage/damage.h"
#include "domain/catalog/catalog.h"
#include "domain/dataset/table.h"
#include "domain/recipe/recipe.h"

namespace rvane::command::damage {

// "12 defects ordered, 9 applied, manifest in expectation-manifest.json", then what could not be
// applied and why by kind (and, when fewer than half were applied, landingLine), then the
// set-integrity defects no second row could carry. reach, when given, says how a run draws again
// ("a larger --rows or another --seed"), for landingLine.
std::vector<std::string> SummaryOf(const Counts& counts, std::optional<manifestexport::Form> form,
                                   std::string_view reach = {});

// Which of the asked layers can give damage here, and why the others cannot, in sentences: "only
// L3 of L1, L2, L3 and L5 holds damage this build can apply to these columns, and 2 of the 27
// kinds asked can land on them. L1 and L5 have none implemented. L2 has none that suits these
// columns". After a run, given the layers it applied damage from, the first sentence says those
// instead: "this run applied damage from only L3 of L1, L2, L3 and L5, ...", and never that a
// layer gave damage when the run applied none of it. After a run given reach, the layers whose
// damage suits these columns and gave none are said apart, with reach as the way to them: "L3
// and L4 have damage that suits these columns, but none of it was applied in this run, as the draw
// of rows and kinds fell elsewhere; a larger --rows or another --seed can reach it".
std::string LandingLine(const Landing& landing, const std::vector<std::string>* appliedIn = nullptr,
                        std::string_view reach = {});
// Whether fewer than half the kinds the layers describe can land here: a dry run then says
// landingLine, as a real run does when fewer than half its orders were applied.
bool FewLand(const Landing& landing);

// The help lines of the flags generate and corrupt share.
std::string ManifestFlagHelp();
std::string OverwriteFlagHelp();

// "one kind of damage", "12 kinds of damage".
std::string KindsOfDamage(std::int64_t ordered);

// What the recipe's policy draws on in described, the catalog of the run, and how much of it
// this build implements; nothing without layers.
std::vector<std::string> PlannedDamage(const recipe::Recipe& recipe, const catalog::Catalog& described);

// The warnings that a run of the policy over the tables would write a manifest, or need a
// response record, larger than verify reads back (OverweightSentences), its defects drawn from
// described, the catalog of the run; nothing when it would not or without layers. Said before
// a run writes anything, and by a dry run. valueBytes gives, for each table a survey read, the
// average bytes of each column's values.
std::vector<std::string> Overweight(const recipe::Policy& policy, const catalog::Catalog& described,
                                    const std::string& seed,
                                    const std::vector<dataset::Table>& tables,
                                    const std::vector<std::vector<std::int64_t>>& valueBytes = {});

// The warning when the run ordered nothing at all from its rows (how many the dataset has);
// raise names what to raise.
void SayNothingDamaged(cli::Streams& out, const Counts& counts, std::int64_t rows, std::string_view raise);

}  // namespace rvane::command::damage
