// The Unicode mutators: an emoji or a family of emoji put into a text, an invisible space
// inserted, the same text written decomposed, letters swapped for modifier capitals that do
// not survive normalisation, and i and I swapped for their Turkish look-alikes. They hold no
// state; the normalisers are ICU's own instances, which live as long as the process.

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "adapter/mutators/library.h"
#include "adapter/mutators/place.h"
#include "adapter/mutators/unicode_corpus.h"
#include "domain/provider/show.h"
#include "shared/utf8.h"

namespace rvane::mutators {

namespace {

using mutator::Outcome;
using mutator::Target;

bool asciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether the value holds a letter (Unicode category L) anywhere; an undecodable byte is none.
bool holdsLetter(std::string_view value) {
  for (std::size_t at = 0; at < value.size();) {
    if (static_cast<unsigned char>(value[at]) < 0x80) {
      if (asciiLetter(value[at])) return true;
      ++at;
      continue;
    }
    const shared::Decoded here = shared::DecodeAt(value, at);
    if (here.rune != shared::kInvalidRune && (U_GET_GC_MASK(static_cast<UChar32>(here.rune)) & U_GC_L_MASK) != 0) {
      return true;
    }
    at += here.width;
  }
  return false;
}

// The emoji put into the value at the position, set off by a space at either end so that it
// reads as a word of its own; in the middle it goes in bare.
Outcome withEmoji(std::string_view value, std::string_view emoji, Position position) {
  if (value.empty())
    return Outcome::Unfit("the value is empty, so the emoji would be the whole value rather than part of one");
  if (!holdsLetter(value)) {
    return Outcome::Unfit(
        "the value holds no letter, so it reads as a code such as a number or a date rather than as text, and the "
        "acceptance this damage expects is about text");
  }
  fault::Result<std::size_t> at = OffsetOf(value, position);
  if (!at) return Outcome::Skipped(at.error().Message());
  switch (position) {
    case Position::kEnd:
      return Outcome::Damaged(Inserted(value, *at, {" ", emoji}));
    case Position::kStart:
      return Outcome::Damaged(Inserted(value, *at, {emoji, " "}));
    case Position::kMiddle:
      break;
  }
  return Outcome::Damaged(Inserted(value, *at, {emoji}));
}

class emojiBasic final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "UNI.emoji.basic"; }

  Outcome Damage(const Target& target) const override {
    fault::Result<Position> position = PositionOf(target.Params);
    if (!position) return Outcome::Skipped(position.error().Message());
    return withEmoji(target.Value, kBasicEmoji, *position);
  }
};

// The family always goes at the end: in the middle of a word it would read as a new word.
class emojiZWJSequence final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "UNI.emoji.zwj_sequence"; }

  Outcome Damage(const Target& target) const override {
    return withEmoji(target.Value, kFamilySequence, Position::kEnd);
  }
};

class zeroWidthSpace final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "UNI.zero_width.space"; }

  Outcome Damage(const Target& target) const override {
    fault::Result<Position> position = PositionOf(target.Params);
    if (!position) return Outcome::Skipped(position.error().Message());
    if (target.Value.empty()) {
      return Outcome::Unfit(
          "the value is empty, and an invisible character on its own is a value that only looks empty, which is a "
          "different test");
    }
    fault::Result<std::size_t> at = OffsetOf(target.Value, *position);
    if (!at) return Outcome::Skipped(at.error().Message());
    return Outcome::Damaged(Inserted(target.Value, *at, {kZeroWidthSpace}));
  }
};

// The stretches of a value between its undecodable bytes, handed to each in turn with the
// bytes that follow it (none after the last). ICU would read such a byte as U+FFFD; here it
// stays the byte it was, and since it combines with nothing the stretches normalise apart.
template <typename Visit>
void eachWellFormedStretch(std::string_view value, Visit&& visit) {
  std::size_t begin = 0;
  std::size_t at = 0;
  while (at < value.size()) {
    if (static_cast<unsigned char>(value[at]) < 0x80) {
      ++at;
      continue;
    }
    const shared::Decoded here = shared::DecodeAt(value, at);
    if (here.rune != shared::kInvalidRune) {
      at += here.width;
      continue;
    }
    std::size_t end = at;
    while (end < value.size() && static_cast<unsigned char>(value[end]) >= 0x80 &&
           shared::DecodeAt(value, end).rune == shared::kInvalidRune) {
      ++end;
    }
    visit(value.substr(begin, at - begin), value.substr(at, end - at));
    begin = at = end;
  }
  visit(value.substr(begin), std::string_view());
}

