#pragma once
// A command's own advice for the failures whose next move differs from command to command: the
// text of the "try: " line after a document it was given is refused (CONFIG) and after what it
// was asked cannot be done (DATA), and whether it only reads, which narrows the advice after a
// read or a write failed (IO). Each command's record holds its own; an empty text leaves the
// common advice, which exit.cpp words.

#include <string>

namespace rvane::cli {

struct Advice {
  std::string config{};
  std::string data{};
  bool onlyReads = false;
};

}  // namespace rvane::cli
