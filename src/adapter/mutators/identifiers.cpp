// The identifier mutators: a check digit made wrong, two digits swapped, a value moved into a
// block its issuer never gives out, and a national identifier made to disagree with the birth
// date or the gender beside it. Each reaches its scheme through the target's Scheme only.
//
// The two check-digit mutators promise a rejection, so they judge with the scheme itself: the
// value must satisfy it before the change (a value from a user's file may not), and the result
// must fail it and every wider scheme after. A change the scheme is blind to is not given up at
// once: the next variant of the change is tried, in a fixed order, so that the outcome stays a
// function of the seed and the coordinate alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "adapter/mutators/library.h"
#include "adapter/provider/toolkit/dates.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/scheme.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::mutators {

namespace {

using mutator::Outcome;


// The optional interface T of the column's scheme; null without a scheme or without T.
template <typename T>
const T* schemeAs(const mutator::Target& target) {
  return target.Scheme != nullptr ? provider::As<T>(*target.Scheme) : nullptr;
}

// --- What the scheme says of a changed value ------------------------------------------------

// Why a changed value is not the rejection it was meant to be; kRejected when it is one.
struct Taken {
  enum class Kind { kRejected, kStillValid, kUnsupported, kWider } kind = Kind::kRejected;
  const provider::Scheme* wider = nullptr;  // the wider scheme that takes it, for kWider
};

// The changed value judged by the scheme, then by each wider scheme in order: the first that
// finds it valid or does not check its form means an application may take it.
Taken judged(const provider::Scheme& scheme, std::string_view changed) {
  const provider::Verdict own = scheme.Validate(changed);
  if (own.Valid) return {Taken::Kind::kStillValid};
  if (own.Unsupported) return {Taken::Kind::kUnsupported};
  if (const auto* narrower = provider::As<provider::Narrower>(scheme)) {
    for (const provider::Scheme* wider : narrower->Wider()) {
      const provider::Verdict there = wider->Validate(changed);
      if (there.Valid || there.Unsupported) return {Taken::Kind::kWider, wider};
    }
  }
  return {};
}

// The refusal of a change the scheme did not reject; change says what was done ("swapping the
// digits at positions 3 and 4"). Built only on the way out, so a change that breaks the value
// at once costs no text.
std::string notRejected(std::string_view change, const provider::Scheme& scheme,
                        const Taken& taken) {
  std::string out(change);
  const std::string id = scheme.ID();
  if (taken.kind == Taken::Kind::kStillValid) {
    out += " leaves a value " + id +
           " still accepts, so a test given this row would find nothing to reject";
  } else if (taken.kind == Taken::Kind::kUnsupported) {
    out += " produced a form " + id + " does not check, so nothing here was verified as rejected";
  } else {
    const std::string wider = taken.wider->ID();
    out += " breaks " + id + " but not " + wider + ", and every " + id + " is valid as " + wider +
           " too, so an application reading this column as " + wider +
           " would find nothing to reject";
  }
  return out;
}

// What stops a check-digit change before it is made: no scheme to judge it by, a form the
// scheme does not check, or a value the scheme already rejects. act names the change as the
// reasons speak of it ("a swap", "changing a digit").
std::optional<std::string> whatStopsACheckedChange(const provider::Scheme* scheme,
                                                   std::string_view value, std::string_view nobody,
                                                   std::string_view act) {
  if (scheme == nullptr) {
    return "the column follows no numbering scheme this build can check, and " +
           std::string(nobody) + " nobody can check is a rejection nobody can promise";
  }
  const provider::Verdict before = scheme->Validate(value);
  if (before.Unsupported) {
    return scheme->ID() + " recognises this form of its scheme and does not check it, so " +
           std::string(act) + " in it would break nothing anybody could verify. " + before.Reason;
  }
  if (!before.Valid) {
    return "the value did not satisfy " + scheme->ID() + " before this ran, so " +
           std::string(act) + " cannot be what makes an application reject it. " + before.Reason;
  }
  return std::nullopt;
}

// --- L3.checksum.off_by_one -----------------------------------------------------------------

// The last digit raised by one, "9" becoming "0"; then, should the scheme take that, lowered
// by one, "0" becoming "9". A check digit moved either way is wrong; a digit the scheme judges
// otherwise may be taken one way and refused the other, as the SSN serial 0001 is (0002 is
// issued, 0000 never). The shape of the value is looked at before the scheme: an empty cell or
// one ending in a letter suits no digit change under any scheme, so another column may.
class checksumOffByOne final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "L3.checksum.off_by_one"; }

  Outcome Damage(const mutator::Target& target) const override {
    const std::optional<std::string_view> position = target.Params.Text("position");
    if (!position)
      return Outcome::Skipped("no position was given, so nothing says which digit to change");
    if (*position != "last") {
      return Outcome::Skipped(provider::Quote(*position) +
                              " is not a position this build can change, because only \"last\" is "
                              "known to break the check of every scheme it applies to");
    }
    const std::string_view value = target.Value;
    if (value.empty()) return Outcome::Unfit("the value is empty, so there is no digit to change");
    if (!toolkit::IsDigit(value.back())) {
      return Outcome::Unfit(
          "the value does not end in a digit, so there is nothing at the last position to add "
          "one to");
    }
    if (auto stop = whatStopsACheckedChange(target.Scheme, value, "a changed digit",
                                            "changing a digit")) {
      return Outcome::Skipped(std::move(*stop));
    }
    const provider::Scheme& scheme = *target.Scheme;
    const char was = value.back();
    const char up = was == '9' ? '0' : static_cast<char>(was + 1);
    const char down = was == '0' ? '9' : static_cast<char>(was - 1);
    std::string changed(value);
    changed.back() = up;
    const Taken first = judged(scheme, changed);
    if (first.kind == Taken::Kind::kRejected) return Outcome::Damaged(std::move(changed));
    changed.back() = down;
    if (judged(scheme, changed).kind == Taken::Kind::kRejected)
      return Outcome::Damaged(std::move(changed));
    std::string change = "changing the last digit from ";
    change += was;
    change += " to ";
    change += up;
    return Outcome::Skipped(notRejected(change, scheme, first));
  }
};

