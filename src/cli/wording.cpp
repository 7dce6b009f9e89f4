/*
 * Builds sentences for reports and refuses unfit seeds and an empty output directory. The checks
 * return Ok or a usage refusal that carries the reason, what is allowed and what to try, and print
 * nothing themselves. SayWhatIsInTheWay is the one function here that writes, and it writes to the
 * log channel through note or warn.
 */
#include "cli/wording.h"

#include "adapter/store/paths.h"
#include "domain/provider/show.h"
#include "domain/seed/draws.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::cli {

// The closing period comes with the hint alone: 3 with detailHidden gives "3 parts of the recipe
// are not checked or not carried out. Run without --quiet to see which.", and without it the text
// ends at "carried out".
std::string UncheckedHeadline(std::int64_t count, bool detailHidden) {
  std::string out = count == 1 ? "1 part of the recipe is not checked or not carried out"
                               : shared::Decimal(count) + " parts of the recipe are not checked or not carried out";
  if (detailHidden) out += ". Run without --quiet to see which.";
  return out;
}

// Each number picks its own plural, so 1 and 3 give "1 entity and 3 fields."
std::string Understood(std::int64_t entities, std::int64_t fields) {
  return shared::Decimal(entities) + (entities == 1 ? " entity and " : " entities and ") +
         shared::Decimal(fields) + (fields == 1 ? " field." : " fields.");
}

fault::Status SeedFits(std::string_view seed) {
  if (!seed::TooLong(seed)) return fault::Ok();
  // Characters are counted just for the message, after the seed has been found too long.
  const auto length = static_cast<std::int64_t>(shared::CountRunes(seed));
  return fault::Error::Refusal(fault::Kind::kUsage,
                               "a seed longer than this tool takes: " + shared::Decimal(length) + " characters",
                               "a seed is hashed for every value produced, and past this length that hashing stops "
                               "fitting in the space set aside for it, which costs an allocation on every value "
                               "rather than on every run",
                               shared::Decimal(static_cast<std::int64_t>(seed::kLongest)) + " characters or fewer",
                               "shorten the seed, or leave it out and let the run draw one");
}

fault::Status SeedNotBlank(std::string_view seed) {
  if (!shared::Blank(seed)) return fault::Ok();
  return fault::Error::Refusal(fault::Kind::kUsage, "a blank seed: " + provider::Quote(seed),
                               "the seed is what makes a run reproducible, and the manifest records it so that "
                               "anybody can repeat the run, which a seed of nothing but white space cannot do",
                               "a text with at least one character that is not white space",
                               "give a seed such as --seed 42, or leave --seed out to run with the recipe's seed");
}

// The empty string alone is refused; "." passes, as the way to ask for the current directory.
fault::Status OutNotEmpty(std::string_view dir) {
  if (!dir.empty()) return fault::Ok();
  return fault::Error::Refusal(fault::Kind::kUsage, "--out was given an empty directory",
                               "an empty value is most often a variable of a script that was never set, and read "
                               "as the current directory it would put the files where nobody asked for them",
                               "a directory, . for the current one", "give the directory, such as --out out");
}

std::string Counted(std::int64_t number, std::string_view word) { return shared::Counted(number, word); }

// Tells what a real run would meet in dir; there holds names that are joined to dir, and with none
// the function is silent. The note for overwrite vanishes under the quiet level, while the warning
// that a run would stop is shown at any level.
void SayWhatIsInTheWay(Streams& out, const std::string& dir, const std::vector<std::string>& there,
                       bool overwrite) {
  if (there.empty()) return;
  std::vector<std::string> paths;
  paths.reserve(there.size());
  for (const std::string& name : there) paths.push_back(store::paths::Join(dir, name));
  if (overwrite) {
    out.note("with --overwrite, a real run would replace what is already there: " + shared::Listed(paths));
  } else {
    out.warn("a real run would find " + shared::Listed(paths) +
             " already there and stop without writing anything, unless you add --overwrite");
  }
}

}  // namespace rvane::cli
