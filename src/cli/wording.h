#pragma once
// Wording shared by several commands.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/streams.h"
#include "fault/result.h"

namespace rvane::cli {

// "1 part of the recipe is not checked or not carried out" / "N parts of ...": a setting the
// reader did not check, or damage this build does not apply; and, when --quiet hides the detail
// lines, a pointer to how to see them.
std::string UncheckedHeadline(std::int64_t count, bool detailHidden);

// "2 entities and 1 field." and the like.
std::string Understood(std::int64_t entities, std::int64_t fields);

// The USAGE refusal of a seed of more characters than a seed may have; success for one that
// fits. The advice is that of quick, which draws a seed when none is given.
fault::Status SeedFits(std::string_view seed);

// The USAGE refusal of a seed that is empty or white space only, which nothing could reproduce
// a run from; success for any other seed.
fault::Status SeedNotBlank(std::string_view seed);

// The USAGE refusal of an --out given as the empty text, most often a variable of a script that
// was never set; success for any other directory. The current directory is asked for as ".".
fault::Status OutNotEmpty(std::string_view dir);

// "1 row", "0 rows", "2 defects": the number and the word, in the plural unless the number is 1.
std::string Counted(std::int64_t number, std::string_view word);

// One line about the names a dry run found already in dir (there): a warning that a real run
// would stop, or with overwrite a note that it would replace them. Nothing when none is there.
void SayWhatIsInTheWay(Streams& out, const std::string& dir, const std::vector<std::string>& there,
                       bool overwrite);

}  // namespace rvane::cli
