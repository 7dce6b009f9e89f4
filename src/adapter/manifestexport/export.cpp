/*
 * Ties each form to its name, its file and the function that builds its export.
 */
#include "adapter/manifestexport/export.h"

#include <array>

#include "shared/text.h"

namespace rvane::manifestexport {

namespace {

// Text indexes this list with the enum's numeric value, so the order must match Form: kCSV is 1
// and gives "csv".
constexpr std::array<std::string_view, 3> kForms{"gherkin", "csv", "markdown"};

}  // namespace

std::span<const std::string_view> Forms() { return kForms; }

std::optional<Form> ParseForm(std::string_view name) { return shared::ValueOfWord<Form>(kForms, name); }

std::string_view Text(Form form) { return kForms[static_cast<std::size_t>(form)]; }

std::string_view FileFor(Form form) {
  switch (form) {
    case Form::kGherkin:
      return "expectation-manifest.feature";
    case Form::kCSV:
      return "expectation-manifest.csv";
    case Form::kMarkdown:
      return "expectation-manifest.md";
  }
  return {};
}

std::unique_ptr<Export> New(Form form, json::Sink& to, const catalog::Catalog& described, std::int64_t rows,
                            std::span<const std::string> entities) {
  switch (form) {
    case Form::kGherkin:
      return NewGherkin(to, described, rows, entities);
    case Form::kCSV:
      // CSV cells are not padded, so the arguments that set column widths are not needed.
      return NewCSV(to);
    case Form::kMarkdown:
      return NewMarkdown(to, described, rows, entities);
  }
  // Reached only by a value outside the enum, since the switch covers all three forms.
  return nullptr;
}

}  // namespace rvane::manifestexport
