#include "license/license.h"

#include <algorithm>
#include <optional>

#include "fault/bug.h"

#include "data.h"
#include "notices.h"
#include "own_license.h"

namespace rvane::license {

namespace {

constexpr std::string_view kListFolder = "wordlists/";
constexpr std::string_view kListSuffix = ".txt";

// The text after "# <label>: " on the line that carries it, up to the line's end; empty when
// the header has no such line.
std::string headerValue(std::string_view text, std::string_view label) {
  const std::string marker = "# " + std::string(label) + ": ";
  std::size_t at = 0;
  while (at < text.size() && text[at] == '#') {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.starts_with(marker)) return std::string(line.substr(marker.size()));
    at = end + 1;
  }
  return {};
}

// The licence words of a list header, as an SPDX identifier. The postal list's source ships the
// three-clause BSD text (retain, reproduce, no endorsement), which data/NOTICE reproduces.
std::string spdxOf(std::string_view words) {
  if (words == "MIT licence") return "MIT";
  if (words == "BSD licence") return "BSD-3-Clause";
  throw fault::Bug("a word list names a licence the report has no SPDX identifier for: " + std::string(words));
}

// "@faker-js/faker 10.6.0 (MIT licence), locale en, ..." read into the row.
Data rowOf(std::string corpus, std::string_view text) {
  const std::string source = headerValue(text, "Source");
  const std::size_t space = source.find(' ');
  const std::size_t open = source.find(" (", space + 1);
  const std::size_t close = source.find(')', open);
  if (space == std::string::npos || open == std::string::npos || close == std::string::npos) {
    throw fault::Bug("the word list " + corpus + " does not say where it was taken from");
  }
  return Data{std::move(corpus), source.substr(0, space), source.substr(space + 1, open - space - 1),
              spdxOf(std::string_view(source).substr(open + 2, close - open - 2)), headerValue(text, "Address")};
}

std::string_view embedded(const std::optional<std::string_view>& found, std::string_view what) {
  if (!found) throw fault::Bug("the build embedded no " + std::string(what));
  return *found;
}

}  // namespace

std::string_view Own() { return embedded(own::Find("LICENSE"), "LICENSE"); }

std::string_view NoticeOf(const Library& library) { return embedded(notices::Find(library.Notice), library.Notice); }

std::string_view DataNotice() { return embedded(data::Find("NOTICE"), "data/NOTICE"); }

std::vector<Data> DataRows() {
  std::vector<Data> rows;
  for (const auto& file : data::Files()) {
    const std::string_view path = file.path;
    if (!path.starts_with(kListFolder) || !path.ends_with(kListSuffix)) continue;
    const std::string_view corpus = path.substr(kListFolder.size(), path.size() - kListFolder.size() - kListSuffix.size());
    rows.push_back(rowOf(std::string(corpus), file.bytes));
  }
  return rows;
}

std::vector<Group> BySource(const std::vector<Data>& rows) {
  std::vector<Group> groups;
  for (const Data& row : rows) {
    Group* into = nullptr;
    for (Group& g : groups) {
      if (g.Project == row.Project && g.Version == row.Version) into = &g;
    }
    if (into == nullptr) into = &groups.emplace_back(Group{row.Project, row.Version, row.License, row.Source, {}});
    into->Corpora.push_back(row.Corpus);
  }
  return groups;
}

}  // namespace rvane::license
