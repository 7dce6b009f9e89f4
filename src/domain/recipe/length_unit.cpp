#include "domain/recipe/length_unit.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

#include "shared/utf8.h"

namespace rvane::recipe {

namespace {

// User-perceived characters by ICU's character break rules. The iterator is costly to make, so
// each thread keeps one; ASCII text is counted without it (only CR LF joins two ASCII bytes).
std::int64_t graphemes(std::string_view value) {
  bool ascii = true;
  std::int64_t joined = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (static_cast<unsigned char>(value[i]) >= 0x80) {
      ascii = false;
      break;
    }
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++joined;
  }
  if (ascii) return static_cast<std::int64_t>(value.size()) - joined;

  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  if (!iterator) return static_cast<std::int64_t>(shared::CountRunes(value));
  UErrorCode status = U_ZERO_ERROR;
  UText text = UTEXT_INITIALIZER;
  utext_openUTF8(&text, value.data(), static_cast<int64_t>(value.size()), &status);
  if (U_FAILURE(status)) return static_cast<std::int64_t>(shared::CountRunes(value));
  iterator->setText(&text, status);
  std::int64_t count = 0;
  if (U_SUCCESS(status)) {
    for (std::int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) ++count;
  } else {
    count = static_cast<std::int64_t>(shared::CountRunes(value));
  }
  // The iterator must not keep pointing at text that goes away with this call.
  UText none = UTEXT_INITIALIZER;
  UErrorCode cleared = U_ZERO_ERROR;
  utext_openUTF8(&none, "", 0, &cleared);
  iterator->setText(&none, cleared);
  utext_close(&none);
  utext_close(&text);
  return count;
}

}  // namespace

std::int64_t LengthUnit::Count(std::string_view value) const {
  if (text_ == kBytes) return static_cast<std::int64_t>(value.size());
  if (text_ == kGraphemes) return graphemes(value);
  return static_cast<std::int64_t>(shared::CountRunes(value));
}

}  // namespace rvane::recipe
