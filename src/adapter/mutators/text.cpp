// The text mutators: a text written where a number belongs, a value emptied, and a value made
// longer than its column allows. They hold no state; one instance of each serves every run.

#include "adapter/mutators/library.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/provider/show.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::mutators {

namespace {

using mutator::Outcome;
using mutator::Target;

class stringInNumeric final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "L2.type.string_in_numeric"; }

  Outcome Damage(const Target& target) const override {
    const std::optional<std::string_view> replacement = target.Params.Text("value");
    if (!replacement) return Outcome::Skipped("no value was given to write in place of the number");
    if (replacement->empty()) {
      return Outcome::Skipped("the replacement is empty, which is a different defect with an entry of its own");
    }
    if (target.Value == *replacement) {
      return Outcome::Unfit("the value is already " + provider::Quote(*replacement) +
                            ", so writing it again would change nothing");
    }
    return Outcome::Damaged(std::string(*replacement));
  }
};

class stringEmpty final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "L2.string.empty"; }

  Outcome Damage(const Target& target) const override {
    if (target.Value.empty()) return Outcome::Unfit("the value is already empty, so emptying it would change nothing");
    return Outcome::Damaged(std::string());
  }
};

// The last character of a non-empty value as it is written, or the replacement character
// when the value ends in a byte that is not valid UTF-8. A character starts at the last byte
// that is not a continuation byte, at most four from the end; it is the last character only
// when its decoding reaches the end exactly.
void appendLastRune(std::string& out, std::string_view value) {
  std::size_t start = value.size();
  while (start > 0 && value.size() - start < 4 && (static_cast<unsigned char>(value[start - 1]) & 0xC0) == 0x80)
    --start;
  if (start > 0 && value.size() - start < 4) --start;
  const shared::Decoded last = shared::DecodeAt(value, start);
  if (last.rune == shared::kInvalidRune || start + last.width != value.size()) {
    shared::AppendRune(out, shared::kReplacement);
    return;
  }
  out.append(value.substr(start));
}

class exceedsMaxLength final : public mutator::Mutator {
 public:
  std::string_view ID() const override { return "L2.string.exceeds_maxlength"; }

  Outcome Damage(const Target& target) const override {
    const std::optional<std::int64_t> overshoot = target.Params.Whole("overshoot");
    if (!overshoot) {
      return Outcome::Skipped("no whole number of overshoot was given, so nothing says how far past the limit to go");
    }
    if (*overshoot <= 0) {
      return Outcome::Skipped("an overshoot of " + shared::Decimal(*overshoot) +
                              " would not take the value past the limit");
    }
    const std::optional<std::string_view> unit = target.Params.Text("unit");
    if (!unit) return Outcome::Skipped("no unit was given, so nothing says what the overshoot counts");

    const recipe::FieldInfo& field = target.Field;
    // The entry requires a declared maximum, so the engine sends no other column; a column
    // without one still gets an answer rather than a value measured against nothing.
    if (!field.HasMaxLength) {
      return Outcome::Skipped("the column declares no maximum length, so there is no limit to go past");
    }
    const recipe::LengthUnit declared = field.Unit();
    if (*unit != declared.Text()) {
      return Outcome::Skipped("the overshoot counts " + std::string(*unit) + " and the limit is declared in " +
                              declared.Text() +
                              ", and this build only goes past a limit in the unit it was written in");
    }
    if (declared.Text() == recipe::kGraphemes) {
      return Outcome::Skipped(
          "the limit is declared in graphemes, and this build goes past a limit only by repeating a character, which "
          "does not add one grapheme each time, so it cannot promise a value that goes past it");
    }
    if (target.Value.empty())
      return Outcome::Skipped("the value is empty, so there is no character to repeat to make it longer");

    const std::int64_t goal = field.MaxLength + *overshoot;
    const std::int64_t length = declared.Count(target.Value);
    if (length >= goal) {
      return Outcome::Unfit("the value is already " + shared::Decimal(length) + " " + declared.Text() +
                            " long, which is not short of " + shared::Decimal(goal));
    }

    std::string filler;  // at most four bytes: held inline, no allocation
    appendLastRune(filler, target.Value);
    const std::int64_t step = declared.Count(filler);
    const std::int64_t shortfall = goal - length;
    if (shortfall % step != 0) {
      return Outcome::Unfit("the value ends in a character of " + shared::Decimal(step) + " " + declared.Text() +
                            " and is " + shared::Decimal(shortfall) + " short of " + shared::Decimal(goal) +
                            ", so repeating it steps over the mark rather than onto it");
    }
    return Outcome::Damaged(padTo(target.Value, filler, shortfall / step));
  }

 private:
  // The value followed by copies of the filler.
  static std::string padTo(std::string_view value, std::string_view filler, std::int64_t copies) {
    std::string out;
    out.reserve(value.size() + filler.size() * static_cast<std::size_t>(copies));
    out.append(value);
    for (std::int64_t i = 0; i < copies; ++i) out.append(filler);
    return out;
  }
};

}  // namespace

const mutator::Mutator& StringInNumeric() {
  static const stringInNumeric kMutator;
  return kMutator;
}

const mutator::Mutator& StringEmpty() {
  static const stringEmpty kMutator;
  return kMutator;
}

const mutator::Mutator& ExceedsMaxLength() {
  static const exceedsMaxLength kMutator;
  return kMutator;
}

}  // namespace rvane::mutators
