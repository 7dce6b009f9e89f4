#include "app/generate/taken.h"

#include <algorithm>
#include <charconv>

#include "shared/hash.h"

namespace rvane::generate {

namespace {

// The most texts room is made for at once: past it the table grows as it fills.
constexpr std::size_t mostExpected = std::size_t{1} << 24;
constexpr std::uint64_t placeBits = 40;
constexpr std::uint64_t placeMask = (std::uint64_t{1} << placeBits) - 1;

// The whole number the text spells in its one plain way (an optional minus and digits without
// a leading zero, "0" alone for zero), within 64 bits; none for any other text. Every number
// has exactly one such text, so holding the number in its place holds exactly that text.
bool plainNumber(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  const bool minus = text.front() == '-';
  const std::string_view digits = text.substr(minus ? 1 : 0);
  if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || minus))) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The first slot of a hash among size slots: the high half of their 128-bit product.
std::size_t home(std::uint64_t hash, std::size_t size) {
  __extension__ using wide = unsigned __int128;
  return static_cast<std::size_t>((static_cast<wide>(hash) * size) >> 64);
}

}  // namespace

takenSet::takenSet(std::int64_t expected)
    : expected_(static_cast<std::size_t>(std::clamp<std::int64_t>(expected, 0, static_cast<std::int64_t>(mostExpected)))) {}

void takenSet::expectNumbers(std::int64_t first, std::uint64_t count) {
  // Eight bytes of bits a row at most, less than a table's slots would take at that many rows.
  if (count == 0 || count / 64 > std::max<std::size_t>(expected_, 1024)) return;
  bitsFirst_ = first;
  bitsCount_ = count;
  bits_.assign(static_cast<std::size_t>((count + 63) / 64), 0);
}

std::string_view takenSet::textAt(std::uint64_t word) const {
  std::size_t at = static_cast<std::size_t>(word & placeMask) - 1;
  std::size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(buffer_[at++]);
    length |= static_cast<std::size_t>(byte & 0x7f) << shift;
    if (byte < 0x80) break;
  }
  return std::string_view(buffer_).substr(at, length);
}

takenSet::spot takenSet::findNumber(std::uint64_t word) const {
  const std::vector<std::uint64_t>& slots = numbers_.slots;
  if (slots.empty()) return {};
  std::size_t at = home(shared::Mix(word), slots.size());
  while (slots[at] != 0) {
    if (slots[at] == word) return {at, true};
    if (++at == slots.size()) at = 0;
  }
  return {at, false};
}

takenSet::spot takenSet::findText(std::uint64_t hash, std::string_view text) const {
  const std::vector<std::uint64_t>& slots = texts_.slots;
  if (slots.empty()) return {};
  const std::uint64_t tag = hash >> placeBits;
  std::size_t at = home(hash, slots.size());
  while (slots[at] != 0) {
    if (slots[at] >> placeBits == tag && textAt(slots[at]) == text) return {at, true};
    if (++at == slots.size()) at = 0;
  }
  return {at, false};
}

std::uint64_t takenSet::hashOfSlot(bool numbers, std::uint64_t word) const {
  return numbers ? shared::Mix(word) : shared::HashText(textAt(word));
}

bool takenSet::contains(std::string_view text) const {
  std::int64_t n = 0;
  if (plainNumber(text, n)) {
    if (std::size_t bit = 0; expected(n, bit)) return (bits_[bit / 64] >> (bit % 64) & 1) != 0;
    if (n == -1) return minusOne_;
    return findNumber(static_cast<std::uint64_t>(n) + 1).held;
  }
  return findText(shared::HashText(text), text).held;
}

void takenSet::prefetch(std::string_view text) const {
  std::int64_t n = 0;
  if (plainNumber(text, n)) {
    if (std::size_t bit = 0; expected(n, bit)) {
      __builtin_prefetch(&bits_[bit / 64]);
    } else if (!numbers_.slots.empty()) {
      __builtin_prefetch(&numbers_.slots[home(shared::Mix(static_cast<std::uint64_t>(n) + 1), numbers_.slots.size())]);
    }
  } else if (!texts_.slots.empty()) {
    __builtin_prefetch(&texts_.slots[home(shared::HashText(text), texts_.slots.size())]);
  }
}

