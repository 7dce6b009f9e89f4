#pragma once
// A programming fault: a caller broke a contract that no input can break (a bound of zero
// passed to a draw, an index out of range). It is thrown, never returned, and caught once by
// the crash guard of the command line, which reports its text as an internal defect.

#include <stdexcept>
#include <string>

namespace rvane::fault {

class Bug : public std::logic_error {
 public:
  explicit Bug(const std::string& what) : std::logic_error(what) {}
};

}  // namespace rvane::fault
