/*
 * Prints the version and licence reports on the data channel, as text or as JSON, and notes
 * passed-over hashings as progress. JSON is first written to a string and reaches the stream only
 * after the writer has flushed without error, so a broken report is never half printed. The text
 * and JSON forms of the licence report read the same sources but are built separately, so a new
 * fact has to be added to both.
 */
#include "tool/reports.h"

#include <algorithm>
#include <string>
#include <vector>

#include "adapter/json/write.h"
#include "domain/seed/sha256.h"
#include "license/license.h"
#include "shared/prose.h"
#include "shared/utf8.h"
#include "tool/help.h"
#include "version/version.h"

namespace rvane::tool {

std::optional<fault::Error> PrintVersion(cli::Streams& out, bool json) {
  const version::Set v = version::Current();
  if (json) {
    json::StringSink text;
    json::Writer w(text);
    w.BeginObject();
    // The hashing in use is told too: the bytes are the same with every one, the speed is not.
    for (const auto& [key, value] : {std::pair{"tool", v.Tool}, {"catalog", v.Catalog},
                                     {"manifest_format", v.Manifest}, {"recipe_schema", v.Recipe},
                                     {"hashing", seed::Name(seed::Fastest())}}) {
      w.Key(key);
      w.String(value);
    }
    // The object has to be closed before the flush below, which judges the finished document.
    w.EndObject();
    // A report that cannot be encoded counts as a failed write of the data channel.
    if (fault::Status done = w.Flush(); !done.ok()) {
      out.keepDataErr(std::move(done).error());
    } else {
      out.emit(text.Text());
    }
    // Empty even after a failed encoding: that failure travels with the stream, where keepDataErr
    // has put it.
    return std::nullopt;
  }
  // The text form leaves out the hashing, which only the JSON form reports.
  out.emit("rvane " + std::string(v.Tool));
  out.emit("corruption catalog " + std::string(v.Catalog));
  out.emit("manifest format " + std::string(v.Manifest));
  out.emit("recipe schema " + std::string(v.Recipe));
  return std::nullopt;
}

void NoteHashing(cli::Streams& out, const seed::Choice& choice) {
  // With no distrusted hashing the loop writes nothing.
  for (const seed::Hashing distrusted : choice.distrusted) {
    out.progress("the " + std::string(seed::Name(distrusted)) + " hashing gave other digests than the portable one " +
                 "on its check, so this run hashes with the " + std::string(seed::Name(choice.hashing)) +
                 " one, which gives the same bytes");
  }
}

namespace {

// The result points into the given text, so callers copy it into a string within the same
// expression. With the final line feeds gone, the spacing after a notice is decided by the joins
// alone.
std::string_view withoutFinalLineFeeds(std::string_view text) {
  while (text.ends_with('\n')) text.remove_suffix(1);
  return text;
}

// Lines of columns padded to the widest text of each column but the last.
std::vector<std::string> columns(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length; the widths grow to the longest row seen so far, and new entries
    // start at 0.
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], shared::CountRunes(row[i]));
  }
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // The two blanks before a cell serve as indentation for the first and as gap for the others.
      // The last cell of a row stays unpadded to avoid trailing blanks. Rows {"a", "x"} and
      // {"abc", "y"} give "  a    x" and "  abc  y".
      line += "  " + (i + 1 == row.size() ? row[i] : Padded(row[i], widths[i]));
    }
    lines.push_back(line);
  }
  return lines;
}

std::string licenseText() {
  const version::Set v = version::Current();
  std::vector<std::string> blocks;
  blocks.push_back("rvane " + std::string(v.Tool) + " is under the " + std::string(license::kOwnSPDX) +
                   " licence:\n\n" + std::string(withoutFinalLineFeeds(license::Own())));
  std::vector<std::vector<std::string>> libraries;
  for (const license::Library& l : license::ThirdParty()) {
    libraries.push_back({std::string(l.Name), std::string(l.Version), std::string(l.License), std::string(l.Source)});
  }
  blocks.push_back("Libraries this binary links, with the versions this build found:\n" +
                   shared::Joined(columns(libraries), "\n"));
  std::string lists = "Word lists built into this binary, by the project they were taken from:";
  const std::vector<license::Group> groups = license::BySource(license::DataRows());
  std::vector<std::vector<std::string>> sources;
  for (const license::Group& g : groups) sources.push_back({g.Project + " " + g.Version, g.License, g.Source});
  // One line comes back for each row, in order, so sourceLines[i] describes groups[i] in the loop
  // below.
  const std::vector<std::string> sourceLines = columns(sources);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    lists += "\n" + sourceLines[i] + "\n      " + shared::Joined(groups[i].Corpora);
  }
  blocks.push_back(lists);
  std::string notices = "The full notices follow.";
  const std::string rule(72, '#');
  for (const license::Library& l : license::ThirdParty()) {
    // l.Notice is the path shown below /usr/share/doc/, while NoticeOf gives the text of the
    // notice itself.
    notices += "\n\n" + rule + "\n" + std::string(l.Name) + " " + std::string(l.Version) + ", from /usr/share/doc/" +
               std::string(l.Notice) + "\n" + rule + "\n\n" + std::string(withoutFinalLineFeeds(license::NoticeOf(l)));
  }
  notices += "\n\n" + rule + "\nthe word lists\n" + rule + "\n\n" +
             std::string(withoutFinalLineFeeds(license::DataNotice()));
  blocks.push_back(notices);
  return shared::Joined(blocks, "\n\n");
}

// Writes one complete object and leaves the flush, and with it the error check, to the caller.
// Notices go in whole, with the final line feeds that the text form strips.
void licenseJSON(json::Writer& w) {
  w.BeginObject();
  w.Key("tool");
  w.BeginObject();
  w.Member("name", "rvane");
  w.Member("version", version::Current().Tool);
  w.Member("license", license::kOwnSPDX);
  w.Member("notice", license::Own());
  w.EndObject();
  w.Key("libraries");
  w.BeginArray();
  for (const license::Library& l : license::ThirdParty()) {
    w.BeginObject();
    w.Member("name", l.Name);
    w.Member("version", l.Version);
    w.Member("license", l.License);
    w.Member("source", l.Source);
    w.Member("notice", license::NoticeOf(l));
    w.EndObject();
  }
  w.EndArray();
  w.Key("data");
  w.BeginArray();
  // Grouped by source as in the text form, so a project appears once with its lists beneath it.
  for (const license::Group& g : license::BySource(license::DataRows())) {
    w.BeginObject();
    w.Member("project", g.Project);
    w.Member("version", g.Version);
    w.Member("license", g.License);
    w.Member("source", g.Source);
    w.Key("lists");
    w.BeginArray();
    for (const std::string& corpus : g.Corpora) w.String(corpus);
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  w.Member("data_notice", license::DataNotice());
  w.EndObject();
}

}  // namespace

std::optional<fault::Error> PrintLicense(cli::Streams& out, bool json) {
  if (!json) {
    out.emit(licenseText());
    return std::nullopt;
  }
  // Buffered for the same reason as in PrintVersion: nothing is emitted until the flush has
  // succeeded.
  json::StringSink text;
  json::Writer w(text);
  licenseJSON(w);
  // A report that cannot be encoded counts as a failed write of the data channel.
  if (fault::Status done = w.Flush(); !done.ok()) {
    out.keepDataErr(std::move(done).error());
  } else {
    out.emit(text.Text());
  }
  return std::nullopt;
}

}  // namespace rvane::tool
