#pragma once
// The forms a damage run can write its manifest in beside the JSON one: a CSV table of every
// entry, a Gherkin feature of the damage a test can assert on, and a Markdown table for people.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "adapter/json/write.h"
#include "domain/catalog/catalog.h"
#include "domain/manifest/defect.h"
#include "domain/manifest/sink.h"
#include "fault/result.h"

namespace rvane::manifestexport {

// One export being written, entry by entry, as the run goes: a manifest sink whose form
// decides whether an entry appears. Its first failed write is kept: from then on nothing more
// is written and every call returns that failure. Every failure is IO and names the export's
// file.
class Export : public manifest::Sink {
 public:
  // Writes the closing lines and flushes. The file is complete only when this succeeded.
  virtual fault::Status Finish() = 0;
};

// The form names in the order help texts and refusals name them: "gherkin", "csv", "markdown".
std::span<const std::string_view> Forms();
// The file a form is written to ("expectation-manifest.feature", ...), or the empty text for a
// form not in the table. Forms are matched exactly: case matters.
std::string_view FileFor(std::string_view form);
// Whether the form is one of Forms().
bool Usable(std::string_view form);

// An export of the form writing to `to`, or null for a form not in the table. Every form names
// the table of each entry after its row, so that rows of two tables stay apart. `described` is
// the run's catalog: its longest identifier sets the width of the mutator column. `rows` is the
// largest row count of any table of the run: its digits set the width of the row column.
// `entities` are the run's table names: the longest sets the width of the entity column.
std::unique_ptr<Export> New(std::string_view form, json::Sink& to, const catalog::Catalog& described,
                            std::int64_t rows, std::span<const std::string> entities);

// The three forms, for callers that know which one they want.
std::unique_ptr<Export> NewCSV(json::Sink& to);
std::unique_ptr<Export> NewGherkin(json::Sink& to, const catalog::Catalog& described, std::int64_t rows,
                                   std::span<const std::string> entities);
std::unique_ptr<Export> NewMarkdown(json::Sink& to, const catalog::Catalog& described, std::int64_t rows,
                                    std::span<const std::string> entities);

}  // namespace rvane::manifestexport
