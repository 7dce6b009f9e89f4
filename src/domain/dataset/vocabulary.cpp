#include "domain/dataset/vocabulary.h"

#include <algorithm>
#include <array>

#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::dataset {

namespace {

// Each value's word, in the order of the enumerators.
constexpr std::array<std::string_view, 3> kForms{"csv", "json", "sql"};
constexpr std::array<std::string_view, 4> kDialects{"postgresql", "mysql", "sqlserver", "sqlite"};

// ASCII lower-casing is enough: no character outside ASCII lower-cases into one of the
// letters of "utf-8", so a full Unicode mapping would accept nothing more.
bool sameIgnoringAsciiCase(std::string_view given, std::string_view lower) {
  return std::equal(given.begin(), given.end(), lower.begin(), lower.end(), [](char g, char l) {
    return (g >= 'A' && g <= 'Z' ? static_cast<char>(g - 'A' + 'a') : g) == l;
  });
}

}  // namespace

std::span<const std::string_view> Forms() { return kForms; }

std::span<const std::string_view> Dialects() { return kDialects; }

std::string_view Text(Form form) { return kForms[static_cast<std::size_t>(form)]; }

std::string_view Text(Dialect dialect) { return kDialects[static_cast<std::size_t>(dialect)]; }

std::optional<Form> ParseForm(std::string_view word) { return shared::ValueOfWord<Form>(kForms, word); }

std::optional<Dialect> ParseDialect(std::string_view word) { return shared::ValueOfWord<Dialect>(kDialects, word); }

bool UsableEncoding(std::string_view name) {
  return name.empty() || sameIgnoringAsciiCase(name, "utf-8") ||
         sameIgnoringAsciiCase(name, "utf8");
}

std::optional<char32_t> UsableSeparator(std::string_view given) {
  if (given.empty()) return std::nullopt;
  const shared::Decoded d = shared::DecodeAt(given, 0);
  if (d.width != given.size()) return std::nullopt;
  const char32_t rune = d.rune == shared::kInvalidRune ? shared::kReplacement : d.rune;
  switch (rune) {
    case U'\0':
    case U'\n':
    case U'\r':
    case U'"':
    case shared::kReplacement:
      return std::nullopt;
    default:
      return rune;
  }
}

}  // namespace rvane::dataset