// Keeps the table at most three quarters full, where a probe rarely passes a cache line; the
// first table of a set gets room for the expected count, any later growth doubles it.
void takenSet::makeRoom(table& t, bool numbers) {
  if ((t.used + 1) * 4 <= t.slots.size() * 3) return;
  const bool first = bits_.empty() && numbers_.slots.empty() && texts_.slots.empty();
  std::size_t size = t.slots.empty() ? 16 : t.slots.size() * 2;
  if (first) size = std::max(size, expected_ * 4 / 3 + 1);
  std::vector<std::uint64_t> old(size, 0);
  old.swap(t.slots);
  for (const std::uint64_t word : old) {
    if (word == 0) continue;
    std::size_t at = home(hashOfSlot(numbers, word), t.slots.size());
    while (t.slots[at] != 0) {
      if (++at == t.slots.size()) at = 0;
    }
    t.slots[at] = word;
  }
}

bool takenSet::insert(std::string_view text) {
  std::int64_t n = 0;
  if (plainNumber(text, n)) {
    if (std::size_t bit = 0; expected(n, bit)) {
      std::uint64_t& word = bits_[bit / 64];
      const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
      if ((word & mask) != 0) return false;
      word |= mask;
      ++count_;
      return true;
    }
    if (n == -1) {
      if (minusOne_) return false;
      minusOne_ = true;
      ++count_;
      return true;
    }
    const std::uint64_t word = static_cast<std::uint64_t>(n) + 1;
    if (findNumber(word).held) return false;
    makeRoom(numbers_, true);
    numbers_.slots[findNumber(word).at] = word;
    ++numbers_.used;
    ++count_;
    return true;
  }
  const std::uint64_t hash = shared::HashText(text);
  if (findText(hash, text).held) return false;
  makeRoom(texts_, false);
  const std::uint64_t word = (hash >> placeBits << placeBits) | (buffer_.size() + 1);
  for (std::size_t length = text.size(); ; length >>= 7) {
    if (length < 0x80) {
      buffer_ += static_cast<char>(length);
      break;
    }
    buffer_ += static_cast<char>(0x80 | (length & 0x7f));
  }
  buffer_ += text;
  texts_.slots[findText(hash, text).at] = word;
  ++texts_.used;
  ++count_;
  return true;
}

// Empties the slot and moves later slots of the same run back into it where their first slot
// allows, so that no search stops short at the gap (there are no markers of removed slots).
void takenSet::remove(table& t, bool numbers, std::size_t at) {
  std::vector<std::uint64_t>& slots = t.slots;
  std::size_t gap = at;
  std::size_t next = at;
  for (;;) {
    if (++next == slots.size()) next = 0;
    if (slots[next] == 0) break;
    const std::size_t want = home(hashOfSlot(numbers, slots[next]), slots.size());
    // The slot at next may move back to the gap unless its first slot lies after the gap,
    // up to next itself, going round the end.
    const bool stays = gap <= next ? (gap < want && want <= next) : (gap < want || want <= next);
    if (stays) continue;
    slots[gap] = slots[next];
    gap = next;
  }
  slots[gap] = 0;
  --t.used;
  --count_;
}

void takenSet::erase(std::string_view text) {
  std::int64_t n = 0;
  if (plainNumber(text, n)) {
    if (std::size_t bit = 0; expected(n, bit)) {
      std::uint64_t& word = bits_[bit / 64];
      const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
      if ((word & mask) != 0) --count_;
      word &= ~mask;
      return;
    }
    if (n == -1) {
      if (minusOne_) --count_;
      minusOne_ = false;
      return;
    }
    const spot found = findNumber(static_cast<std::uint64_t>(n) + 1);
    if (found.held) remove(numbers_, true, found.at);
    return;
  }
  const spot found = findText(shared::HashText(text), text);
  if (!found.held) return;
  const std::size_t start = static_cast<std::size_t>(texts_.slots[found.at] & placeMask) - 1;
  const std::string_view held = textAt(texts_.slots[found.at]);
  const bool last = held.data() + held.size() == buffer_.data() + buffer_.size();
  remove(texts_, false, found.at);
  if (last) buffer_.resize(start);
}

}  // namespace rvane::generate
