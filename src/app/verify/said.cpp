/*
 * Finds the runs of row numbers missing from an ascending list and words such runs for a sentence,
 * naming the first few and adding up the rest.
 */
#include "app/verify/said.h"

#include "shared/text.h"

#include <charconv>

namespace rvane::verify {

namespace {

}  // namespace

std::string Span::String() const {
  std::string out;
  shared::AppendDecimal(out, From);
  if (To != From) {
    out += '-';
    shared::AppendDecimal(out, To);
  }
  return out;
}

std::string Said(const std::vector<Span>& spans, std::int64_t most, const Words& words) {
  std::size_t shown = most < 0 ? 0 : static_cast<std::size_t>(most);
  std::int64_t more = 0;
  if (spans.size() > shown) {
    // Counts rows, not spans: with most 1, the spans 1-2, 5 and 9-10 give "rows 1-2 and 3 more".
    for (std::size_t i = shown; i < spans.size(); ++i) more += spans[i].Rows();
  } else {
    shown = spans.size();
  }
  if (shown == 0) return {};
  std::string out;
  // A lone span of several rows, such as 3-7, still takes the plural.
  if (shown == 1 && more == 0 && spans[0].Rows() == 1) {
    out.append(words.Row).append(" ");
    shared::AppendDecimal(out, spans[0].From);
    return out;
  }
  out.append(words.Rows).append(" ");
  // The leftover count takes the last place in the list, so the closing "and" falls before it.
  const std::size_t names = shown + (more > 0 ? 1 : 0);
  for (std::size_t i = 0; i < names; ++i) {
    if (i > 0) {
      if (i + 1 < names) {
        out.append(", ");
      } else {
        out.append(" ").append(words.And).append(" ");
      }
    }
    if (i < shown) {
      out.append(spans[i].String());
    } else {
      shared::AppendDecimal(out, more);
      out.append(" ").append(words.More);
    }
  }
  return out;
}

std::vector<Span> GapsSorted(std::int64_t total, std::span<const std::int64_t> answered) {
  std::vector<Span> spans;
  std::int64_t next = 1;
  for (std::int64_t n : answered) {
    // As next starts at 1, n < next drops numbers below 1 as well as repeats: 3, 3, 7 of 10 leave
    // 1-2, 4-6, 8-10.
    if (n < next || n > total) continue;
    if (n > next) spans.push_back({next, n - 1});
    if (n == total) return spans;  // nothing is missing past the end, and n + 1 may not exist
    next = n + 1;
  }
  if (next <= total) spans.push_back({next, total});
  return spans;
}

}  // namespace rvane::verify