class nfcVsNFD final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "UNI.normalization.nfc_vs_nfd"; }

  Outcome Damage(const Target& target) const override {
    const std::optional<std::string_view> form = target.Params.Text("form");
    if (!form) return Outcome::Skipped("no form was given, so nothing says which normalisation form to write");
    if (*form != "NFD") {
      return Outcome::Skipped(provider::Quote(*form) +
                              " is not a form this build writes. It writes NFD, the decomposed form of the same text");
    }
    const std::string_view value = target.Value;
    if (value.empty()) return Outcome::Unfit("the value is empty, so there is nothing to write in another form");
    if (shared::ASCII(value)) return plain();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = U_SUCCESS(status) ? icu::Normalizer2::getNFCInstance(status) : nullptr;
    if (U_FAILURE(status)) return unloaded();

    bool decomposed = true;
    bool composed = true;
    eachWellFormedStretch(value, [&](std::string_view stretch, std::string_view) {
      const icu::StringPiece piece(stretch.data(), static_cast<int32_t>(stretch.size()));
      if (decomposed) decomposed = nfd->isNormalizedUTF8(piece, status);
      if (composed) composed = nfc->isNormalizedUTF8(piece, status);
    });
    if (U_FAILURE(status)) return unloaded();
    if (decomposed) {
      if (composed) return plain();
      return Outcome::Unfit("the value is already decomposed, so writing it in NFD would change nothing");
    }

    // A decomposition is rarely more than half again as long as the text it comes from.
    std::string out;
    out.reserve(value.size() + value.size() / 2);
    icu::StringByteSink<std::string> sink(&out);
    eachWellFormedStretch(value, [&](std::string_view stretch, std::string_view broken) {
      nfd->normalizeUTF8(0, icu::StringPiece(stretch.data(), static_cast<int32_t>(stretch.size())), sink, nullptr,
                         status);
      out.append(broken);
    });
    if (U_FAILURE(status)) return unloaded();
    return Outcome::Damaged(std::move(out));
  }

 private:
  static Outcome plain() {
    return Outcome::Unfit(
        "no character of the value has a decomposed form, so it is written the same in NFC and NFD, as plain Latin "
        "letters, digits and punctuation always are");
  }
  static Outcome unloaded() {
    return Outcome::Skipped(
        "the Unicode normalisation data could not be loaded, so this build cannot write the decomposed form");
  }
};

// Every ASCII letter whose capital has a modifier form is written as that modifier capital,
// small letters too: a compatibility normalisation folds it back to a capital, so lower-case
// and normalise once and the value is not yet what a second round makes of it.
class nonIdempotent final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "UNI.normalization.non_idempotent"; }

  Outcome Damage(const Target& target) const override {
    const std::string_view value = target.Value;
    // An ASCII byte is always a character of its own, even beside broken bytes, so the value
    // is walked by bytes; every modifier capital is three bytes in place of one.
    std::size_t replaced = 0;
    for (char c : value) replaced += modifierOf(c) != 0 ? 1 : 0;
    if (replaced == 0) {
      return Outcome::Unfit(
          "the value holds no Latin letter that has a raised capital form, such as the B of bigbird, so nothing in it "
          "changes between two normalisations");
    }
    std::string out;
    out.reserve(value.size() + 2 * replaced);
    for (char c : value) {
      const char32_t modifier = modifierOf(c);
      if (modifier == 0) {
        out.push_back(c);
      } else {
        shared::AppendRune(out, modifier);
      }
    }
    return Outcome::Damaged(std::move(out));
  }

 private:
  static char32_t modifierOf(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ModifierCapitalOf(c);
  }
};

// Whether the character after byte offset at is a combining mark (category M), which makes
// the i before it part of an accented letter that must stay as it is.
bool markFollows(std::string_view value, std::size_t at) {
  if (at >= value.size() || static_cast<unsigned char>(value[at]) < 0x80) return false;
  const shared::Decoded next = shared::DecodeAt(value, at);
  return next.rune != shared::kInvalidRune && (U_GET_GC_MASK(static_cast<UChar32>(next.rune)) & U_GC_M_MASK) != 0;
}

char32_t turkishOf(char c) {
  for (const TurkishCounterpart& row : kTurkishCounterparts)
    if (row.plain == c) return row.turkish;
  return 0;
}

class turkishDotlessI final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "UNI.case.turkish_dotless_i"; }

  Outcome Damage(const Target& target) const override {
    const std::string_view value = target.Value;
    // Each counterpart is two bytes in place of one; the count of i and I bounds the growth.
    const std::size_t candidates =
        static_cast<std::size_t>(std::count_if(value.begin(), value.end(), [](char c) { return turkishOf(c) != 0; }));
    std::string out;
    std::size_t replaced = 0;
    if (candidates > 0) {
      out.reserve(value.size() + candidates);
      std::size_t copied = 0;  // bytes of value already in out
      for (std::size_t at = 0; at < value.size(); ++at) {
        const char32_t turkish = turkishOf(value[at]);
        if (turkish == 0 || markFollows(value, at + 1)) continue;
        out.append(value.substr(copied, at - copied));
        shared::AppendRune(out, turkish);
        copied = at + 1;
        ++replaced;
      }
      out.append(value.substr(copied));
    }
    if (replaced == 0) {
      return Outcome::Unfit(
          "the value has no letter i or I without an accent, so there is nothing to swap for the Turkish dotless i or "
          "dotted capital I");
    }
    return Outcome::Damaged(std::move(out));
  }
};

}  // namespace

const mutator::Mutator& EmojiBasic() {
  static const emojiBasic kMutator;
  return kMutator;
}

const mutator::Mutator& EmojiZWJSequence() {
  static const emojiZWJSequence kMutator;
  return kMutator;
}

const mutator::Mutator& ZeroWidthSpace() {
  static const zeroWidthSpace kMutator;
  return kMutator;
}

const mutator::Mutator& NFCVsNFD() {
  static const nfcVsNFD kMutator;
  return kMutator;
}

const mutator::Mutator& NonIdempotent() {
  static const nonIdempotent kMutator;
  return kMutator;
}

const mutator::Mutator& TurkishDotlessI() {
  static const turkishDotlessI kMutator;
  return kMutator;
}

}  // namespace rvane::mutators
