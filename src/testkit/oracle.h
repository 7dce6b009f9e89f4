#pragma once
// What the tests that hold the tool to outside programs share: running a command and reading
// what it prints line by line, asking whether Debian's Python has the modules a check needs,
// and handing a Python script its input through a temporary file.

#include <string>
#include <string_view>
#include <vector>

namespace rvane::testkit {

// Debian's Python, which owns python3-stdnum and python3-yaml; another python3 may stand first
// on the PATH.
inline constexpr const char* kPython = "/usr/bin/python3";

// What the command prints on standard output, one text per line without its line break; empty
// when the command cannot be started.
std::vector<std::string> OutputLines(const std::string& command);

// Whether kPython imports the modules, written as an import statement lists them
// ("stdnum.pl.pesel, stdnum.iban").
bool PythonImports(std::string_view modules);

// The input lines written to a temporary file named after tag, the script (a path) run by
// kPython with that file's path as its one argument, and what it prints, line by line. The
// file is removed afterwards.
std::vector<std::string> ScriptLines(const std::string& script, const std::vector<std::string>& input,
                                     std::string_view tag);

}  // namespace rvane::testkit
