/*
 * Builds countable sets of values, each with a key, a size and a function that turns a position
 * into the value there. Number, date and pattern sets store no values and work each one out from
 * its position, while a list set keeps its fitted, de-duplicated texts in one shared block. A
 * request that cannot be met gives a set of size 0, and a pattern with too many values gives no
 * set at all. Each of those functions checks the position first and raises a Bug when it lies
 * outside the set.
 */
#include "adapter/values/domains.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "adapter/values/composed.h"
#include "adapter/values/typed.h"
#include "fault/bug.h"
#include "shared/hash.h"
#include "shared/open_table.h"
#include "shared/text.h"

namespace rvane::values {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::string_view kFirstBirth = "1930-01-01";
// 78 years of 365 days are 28470, and the 19 leap days from 1932 to 2004 make 28489.
constexpr std::int64_t kBirthCount = 28489;  // 1930-01-01 up to, not including, 2008-01-01

void inRange(std::string_view key, std::int64_t position, std::int64_t size) {
  if (position < 0 || position >= size) {
    throw fault::Bug("domain " + std::string(key) + ": position " + shared::Decimal(position) +
                        " outside 0 to " + shared::Decimal(size - 1));
  }
}

// The set carries no function for At, so a caller has to look at Size before asking for a value.
generate::Domain empty(std::string key) { return generate::Domain{std::move(key), 0, {}}; }

// The texts a list domain keeps, end to end in one string: text i runs from the end of text
// i - 1 to ends[i]. Two allocations for a list of tens of thousands rather than one a text.
struct Packed {
  std::string text;
  std::vector<std::size_t> ends;

  // For the texts ab, a and b the string is abab and ends is 2, 3, 4, so At(1) takes one character
  // from offset 2. An empty text repeats the previous end. The index is not checked here.
  std::string_view At(std::size_t i) const {
    const std::size_t from = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(from, ends[i] - from);
  }
};

}  // namespace

std::optional<generate::Domain> TypeDomain(const generate::ValueSpec& spec) {
  if (spec.Type.Kind != recipe::FieldType::kInteger && spec.Type.Kind != recipe::FieldType::kDecimal) return std::nullopt;
  std::string key(recipe::Text(spec.Type));
  fault::Result<Span> made = SpanOf(spec);
  if (!made) return empty(std::move(key));
  Span span = *made;
  const std::string_view kind = recipe::Text(span.Kind);  // a word of the set, which outlives the domain
  const std::int64_t size = span.High - span.Low + 1;  // at most 2 * 10^18: no overflow
  return generate::Domain{std::move(key), size, [span, kind, size](std::int64_t i) {
                            inRange(kind, i, size);
                            // Positions count from the low end in the span's own steps: for
                            // decimals from -0.50 to 0.50, position 50 is 0.00.
                            return span.Text(span.Low + i);
                          }};
}

generate::Domain BirthDates(const generate::ValueSpec& spec) {
  // The dates all have the same ten-character form, so measuring the first answers for the whole
  // range.
  if (spec.HasMaxLength && spec.MaxLength < Measure(kFirstBirth, spec.Unit)) return empty("birth_date");
  static const std::int64_t kFirst = DaysFromCivil(kEarliestBirth, 1, 1);
  return generate::Domain{"birth_date", kBirthCount, [](std::int64_t i) {
                            inRange("birth_date", i, kBirthCount);
                            std::int64_t year = 0;
                            int month = 0, day = 0;
                            CivilFromDays(kFirst + i, year, month, day);
                            return WriteDate(year, month, day);
                          }};
}

std::optional<generate::Domain> SkuDomain(const generate::ValueSpec& spec) {
  const std::string_view pattern = spec.Setting(kPatternSetting).value_or(kPatternFallback);
  if (!CheckPattern(pattern) || !PatternFits(pattern, spec)) return empty("sku");
  return PatternDomain("sku:" + std::string(pattern), pattern);
}

std::optional<generate::Domain> PatternDomain(std::string key, std::string_view pattern) {
  // The product is kept in 128 bits and stopped as soon as it passes the largest count, so a
  // long pattern can never wrap round to a small size.
  constexpr Wide kLargest = static_cast<Wide>(INT64_MAX);
  Wide size = 1;
  for (char c : pattern) {
    const std::size_t n = PatternAlphabet(c).size();
    if (n == 0) continue;
    // Before this step size is at most 2^63 - 1 and n is under 2^64, so the product stays under
    // 2^127 and the check below sees its true value.
    size *= n;
    if (size > kLargest) return std::nullopt;
  }
  const auto count = static_cast<std::int64_t>(size);
  return generate::Domain{std::move(key), count, [kept = std::string(pattern), count](std::int64_t i) {
                            inRange(kept, i, count);
                            std::string out = kept;
                            auto left = static_cast<std::uint64_t>(i);
                            for (std::size_t p = out.size(); p-- > 0;) {
                              const std::string_view alphabet = PatternAlphabet(out[p]);
                              if (alphabet.empty()) continue;
                              out[p] = alphabet[left % alphabet.size()];
                              left /= alphabet.size();
                            }
                            return out;
                          }};
}

generate::Domain ListDomain(std::string key, const std::vector<std::string>& entries,
                            const generate::ValueSpec& spec) {
  if (entries.size() >= shared::kTaggedValues) {
    throw fault::Bug("ListDomain: " + shared::Decimal(static_cast<std::int64_t>(entries.size())) +
                        " entries, more than a slot can name");
  }
  auto kept = std::make_shared<Packed>();
  // Counts refused and repeated entries too, so the reserve is an upper bound and no append below
  // has to reallocate.
  std::size_t bytes = 0;
  for (const std::string& entry : entries) bytes += entry.size();
  kept->text.reserve(bytes);
  kept->ends.reserve(entries.size());
  // The first entry of each text, each slot a tagged word of its position.
  shared::OpenTable first(entries.size());
  const auto hashOf = [&](std::uint64_t word) { return shared::HashText(entries[shared::TaggedValue(word)]); };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i];
    if (!Fits(spec, entry)) continue;
    const std::uint64_t h = shared::HashText(entry);
    const shared::OpenTable::Spot seen = first.Find(h, [&](std::uint64_t word) {
      return shared::SameTag(word, h) && entries[shared::TaggedValue(word)] == entry;
    });
    if (seen.held) continue;
    // Stores the position in entries, not in the kept texts, since the comparison above reads the
    // text back from entries.
    first.Put(seen, h, shared::Tagged(h, i), hashOf);
    kept->text.append(entry);
    kept->ends.push_back(kept->text.size());
  }
  const auto size = static_cast<std::int64_t>(kept->ends.size());
  return generate::Domain{std::move(key), size, [kept = std::shared_ptr<const Packed>(kept),
                                                 size](std::int64_t i) {
                            inRange("list", i, size);
                            return std::string(kept->At(static_cast<std::size_t>(i)));
                          }};
}

}  // namespace rvane::values
