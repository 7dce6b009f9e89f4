#pragma once
// What the licence report lists: the tool's own licence, the libraries this binary links (with
// the versions the build found), the word lists built into it grouped by the project they were
// taken from, and the full notices of all of them. Every text lives as long as the program.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rvane::license {

// The SPDX identifier of the tool's own licence.
inline constexpr std::string_view kOwnSPDX = "MIT";
// The tool's own licence text (the LICENSE file at the root of its source).
std::string_view Own();

// One library the binary links.
struct Library {
  std::string_view Name;
  std::string_view Version;  // as the package configuration of the build gave it
  std::string_view License;  // an SPDX expression
  std::string_view Source;   // where its source lives
  std::string_view Notice;   // the copyright file it came with, relative to /usr/share/doc
};

// The libraries, in the order the report lists them.
std::span<const Library> ThirdParty();
// The full notice of a library: its package's copyright file as the build found it.
std::string_view NoticeOf(const Library& library);

// One built-in word list and where it came from, as its own header says.
struct Data {
  std::string Corpus;   // named like the list file without its extension: "en-US/first-names-female"
  std::string Project;  // "@faker-js/faker"
  std::string Version;
  std::string License;  // SPDX
  std::string Source;   // its address
};

// Every built-in word list, in the order of its path.
std::vector<Data> DataRows();

// The word lists taken from one project.
struct Group {
  std::string Project, Version, License, Source;
  std::vector<std::string> Corpora;  // in row order
};

// The rows grouped by project and version, in the order each group first appears; a group
// takes the facts of its first row.
std::vector<Group> BySource(const std::vector<Data>& rows);

// The notices of the word lists' sources, as the data folder carries them.
std::string_view DataNotice();

}  // namespace rvane::license
