#include "app/generate/taken.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <utility>

#include "shared/hash.h"

namespace rvane::generate {

namespace {

// The most texts room is made for at once: past it the table grows as it fills.
constexpr std::size_t kMostExpected = std::size_t{1} << 24;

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

std::uint64_t hashOfNumber(std::uint64_t word) { return shared::Mix(word); }

// The most bits of a word of refs_ that name its text: at least 24 of the hash stay above.
constexpr int kMostRefBits = 40;
// The bytes a row the texts of refs_ kept whole may take.
constexpr std::size_t kKeptBytes = 4;

// The text at a place of a buffer of texts, each its length as a base-128 number, then its
// bytes.
std::string_view heldAt(std::string_view buffer, std::size_t at) {
  std::size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(buffer[at++]);
    length |= static_cast<std::size_t>(byte & 0x7f) << shift;
    if (byte < 0x80) break;
  }
  return buffer.substr(at, length);
}

void appendHeld(std::string& buffer, std::string_view text) {
  for (std::size_t length = text.size();; length >>= 7) {
    if (length < 0x80) {
      buffer += static_cast<char>(length);
      break;
    }
    buffer += static_cast<char>(0x80 | (length & 0x7f));
  }
  buffer += text;
}

// The bytes appendHeld adds for a text.
std::size_t heldSize(std::string_view text) {
  std::size_t size = text.size() + 1;
  for (std::size_t length = text.size(); length >= 0x80; length >>= 7) ++size;
  return size;
}

}  // namespace

TakenSet::TakenSet(std::int64_t expected, recaller recall, std::uint64_t refs)
    : recall_(std::move(recall)),
      expected_(static_cast<std::size_t>(std::clamp<std::int64_t>(expected, 0, static_cast<std::int64_t>(kMostExpected)))) {
  if (!recall_ || refs == 0) return;
  // (ref + 1) << 1 for every ref below refs fits in bit_width(refs) + 1 bits.
  const int bits = std::min(static_cast<int>(std::bit_width(refs)) + 1, kMostRefBits);
  refMask_ = (std::uint64_t{1} << bits) - 1;
  refsBelow_ = std::min(refs, refMask_ >> 1);
  keptBelow_ = std::min<std::uint64_t>(kKeptBytes * std::max<std::size_t>(expected_, 1024), refMask_ >> 1);
}

void TakenSet::expectNumbers(std::int64_t first, std::uint64_t count) {
  // Eight bytes of bits a row at most, less than a table's slots would take at that many rows.
  if (count == 0 || count / 64 > std::max<std::size_t>(expected_, 1024)) return;
  bitsFirst_ = first;
  bitsCount_ = count;
  bits_.assign(static_cast<std::size_t>((count + 63) / 64), 0);
}

std::string_view TakenSet::textAt(std::uint64_t word) const {
  return heldAt(buffer_, static_cast<std::size_t>(shared::TaggedValue(word)));
}

std::string_view TakenSet::refText(std::uint64_t word) const {
  const std::uint64_t named = word & refMask_;
  if ((named & 1) != 0) return heldAt(kept_, static_cast<std::size_t>(named >> 1));
  recalled_ = recall_((named >> 1) - 1);
  return recalled_;
}

void TakenSet::keep(std::size_t at, std::string_view text) {
  const std::uint64_t word = refs_.At(at);
  if ((word & 1) != 0 || kept_.size() + heldSize(text) > keptBelow_) return;
  // The room for every text kept is asked for at once: pages not yet written cost nothing, and
  // the texts are never copied as they grow.
  if (kept_.capacity() < keptBelow_) kept_.reserve(keptBelow_);
  refs_.Replace(at, (word & ~refMask_) | std::uint64_t{kept_.size()} << 1 | 1);
  appendHeld(kept_, text);
}

TakenSet::spot TakenSet::findNumber(std::uint64_t word) const {
  return numbers_.Find(shared::Mix(word), [word](std::uint64_t held) { return held == word; });
}

TakenSet::spot TakenSet::findText(std::uint64_t hash, std::string_view text) const {
  return texts_.Find(hash, [&](std::uint64_t held) { return shared::SameTag(held, hash) && textAt(held) == text; });
}

std::uint64_t TakenSet::hashOfText(std::uint64_t word) const { return shared::HashText(textAt(word)); }

