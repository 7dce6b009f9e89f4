/*
 * Prints the version report through the command's streams, as four lines of text or as one JSON
 * object, and answers a request for the licence report with a runtime failure. An empty result
 * means there is no error to hand back, though a JSON encoding failure is kept in the streams
 * instead.
 */
#include "cli/reports.h"

#include <string>

#include "json/write.h"
#include "version/version.h"

namespace rvane::cli {

namespace {

fault::Error notYet(std::string_view what) {
  return fault::Error::New(fault::Kind::Runtime, std::string(what) + " is not part of this build of rvane yet")
      .DoInstead("this build cannot print it yet, so use a later build for this");
}

}  // namespace

std::optional<fault::Error> printVersion(streams& out, bool json) {
  const version::Set v = version::Current();
  if (json) {
    json::StringSink text;
    json::Writer w(text);
    w.BeginObject();
    // The list's element type is deduced from the first entry, so that one must spell out
    // std::pair. The keys are written in this order.
    for (const auto& [key, value] : {std::pair{"tool", v.Tool}, {"catalog", v.Catalog},
                                     {"manifest_format", v.Manifest}, {"recipe_schema", v.Recipe}}) {
      w.Key(key);
      w.String(value);
    }
    w.EndObject();
    // A report that cannot be encoded counts as a failed write of the data channel.
    if (fault::Status done = w.Flush(); !done.ok()) {
      out.keepDataErr(std::move(done).error());
    } else {
      out.emit(text.Text());
    }
    return std::nullopt;
  }
  out.emit("rvane " + std::string(v.Tool));
  out.emit("corruption catalog " + std::string(v.Catalog));
  out.emit("manifest format " + std::string(v.Manifest));
  out.emit("recipe schema " + std::string(v.Recipe));
  return std::nullopt;
}

std::optional<fault::Error> printLicense(streams&, bool) { return notYet("the licence report"); }

}  // namespace rvane::cli
