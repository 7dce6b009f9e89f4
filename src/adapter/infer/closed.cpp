#include "adapter/infer/closed.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "adapter/infer/classify.h"
#include "adapter/infer/schema.h"
#include "domain/provider/show.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::infer {

namespace {

// Without the C library's classes, which follow the process's locale.
bool asciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool allOf(const dataset::Sample& sample, bool (*holds)(std::string_view)) {
  return std::all_of(sample.Values.begin(), sample.Values.end(),
                     [&](const std::string& value) { return holds(value); });
}

bool sameAsFirst(const dataset::Sample& sample) {
  return std::all_of(sample.Values.begin(), sample.Values.end(),
                     [&](const std::string& value) { return value == sample.Values.front(); });
}

// The one shape every sampled value has; none when two differ.
std::optional<std::string> oneShape(const dataset::Sample& sample) {
  std::string first = ShapeOf(sample.Values.front());
  for (const std::string& value : sample.Values)
    if (ShapeOf(value) != first) return std::nullopt;
  return first;
}

std::size_t distinct(const dataset::Sample& sample) {
  const std::set<std::string_view> seen(sample.Values.begin(), sample.Values.end());
  return seen.size();
}

// The characters an address holds unquoted besides letters and digits: in its local part, and
// in a label of its domain.
constexpr std::string_view kLocalMarks = ".!#$%&'*+/=?^_`{|}~-";

bool localPart(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || asciiLetterOrDigit(c) || kLocalMarks.find(c) != std::string_view::npos;
  });
}

bool domainPart(std::string_view text) {
  std::size_t labels = 0;
  for (std::size_t from = 0;;) {
    const std::size_t dot = text.find('.', from);
    const std::string_view label = text.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
    if (label.empty() || label.front() == '-' || label.back() == '-') return false;
    const bool fine = std::all_of(label.begin(), label.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x80 || asciiLetterOrDigit(c) || c == '-';
    });
    if (!fine) return false;
    ++labels;
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  return labels >= 2;
}

}  // namespace

std::string ShapeOf(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t at = 0; at < value.size();) {
    const shared::Decoded one = shared::DecodeAt(value, at);
    if (one.rune >= '0' && one.rune <= '9') {
      if (out.empty() || out.back() != '9') out.push_back('9');
    } else if (one.rune != shared::kInvalidRune && u_isalpha(static_cast<UChar32>(one.rune))) {
      out.push_back(u_isupper(static_cast<UChar32>(one.rune)) ? 'A' : 'a');
    } else {
      out.append(value.substr(at, one.width));
    }
    at += one.width;
  }
  return out;
}

bool ShapedAsEmail(std::string_view value) {
  const std::size_t at = value.find('@');
  if (at == std::string_view::npos || value.find('@', at + 1) != std::string_view::npos) return false;
  return localPart(value.substr(0, at)) && domainPart(value.substr(at + 1));
}

std::optional<std::string> ClosedBy(const dataset::Sample& sample) {
  const std::size_t sampled = sample.Values.size();
  if (sampled < kMinimumEvidence) return std::nullopt;
  const std::string amount = AmountOf(sample);
  if (sameAsFirst(sample)) {
    return "every one of " + amount + " of this column is " + provider::Show(sample.Values.front()) +
           ", so it is read as a closed set of values";
  }
  if (allOf(sample, ShapedAsEmail)) {
    return "every one of " + amount + " of this column is written as an e-mail address, so it is read as "
           "values of one fixed shape";
  }
  if (const std::optional<std::string> shape = oneShape(sample)) {
    return "every one of " + amount + " of this column is written in the one shape " + provider::Show(*shape) +
           " (9 standing for digits, A for a capital letter and a for another letter), so it is read as values "
           "of one fixed shape";
  }
  if (const std::size_t kinds = distinct(sample); kinds * kinds <= sampled) {
    return amount + " of this column hold only " + shared::Decimal(static_cast<std::int64_t>(kinds)) +
           " distinct ones, no more than the square root of their number, so it is read as a closed set of "
           "values";
  }
  return std::nullopt;
}

}  // namespace rvane::infer