TakenSet::spot TakenSet::findRef(std::uint64_t hash, std::string_view text) const {
  const std::uint64_t high = refHash(hash);
  return refs_.Find(high, [&](std::uint64_t held) { return (held & ~refMask_) == high && refText(held) == text; });
}

bool TakenSet::unused() const {
  return bits_.empty() && numbers_.Slots() == 0 && texts_.Slots() == 0 && refs_.Slots() == 0;
}

// The first table of a set gets room for the expected count at once, any later growth doubles.
void TakenSet::reserveFirst(shared::OpenTable& t, bool numbers) {
  if (!unused()) return;
  if (numbers) {
    t.Reserve(expected_, hashOfNumber);
  } else {
    t.Reserve(expected_, [this](std::uint64_t word) { return hashOfText(word); });
  }
}

bool TakenSet::contains(std::string_view text) const {
  std::int64_t n = 0;
  if (plainNumber(text, n)) {
    if (std::size_t bit = 0; expected(n, bit)) return (bits_[bit / 64] >> (bit % 64) & 1) != 0;
    if (n == -1) return minusOne_;
    return findNumber(static_cast<std::uint64_t>(n) + 1).held;
  }
  const std::uint64_t hash = shared::HashText(text);
  return (refs_.Size() != 0 && findRef(hash, text).held) || (texts_.Size() != 0 && findText(hash, text).held);
}

void TakenSet::prefetch(std::string_view text) const {
  std::int64_t n = 0;
  if (plainNumber(text, n)) {
    if (std::size_t bit = 0; expected(n, bit)) {
      __builtin_prefetch(&bits_[bit / 64]);
    } else {
      numbers_.Prefetch(shared::Mix(static_cast<std::uint64_t>(n) + 1));
    }
  } else {
    const std::uint64_t hash = shared::HashText(text);
    refs_.Prefetch(refHash(hash));
    texts_.Prefetch(hash);
  }
}

bool TakenSet::insert(std::string_view text) { return insert(text, kNoRef); }

bool TakenSet::insert(std::string_view text, std::uint64_t ref) {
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
    reserveFirst(numbers_, true);
    const spot found = findNumber(word);
    if (found.held) return false;
    numbers_.Put(found, shared::Mix(word), word, hashOfNumber);
    ++count_;
    return true;
  }
  const std::uint64_t hash = shared::HashText(text);
  if (ref < refsBelow_) {
    if (texts_.Size() != 0 && findText(hash, text).held) return false;
    const auto hashOfRef = [mask = refMask_](std::uint64_t word) { return word & ~mask; };
    if (unused()) refs_.Reserve(expected_, hashOfRef);
    const spot found = findRef(hash, text);
    if (found.held) {
      keep(found.at, text);
      return false;
    }
    refs_.Put(found, refHash(hash), refHash(hash) | (ref + 1) << 1, hashOfRef);
    ++count_;
    return true;
  }
  if (refs_.Size() != 0 && findRef(hash, text).held) return false;
  reserveFirst(texts_, false);
  const spot found = findText(hash, text);
  if (found.held) return false;
  const std::uint64_t word = shared::Tagged(hash, buffer_.size());
  appendHeld(buffer_, text);
  texts_.Put(found, hash, word, [this](std::uint64_t held) { return hashOfText(held); });
  ++count_;
  return true;
}

void TakenSet::erase(std::string_view text) {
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
    if (!found.held) return;
    numbers_.Remove(found.at, hashOfNumber);
    --count_;
    return;
  }
  const std::uint64_t hash = shared::HashText(text);
  if (refs_.Size() != 0) {
    if (const spot held = findRef(hash, text); held.held) {
      const std::uint64_t named = refs_.At(held.at) & refMask_;
      refs_.Remove(held.at, [mask = refMask_](std::uint64_t word) { return word & ~mask; });
      --count_;
      // The text kept last gives back its room.
      if ((named & 1) != 0 && (named >> 1) + heldSize(text) == kept_.size()) kept_.resize(named >> 1);
      return;
    }
  }
  const spot found = findText(hash, text);
  if (!found.held) return;
  const auto start = static_cast<std::size_t>(shared::TaggedValue(texts_.At(found.at)));
  const std::string_view held = textAt(texts_.At(found.at));
  const bool last = held.data() + held.size() == buffer_.data() + buffer_.size();
  texts_.Remove(found.at, [this](std::uint64_t word) { return hashOfText(word); });
  --count_;
  if (last) buffer_.resize(start);
}

}  // namespace rvane::generate