// --- L3.checksum.transposed_digits ----------------------------------------------------------

// The candidate pairs of a value: each byte position i whose byte and the next are two
// different ASCII digits. Counted, not kept, so that a value of any length costs no list.
struct Pairs {
  std::int64_t candidates = 0;
  std::int64_t doubled = 0;  // adjacent digits holding one digit twice
};

Pairs transposablePairs(std::string_view value) {
  Pairs out;
  for (std::size_t i = 0; i + 1 < value.size(); ++i) {
    if (!toolkit::IsDigit(value[i]) || !toolkit::IsDigit(value[i + 1])) continue;
    if (value[i] == value[i + 1]) {
      ++out.doubled;
    } else {
      ++out.candidates;
    }
  }
  return out;
}

bool isCandidate(std::string_view value, std::size_t i) {
  return i + 1 < value.size() && toolkit::IsDigit(value[i]) && toolkit::IsDigit(value[i + 1]) &&
         value[i] != value[i + 1];
}

// The position of the n-th candidate pair (from 0); the caller keeps n below the count.
std::size_t drawnAt(std::string_view value, std::int64_t n) {
  for (std::size_t i = 0;; ++i) {
    if (isCandidate(value, i) && n-- == 0) return i;
  }
}

// The candidate after the one at i, wrapping round to the first.
std::size_t nextCandidate(std::string_view value, std::size_t i) {
  for (std::size_t j = i + 1;; ++j) {
    if (j + 1 >= value.size()) j = 0;
    if (isCandidate(value, j)) return j;
  }
}

