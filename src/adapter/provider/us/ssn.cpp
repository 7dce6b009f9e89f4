// The SSN scheme: generation in the area 666, the two written forms and the zero blocks.

#include "adapter/provider/us/ssn.h"

#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/provider/show.h"

namespace rvane::us {
namespace {

// UnassignedTargets returns these names and the error of WithUnassigned lists them, but
// WithUnassigned compares the target with literals of its own. A name added here therefore needs a
// branch there as well, or it is offered and then refused.
constexpr std::string_view kTargets[] = {"structurally_never_issued", "zero_area", "zero_group",
                                         "zero_serial"};

std::string choices() {
  std::string out;
  for (const auto target : kTargets) {
    if (!out.empty()) out += ", ";
    out += target;
  }
  return out;
}

// The result of ReadWhole is dereferenced without a test, so the text must already have passed
// AllDigits, as ReadSSN makes sure in both forms.
int part(std::string_view digits) { return static_cast<int>(*toolkit::ReadWhole(digits)); }

}  // namespace

std::optional<Number> ReadSSN(std::string_view text) {
  std::string_view area, group, serial;
  bool hyphenated = false;
  if (text.size() == kBareLength && toolkit::AllDigits(text)) {
    area = text.substr(0, 3);
    group = text.substr(3, 2);
    serial = text.substr(5, 4);
  } else if (text.size() == kWrittenLength && text[3] == '-' && text[6] == '-') {
    // The length is compared before text[3] and text[6] are read, so both positions exist.
    // 123-45-6789 gives 123 from 0, 45 from 4 and 6789 from 7.
    area = text.substr(0, 3);
    group = text.substr(4, 2);
    serial = text.substr(7, 4);
    hyphenated = true;
    if (!toolkit::AllDigits(area) || !toolkit::AllDigits(group) || !toolkit::AllDigits(serial))
      return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Zero blocks are still read: 000-12-3456 gives the area 0, and it is left to the callers to
  // judge it.
  return Number{part(area), part(group), part(serial), hyphenated};
}

std::string WriteSSN(const Number& number) {
  // The text starts as hyphens throughout and the digits are put over them, so the written form
  // keeps the ones at 3 and 6. The gap moves the group from 3 to 4 and the serial from 5 to 7.
  std::string out(number.hyphenated ? kWrittenLength : kBareLength, '-');
  const std::size_t gap = number.hyphenated ? 1 : 0;
  toolkit::PutDigits(out.data(), static_cast<std::uint64_t>(number.area), kAreaDigits);
  toolkit::PutDigits(out.data() + 3 + gap, static_cast<std::uint64_t>(number.group), kGroupDigits);
  toolkit::PutDigits(out.data() + 5 + 2 * gap, static_cast<std::uint64_t>(number.serial),
                     kSerialDigits);
  return out;
}

std::vector<capability::Name> SSN::Capabilities() const {
  return {capability::kIdentifierReservedRange, capability::kIdentifierUnassignedTarget};
}

fault::Status SSN::GenerateInto(const provider::Ask& ask, std::string& value) const {
  const auto group = 1 + toolkit::Draw(ask, ":ssn-group", 99);
  const auto serial = 1 + toolkit::Draw(ask, ":ssn-serial", 9999);
  value = WriteSSN(Number{kGeneratedArea, static_cast<int>(group), static_cast<int>(serial), true});
  return fault::Ok();
}

provider::Verdict SSN::Validate(std::string_view value) const {
  // The first zero block found decides the sentence, so 000-00-0000 is reported for its area. The
  // areas 666 and 900 to 999 pass here, although InReservedRange counts them as reserved.
  const auto number = ReadSSN(value);
  if (!number) return {.Reason = "an SSN is nine digits, written 123456789 or 123-45-6789"};
  if (number->area == 0) return {.Reason = "the area number is 000, which is never issued"};
  if (number->group == 0) {
    return {.Reason = "the group number is 00, which the scheme calls invalid"};
  }
  if (number->serial == 0) {
    return {.Reason = "the serial number is 0000, which the scheme calls invalid"};
  }
  return {.Valid = true};
}

bool SSN::InReservedRange(std::string_view value) const {
  const auto number = ReadSSN(value);
  if (!number) return false;
  // The area has three digits, so 900 and above needs no upper bound.
  return number->area == 0 || number->area == kGeneratedArea || number->area >= 900 ||
         number->group == 0 || number->serial == 0;
}

std::vector<std::string> SSN::ReservedRanges() const {
  return {"area_666", "area_900_999", "zero_area", "zero_group", "zero_serial"};
}

std::vector<std::string> SSN::UnassignedTargets() const {
  return {std::begin(kTargets), std::end(kTargets)};
}

fault::Result<std::string> SSN::WithUnassigned(std::string_view value,
                                               std::string_view target) const {
  auto number = ReadSSN(value);
  if (!number) {
    return fault::Error::Plain("ssn: " + provider::Show(value) + " is not nine digits");
  }
  Number moved = *number;
  if (target == "structurally_never_issued" || target == "zero_area") {
    moved.area = 0;
  } else if (target == "zero_group") {
    moved.group = 0;
  } else if (target == "zero_serial") {
    moved.serial = 0;
  } else {
    return fault::Error::Plain("ssn: " + provider::Show(target) +
                               " is not a block this scheme has, the choices are " + choices());
  }
  // Without this test a number already in the block would come back unchanged as if it had been
  // moved.
  if (moved.area == number->area && moved.group == number->group &&
      moved.serial == number->serial) {
    return fault::Error::Plain("ssn: " + std::string(value) + " already sits in " +
                               std::string(target) + ", so moving it there would change nothing");
  }
  // The copy kept the hyphenated flag, so the form survives: 123456789 moved to zero_group becomes
  // 123006789.
  return WriteSSN(moved);
}

std::vector<std::string> SSN::Masks() const { return {"###-##-####", "#########"}; }

}  // namespace rvane::us
