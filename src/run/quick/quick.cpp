/*
 * Serves values of one generator without a recipe. Check asks a maker a fixed series of questions
 * and returns the first refusal; Each makes a maker from the same locale and seed and produces the
 * rows one by one for a callback. Each does not call Check, so a caller wanting a worded refusal
 * must call Check first. Seeds and counts are prepared separately, by NewSeed and CountFrom,
 * before a Request is filled.
 */
#include "run/quick/quick.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "adapter/provider/toolkit/dates.h"
#include "adapter/provider/toolkit/digits.h"
#include "adapter/values/maker.h"
#include "app/generate/values.h"
#include "domain/provider/agreement.h"
#include "domain/provider/gender.h"
#include "domain/recipe/recipe.h"
#include "shared/text.h"

namespace rvane::run::quick {

namespace {

// Rows count from 0, so the first value printed belongs to row 0. This and the two names below go
// into the coordinate of a value, so changing one changes the coordinates that values are drawn
// under.
constexpr std::int64_t FirstRow = 0;
constexpr std::string_view kEntity = "quick";
constexpr std::string_view kPurpose = "value";
// Two hexadecimal digits stand for one byte: 16 characters give 8 bytes.
constexpr std::size_t kSeedBytes = DrawnSeedShape.size() / 2;

// The built-in locales, in order, under which the generator can produce.
std::vector<std::string> localesOf(const values::Maker& source, std::string_view generator) {
  std::vector<std::string> able;
  for (std::string& locale : values::Locales()) {
    // The locale is passed explicitly, so the list does not depend on the one the source was made
    // with.
    if (source.CanProduce(generator, locale).ok()) able.push_back(std::move(locale));
  }
  return able;
}

// Every generator, sorted, that reads the role under the source's locale.
std::vector<std::string> readersOf(const values::Maker& source, std::string_view role) {
  std::vector<std::string> readers;
  for (std::string& name : source.Names()) {
    if (source.ReadsRole(name, role)) readers.push_back(std::move(name));
  }
  return readers;
}

// Every generator, sorted, that takes a setting of that name.
std::vector<std::string> takersOf(const values::Maker& source, std::string_view setting) {
  std::vector<std::string> takers;
  for (std::string& name : source.Names()) {
    const std::vector<std::string> taken = source.SettingsOf(name);
    if (std::find(taken.begin(), taken.end(), setting) != taken.end()) takers.push_back(std::move(name));
  }
  return takers;
}

// The settings, name by name in sorted order: the first one the generator does not take or
// refuses.
RequestRefusal checkSettings(const values::Maker& source, const Request& request) {
  const std::vector<std::string> taken = source.SettingsOf(request.Generator);
  // The map is sorted by name, so with two bad settings "a" and "b" the refusal is about "a",
  // whatever order they were given in.
  for (const auto& [name, value] : request.Settings) {
    // Whether the generator takes the setting is asked before its value is checked, so a misplaced
    // setting is answered with the generators that do take it.
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
      return {.Kind = RequestRefusalKind::SettingNotRead,
              .Value = request.Generator,
              .Allowed = takersOf(source, name),
              .Setting = name};
    }
    fault::Status checked = source.CheckSetting(request.Generator, name, value);
    if (!checked.ok()) {
      return {.Kind = RequestRefusalKind::SettingRefused,
              .Value = value,
              .Setting = name,
              .Reason = std::move(checked).error()};
    }
  }
  return {};
}

// One parameter per setting, sorted by name (the map's order).
std::vector<recipe::Parameter> settingsOf(const Request& request) {
  std::vector<recipe::Parameter> parameters;
  parameters.reserve(request.Settings.size());
  for (const auto& [name, value] : request.Settings) parameters.push_back({name, value});
  return parameters;
}

}  // namespace

fault::Result<std::string> NewSeedFrom(const std::function<fault::Status(std::span<unsigned char>)>& fill) {
  unsigned char bytes[kSeedBytes];
  fault::Status filled = fill(bytes);
  // The cause is wrapped, not replaced, so the system's own reason stays with the message.
  if (!filled.ok()) return fault::Error::Wrap(fault::Kind::Runtime, std::move(filled).error(), "cannot draw a seed");
  static constexpr char hex[] = "0123456789abcdef";
  std::string seed;
  seed.reserve(DrawnSeedShape.size());
  for (const unsigned char b : bytes) {
    // The high four bits come first: 0xa3 gives 10 and 3, written "a3". Small bytes keep their
    // leading zero, so the seed is always 16 characters long.
    seed += hex[b >> 4];
    seed += hex[b & 0x0f];
  }
  return seed;
}

fault::Result<std::string> NewSeed() {
  return NewSeedFrom([](std::span<unsigned char> into) -> fault::Status {
    // getrandom may deliver fewer bytes than asked, so the loop continues from what has arrived
    // until the span is full. An interrupted call is repeated without losing those bytes; another
    // error ends the draw.
    std::size_t got = 0;
    while (got < into.size()) {
      const ssize_t n = getrandom(into.data() + got, into.size() - got, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fault::Error::Plain(std::strerror(errno));
      }
      got += static_cast<std::size_t>(n);
    }
    return fault::Ok();
  });
}