std::string swapAt(std::size_t i) {
  return "swapping the digits at positions " + shared::Decimal(static_cast<std::int64_t>(i + 1)) +
         " and " + shared::Decimal(static_cast<std::int64_t>(i + 2));
}

// Two adjacent digits swapped: the drawn pair first, then the following candidates in order,
// wrapping round, until one the scheme and every wider scheme reject.
class checksumTransposedDigits final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "L3.checksum.transposed_digits"; }

  Outcome Damage(const mutator::Target& target) const override {
    if (auto stop = whatStopsATransposition(target)) return Outcome::Skipped(std::move(*stop));
    const std::string_view value = target.Value;
    const Pairs pairs = transposablePairs(value);
    if (pairs.candidates == 0) {
      if (pairs.doubled == 0) {
        return Outcome::Unfit(
            "no two adjacent characters of the value are both digits, so there is no pair here to "
            "transpose");
      }
      return Outcome::Unfit(
          "every pair of adjacent digits in the value holds one digit twice, so swapping any of "
          "them would leave the value exactly as it is");
    }
    const provider::Scheme& scheme = *target.Scheme;
    const std::size_t drawn = drawnAt(
        value, toolkit::Draw(target.Draws, target.At, ":transposed-digits", pairs.candidates));
    std::string swapped(value);
    Taken first;
    std::size_t i = drawn;
    for (std::int64_t tried = 0; tried < pairs.candidates; ++tried, i = nextCandidate(value, i)) {
      std::swap(swapped[i], swapped[i + 1]);
      const Taken taken = judged(scheme, swapped);
      if (taken.kind == Taken::Kind::kRejected) return Outcome::Damaged(std::move(swapped));
      if (tried == 0) first = taken;
      std::swap(swapped[i], swapped[i + 1]);
    }
    return Outcome::Skipped(notRejected(swapAt(drawn), scheme, first));
  }

 private:
  static std::optional<std::string> whatStopsATransposition(const mutator::Target& target) {
    const std::optional<std::string_view> position = target.Params.Text("position");
    if (!position) return "no position was given, so nothing says which pair of digits to swap";
    if (*position != "random") {
      return provider::Quote(*position) +
             " is not a position this build can swap at, because the only one it carries is "
             "\"random\", which draws the pair from the seed";
    }
    return whatStopsACheckedChange(target.Scheme, target.Value, "a swap", "a swap");
  }
};

// --- L3.range.unassigned --------------------------------------------------------------------

// The scheme decides both the block and the value; this only asks.
class rangeUnassigned final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "L3.range.unassigned"; }

  Outcome Damage(const mutator::Target& target) const override {
    const auto* writable = schemeAs<provider::UnassignedWritable>(target);
    if (writable == nullptr) {
      return Outcome::Skipped(
          "this column follows no numbering scheme with a block its issuer never gives out");
    }
    const std::optional<std::string_view> block = target.Params.Text("target");
    if (!block)
      return Outcome::Skipped("no target block was given, so nothing says where to move the value");
    fault::Result<std::string> moved = writable->WithUnassigned(target.Value, *block);
    if (!moved.ok()) return Outcome::Skipped(moved.error().Text());
    return Outcome::Damaged(std::move(moved).value());
  }
};

// --- L4.coherence.national_id_vs_birthdate --------------------------------------------------

// "moving the birth date by 5 years lands on 2009-02-29", the date zero-padded to 4, 2 and 2.
std::string landsOn(std::int64_t drift, const provider::Date& date) {
  return "moving the birth date by " + shared::Decimal(drift) + " years lands on " + toolkit::Padded(date.Year, 4) +
         "-" + toolkit::Padded(date.Month, 2) + "-" + toolkit::Padded(date.Day, 2);
}

