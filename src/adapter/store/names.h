#pragma once
// The rules a name must meet to become one file of a run, and the check a dry run makes of all
// the names of a run at once, without the disk, so that it refuses exactly what Create would.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fault/result.h"

namespace rvane::store {

// The 22 names the operating system keeps for devices, in upper case: CON, PRN, AUX, NUL,
// COM1 to COM9 and LPT1 to LPT9.
extern const std::vector<std::string_view> kDevices;

// Whether name can be a file of the dataset: CONFIG failures, in this order, for an empty
// name, one of the nine characters <>:"/\|?*, a zero byte, a path rather than a name, a device
// name (the part before the first dot, in upper case), a last character that is a dot or a
// space, and a name longer than 238 bytes, which leaves no room for the temporary file's name.
fault::Status UsableName(std::string_view name);

// The names one run has staged: two files of a run may neither have the same name nor names
// that differ only in letter case, since a system that does not tell case apart would make
// them one file. Case is compared by Unicode simple case folding; a byte that is not UTF-8 is
// compared as itself.
class Names {
 public:
  // The CONFIG failure of writing name beside those admitted so far; nothing is recorded.
  fault::Status Check(std::string_view name) const;
  // Records a name that passed Check.
  void Admit(std::string_view name);

 private:
  std::map<std::u32string, std::string> folded_;  // folded form to the name as given
};

// What a run writing these names, in this order, would be refused for by its names: the
// first name that is not usable, or that repeats or case-collides with an earlier one. The
// same checks, messages and order as Create, so a dry run that passes is not refused later
// for a name. Touches nothing on disk.
fault::Status CheckNames(const std::vector<std::string>& names);

}  // namespace rvane::store
