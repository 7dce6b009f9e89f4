#include "adapter/manifestexport/export.h"

#include <array>

namespace rvane::manifestexport {

namespace {

struct Form {
  std::string_view name;
  std::string_view file;
};

// The table of forms; its order is the order the forms are named in.
constexpr std::array<Form, 3> kFiles{{
    {"gherkin", "expectation-manifest.feature"},
    {"csv", "expectation-manifest.csv"},
    {"markdown", "expectation-manifest.md"},
}};

constexpr std::array<std::string_view, 3> kForms{kFiles[0].name, kFiles[1].name, kFiles[2].name};

}  // namespace

std::span<const std::string_view> Forms() { return kForms; }

std::string_view FileFor(std::string_view form) {
  for (const Form& f : kFiles) {
    if (f.name == form) return f.file;
  }
  return {};
}

bool Usable(std::string_view form) { return !FileFor(form).empty(); }

std::unique_ptr<Export> New(std::string_view form, json::Sink& to, const catalog::Catalog& described,
                            std::int64_t rows, std::span<const std::string> entities) {
  if (form == kFiles[0].name) return NewGherkin(to, described, rows, entities);
  if (form == kFiles[1].name) return NewCSV(to);
  if (form == kFiles[2].name) return NewMarkdown(to, described, rows, entities);
  return nullptr;
}

}  // namespace rvane::manifestexport