std::pair<std::int64_t, RequestRefusal> CountFrom(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  // At most one sign is removed. "+-5" leaves "-5", which is not all digits and is refused; "" and
  // "-" leave nothing and are refused too.
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  std::int64_t count = 0;
  if (!digits.empty() && toolkit::AllDigits(digits)) {
    // The sign is read with the digits, so that the most negative number is in range too.
    const char* first = negative ? digits.data() - 1 : digits.data();
    // from_chars understands a minus but not a plus, so a plus stays skipped and "+7" is read from
    // the 7. Read without its sign, -9223372036854775808 would overflow, since the largest
    // positive value is one smaller. A number out of range sets failed and falls through to the
    // refusal.
    const auto [end, failed] = std::from_chars(first, digits.data() + digits.size(), count);
    if (failed == std::errc() && end == digits.data() + digits.size()) return {count, {}};
  }
  return {0, {.Kind = RequestRefusalKind::CountNotWhole, .Value = std::string(text)}};
}

RequestRefusal Check(const Request& request) {
  const values::Maker source = values::Maker::New(request.Locale, request.Seed);
  const std::string& generator = request.Generator;
  // Comes first because the later questions are about a generator that exists.
  if (!source.Known(generator)) {
    return {.Kind = RequestRefusalKind::UnknownGenerator, .Value = generator, .Allowed = source.Names()};
  }
  if (request.Count < 1) {
    return {.Kind = RequestRefusalKind::CountNotPositive, .Value = shared::Decimal(request.Count)};
  }
  // Asks with the maker's locale and not the request's, which may be empty. The refusal still
  // carries the locale as it was given.
  if (!source.CanProduce(generator, source.Locale()).ok()) {
    return {.Kind = RequestRefusalKind::Unavailable,
            .Value = generator,
            .Locale = request.Locale,
            .Allowed = localesOf(source, generator)};
  }
  // A gender or a date is judged only once the generator is known to read it: a value the
  // generator ignores is refused as such, however it is written.
  const std::vector<std::string> read = source.RolesRead(generator);
  // The roles come in sorted order, so if neither is read, "birth_date" is reported before
  // "gender".
  for (const auto& [role, value] : request.Agrees) {
    if (std::find(read.begin(), read.end(), role) == read.end()) {
      return {.Kind = RequestRefusalKind::RoleNotRead,
              .Value = generator,
              .Role = role,
              .Locale = request.Locale,
              .Allowed = readersOf(source, role)};
    }
  }
  // If both values are unreadable, the gender is the one reported, since it is tested before the
  // date.
  if (const auto gender = request.Agrees.find("gender");
      gender != request.Agrees.end() && !provider::ParseGender(gender->second)) {
    return {.Kind = RequestRefusalKind::UnreadableGender,
            .Value = gender->second,
            .Role = "gender",
            .Allowed = AcceptedGenders()};
  }
  if (const auto born = request.Agrees.find("birth_date");
      born != request.Agrees.end() && !toolkit::StrictDate(born->second)) {
    return {.Kind = RequestRefusalKind::UnreadableDate, .Value = born->second, .Role = "birth_date"};
  }
  // Settings are judged last, once generator, count, locale and roles have passed.
  return checkSettings(source, request);
}

fault::Status Each(const Request& request, const std::function<fault::Status(std::string_view)>& take) {
  const values::Maker source = values::Maker::New(request.Locale, request.Seed);
  // One value request serves every row: only its row changes, so nothing is copied per value.
  rvane::generate::ValueSpec asked;
  asked.Generator = request.Generator;
  // The count is no part of the coordinate, so value 3 of a run of 5 is also value 3 of a run of
  // 500.
  asked.At = seed::Coordinate{kEntity, FirstRow, request.Generator, kPurpose};
  asked.Agrees = provider::NewAgreement(request.Agrees);
  asked.Settings = settingsOf(request);
  // A count of zero or less makes no call to take and returns success.
  for (std::int64_t row = FirstRow; row < request.Count; ++row) {
    asked.At.Row = row;
    fault::Result<std::string> value = source.Produce(asked);
    if (!value.ok()) return std::move(value).error();
    // The callback gets a view of a string that ends with this round, so it must copy what it
    // wants to keep.
    fault::Status taken = take(*value);
    if (!taken.ok()) return taken;
  }
  return fault::Ok();
}

std::vector<std::string> AcceptedGenders() {
  // The views are copied into strings that the caller owns.
  const std::span<const std::string_view> spellings = provider::GenderSpellings();
  return {spellings.begin(), spellings.end()};
}

std::vector<std::string> SettingNames() { return values::SettingNames(); }

std::vector<std::string> Locales() { return values::Locales(); }

}  // namespace rvane::run::quick