// The encoded birth date moved by whole years, month and day kept; the birth-date column beside
// it is not read, so it goes on saying the old date.
class nationalIDVsBirthdate final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "L4.coherence.national_id_vs_birthdate"; }

  Outcome Damage(const mutator::Target& target) const override {
    const auto* encoder = schemeAs<provider::DateEncoder>(target);
    if (encoder == nullptr) {
      return Outcome::Skipped(
          "this column follows no numbering scheme that encodes a birth date, so there is none "
          "to move");
    }
    const std::optional<std::int64_t> drift = target.Params.Whole("drift_years");
    if (!drift) {
      return Outcome::Skipped(
          "no whole number of drift_years was given, so nothing says how far to move the date");
    }
    if (*drift == 0) {
      return Outcome::Skipped(
          "drift_years is nought, so the identifier would keep agreeing with the column beside it");
    }
    const std::optional<provider::Date> born = encoder->EncodedDate(target.Value);
    if (!born) {
      return Outcome::Unfit(
          "no birth date can be read out of this value, so there is none to move");
    }
    provider::Date moved = *born;
    if (__builtin_add_overflow(born->Year, *drift, &moved.Year)) {
      return Outcome::Skipped("moving the birth date by " + shared::Decimal(*drift) +
                              " years goes past the last year this build can count");
    }
    fault::Result<std::string> rewritten = encoder->WithDate(target.Value, moved);
    if (!rewritten.ok()) {
      return Outcome::Skipped(
          landsOn(*drift, moved) +
          (toolkit::Exists(moved) ? ", which the numbering scheme cannot write" : ", which is not a day"));
    }
    if (*rewritten == target.Value) {
      return Outcome::Skipped("moving the birth date by " + shared::Decimal(*drift) +
                              " years left the value where it was");
    }
    return Outcome::Damaged(std::move(rewritten).value());
  }
};

// --- L4.coherence.national_id_vs_gender -----------------------------------------------------

// The schemes encode exactly two genders, so each has one other and none is left without.
provider::Gender theOther(provider::Gender gender) {
  switch (gender) {
    case provider::Gender::kFemale:
      return provider::Gender::kMale;
    case provider::Gender::kMale:
      return provider::Gender::kFemale;
  }
  return provider::Gender::kFemale;  // not reached: the switch covers the enumeration
}

class nationalIDVsGender final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "L4.coherence.national_id_vs_gender"; }

  Outcome Damage(const mutator::Target& target) const override {
    const auto* encoder = schemeAs<provider::GenderEncoder>(target);
    if (encoder == nullptr) {
      return Outcome::Skipped(
          "this column follows no numbering scheme that encodes a gender, so there is none to "
          "disagree with");
    }
    const std::optional<provider::Gender> read = encoder->EncodedGender(target.Value);
    if (!read)
      return Outcome::Unfit("no gender can be read out of this value, so there is none to change");
    const provider::Gender other = theOther(*read);
    fault::Result<std::string> rebuilt = encoder->WithGender(target.Value, other);
    if (!rebuilt.ok()) {
      return Outcome::Skipped("the value cannot be rebuilt around " +
                              std::string(provider::String(other)) + ": " + rebuilt.error().Text());
    }
    if (*rebuilt == target.Value) {
      return Outcome::Skipped("the value reads as " + std::string(provider::String(*read)) +
                              " and rebuilding it as " + std::string(provider::String(other)) +
                              " changed nothing");
    }
    return Outcome::Damaged(std::move(rebuilt).value());
  }
};

}  // namespace

const mutator::Mutator& ChecksumOffByOne() {
  static const checksumOffByOne kMutator;
  return kMutator;
}

const mutator::Mutator& ChecksumTransposedDigits() {
  static const checksumTransposedDigits kMutator;
  return kMutator;
}

const mutator::Mutator& RangeUnassigned() {
  static const rangeUnassigned kMutator;
  return kMutator;
}

const mutator::Mutator& NationalIDVsBirthdate() {
  static const nationalIDVsBirthdate kMutator;
  return kMutator;
}

const mutator::Mutator& NationalIDVsGender() {
  static const nationalIDVsGender kMutator;
  return kMutator;
}

}  // namespace rvane::mutators
