#pragma once
// The forms a damage run can write its manifest in beside the JSON one: a CSV table of every
// entry, a Gherkin feature of the damage a test can assert on, and a Markdown table for people.

#include <cstdint>
#include <memory>
#include <optional>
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

// The forms, in the order help texts and refusals name them.
enum class Form { kGherkin, kCSV, kMarkdown };

// Their names, in that order: "gherkin", "csv", "markdown".
std::span<const std::string_view> Forms();
// The form a name stands for, matched exactly (case matters); none for a name outside Forms().
std::optional<Form> ParseForm(std::string_view name);
// The form's name, as Forms() gives it.
std::string_view Text(Form form);
// The file a form is written to ("expectation-manifest.feature", ...).
std::string_view FileFor(Form form);

// An export of the form writing to `to`. Every form names
// the table of each entry after its row, so that rows of two tables stay apart. `described` is
// the run's catalog: its longest identifier sets the width of the mutator column. `rows` is the
// largest row count of any table of the run: its digits set the width of the row column.
// `entities` are the run's table names: the longest sets the width of the entity column.
std::unique_ptr<Export> New(Form form, json::Sink& to, const catalog::Catalog& described,
                            std::int64_t rows, std::span<const std::string> entities);

// The three forms, for callers that know which one they want.
std::unique_ptr<Export> NewCSV(json::Sink& to);
std::unique_ptr<Export> NewGherkin(json::Sink& to, const catalog::Catalog& described, std::int64_t rows,
                                   std::span<const std::string> entities);
std::unique_ptr<Export> NewMarkdown(json::Sink& to, const catalog::Catalog& described, std::int64_t rows,
                                    std::span<const std::string> entities);

}  // namespace rvane::manifestexport
