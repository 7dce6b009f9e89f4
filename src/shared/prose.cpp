#include "shared/prose.h"

#include <algorithm>
#include <charconv>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::shared {

namespace {

constexpr std::size_t kShownRows = 3;

bool allLowerAscii(std::string_view word) {
  if (word.empty()) return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

std::string Shorten(std::string_view text) {
  std::size_t at = 0, runes = 0;
  while (at < text.size() && runes < kShortest) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    at += b < 0x80 ? 1 : DecodeAt(text, at).width;
    ++runes;
  }
  if (at >= text.size()) return std::string(text);
  return std::string(text.substr(0, at)) + "... (shortened)";
}

std::string Sentences(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i == 0) {
      out = parts[0];
      continue;
    }
    out += ". ";
    const std::string& part = parts[i];
    const std::string_view word = std::string_view(part).substr(0, part.find(' '));
    if (allLowerAscii(word)) {
      out += static_cast<char>(part[0] - 'a' + 'A');
      out.append(part, 1);
    } else {
      out += part;
    }
  }
  return out;
}

std::string Listed(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string out = names[0];
  for (std::size_t i = 1; i < names.size(); ++i) {
    out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

void Grouped::Add(const Reason& why, std::int64_t row) {
  auto [it, fresh] = index_.try_emplace({why.One, why.Many}, entries_.size());
  if (fresh) entries_.push_back({why, {}});
  entries_[it->second].rows.push_back(row);
}

std::vector<std::string> Grouped::Said() const {
  std::vector<const Entry*> order;
  order.reserve(entries_.size());
  for (const Entry& e : entries_) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(),
                   [](const Entry* a, const Entry* b) { return a->why.One < b->why.One; });
  std::vector<std::string> said;
  said.reserve(order.size());
  for (const Entry* e : order) said.push_back(RenderReason(e->why, e->rows));
  return said;
}

// The wording follows the rows shown, not the length of the list: rows of 0 and below are
// never named, and the "more" count is whatever the shown rows leave out.
std::string RenderReason(const Reason& why, const std::vector<std::int64_t>& rows) {
  std::vector<std::string> shown;
  for (std::int64_t row : rows) {
    if (shown.size() == kShownRows) break;
    if (row > 0) shown.push_back(Decimal(row));
  }
  if (shown.empty()) return why.One;
  const std::size_t more = rows.size() - shown.size();
  if (more == 0) {
    if (shown.size() == 1) return "row " + shown[0] + " " + why.One;
    return "rows " + Listed(shown) + " " + why.Many;
  }
  std::string out = "rows ";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) out += ", ";
    out += shown[i];
  }
  return out + " and " + Decimal(static_cast<std::int64_t>(more)) + " more " + why.Many;
}

std::string Counted(std::int64_t number, std::string_view word) {
  std::string out = Decimal(number);
  out += ' ';
  out += word;
  if (number != 1) out += 's';
  return out;
}

namespace {

std::string lowered(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::optional<std::string> Nearest(std::string_view typed, const std::vector<std::string>& candidates) {
  const std::string lower = lowered(typed);
  const std::string* best = nullptr;
  std::size_t bestDistance = 0;
  for (const std::string& c : candidates) {
    const std::size_t d = EditDistance(lower, lowered(c));
    if (best == nullptr || d < bestDistance) {
      best = &c;
      bestDistance = d;
    }
  }
  if (best == nullptr) return std::nullopt;
  // Measured by the longer of the two, so that a short name typed with a letter too many
  // ("idd" for "id") is still near.
  if (bestDistance > std::min<std::size_t>(2, std::max(best->size(), typed.size()) / 3)) return std::nullopt;
  return *best;
}

namespace {

// Whether every byte of shorter stands, in order, in longer.
bool inOrderIn(std::string_view shorter, std::string_view longer) {
  std::size_t at = 0;
  for (const char c : longer) {
    if (at < shorter.size() && shorter[at] == c) ++at;
  }
  return at == shorter.size();
}

// Whether a is b with two neighbouring bytes swapped ("emial" for "email"): two edits by the
// distance Nearest counts, and one slip of the fingers.
bool swappedIn(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t at = 0;
  while (at < a.size() && a[at] == b[at]) ++at;
  if (at + 1 >= a.size() || a[at] != b[at + 1] || a[at + 1] != b[at]) return false;
  return a.substr(at + 2) == b.substr(at + 2);
}

}  // namespace

std::optional<std::string> Meant(std::string_view typed, const std::vector<std::string>& candidates) {
  if (std::optional<std::string> near = Nearest(typed, candidates)) return near;
  const std::string lower = lowered(typed);
  // The one name what was typed begins, before the looser spellings below: "int" is integer
  // rather than identifier, whose letters it also holds in order.
  const std::string* begun = nullptr;
  std::size_t begins = 0;
  for (const std::string& c : candidates) {
    if (lower.size() >= 3 && lowered(c).starts_with(lower)) {
      begun = &c;
      ++begins;
    }
  }
  if (begins == 1) return *begun;
  const std::string* found = nullptr;
  for (const std::string& c : candidates) {
    const std::string name = lowered(c);
    if (lower.size() >= 3 && swappedIn(lower, name)) {
      if (found != nullptr && found != &c) return std::nullopt;
      found = &c;
      continue;
    }
    const bool typedShorter = lower.size() <= name.size();
    const std::string_view shorter = typedShorter ? std::string_view(lower) : std::string_view(name);
    const std::string_view longer = typedShorter ? std::string_view(name) : std::string_view(lower);
    // A name many times longer holds the letters of almost anything: a header that is one
    // column only because the file is split on another delimiter holds every field's name.
    if (shorter.size() < 3 || longer.size() > 3 * shorter.size() || !inOrderIn(shorter, longer)) continue;
    if (found != nullptr) return std::nullopt;
    found = &c;
  }
  if (found == nullptr) return std::nullopt;
  return *found;
}

std::optional<std::string> Meant(std::string_view typed, std::span<const std::string_view> candidates) {
  return Meant(typed, std::vector<std::string>(candidates.begin(), candidates.end()));
}

namespace {

std::string inPlaceOf(const std::optional<std::string>& meant, std::string_view typed, std::string_view otherwise) {
  if (!meant) return std::string(otherwise);
  return *meant + " in place of " + Shorten(typed);
}

}  // namespace

std::string MeantOr(std::string_view typed, const std::vector<std::string>& candidates, std::string_view otherwise) {
  return inPlaceOf(Meant(typed, candidates), typed, otherwise);
}

std::string MeantOr(std::string_view typed, std::span<const std::string_view> candidates, std::string_view otherwise) {
  return inPlaceOf(Meant(typed, candidates), typed, otherwise);
}

}  // namespace rvane::shared
