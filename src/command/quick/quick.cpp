#include "command/quick/quick.h"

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
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::command::quick {

namespace {

constexpr std::int64_t kFirstRow = 0;
constexpr std::string_view kEntity = "quick";
constexpr std::string_view kPurpose = "value";
constexpr std::size_t kSeedBytes = kDrawnSeedShape.size() / 2;
constexpr std::string_view kCountExample = "rvane quick pesel --count 10";

// " in " and the locale, when the user named one.
std::string inLocale(const Wanted& wanted) {
  return wanted.Locale.empty() ? std::string() : " in " + shared::Shorten(wanted.Locale);
}

// The built-in locales, in order, under which the generator can produce.
std::vector<std::string> localesOf(const values::Maker& maker, std::string_view generator) {
  std::vector<std::string> able;
  for (std::string& locale : values::Locales()) {
    if (maker.CanProduce(generator, locale).ok()) able.push_back(std::move(locale));
  }
  return able;
}

// Every generator, sorted, that reads the role under the source's locale.
std::vector<std::string> readersOf(const values::Maker& maker, std::string_view role) {
  std::vector<std::string> readers;
  for (std::string& name : maker.Names()) {
    if (maker.ReadsRole(name, role)) readers.push_back(std::move(name));
  }
  return readers;
}

// Every generator, sorted, that takes a setting of that name.
std::vector<std::string> takersOf(const values::Maker& maker, std::string_view setting) {
  std::vector<std::string> takers;
  for (std::string& name : maker.Names()) {
    const std::vector<std::string> taken = maker.SettingsOf(name);
    if (std::find(taken.begin(), taken.end(), setting) != taken.end()) takers.push_back(std::move(name));
  }
  return takers;
}

// The settings, name by name in sorted order: the first one the generator does not take or
// refuses.
fault::Status checkSettings(const values::Maker& maker, const Wanted& wanted) {
  const std::vector<std::string> taken = maker.SettingsOf(wanted.Generator);
  for (const auto& [name, value] : wanted.Settings) {
    const std::string flag = "--" + shared::Shorten(name);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
      return fault::Error::Refusal(
          fault::Kind::kUsage, flag + " is not a setting of " + shared::Shorten(wanted.Generator),
          "one value is asked for here, so a setting this generator does not take would change nothing. It is "
          "refused rather than accepted and forgotten",
          shared::Joined(takersOf(maker, name)), "leave the flag out, or ask for a value that takes it");
    }
    fault::Status checked = maker.CheckSetting(wanted.Generator, name, value);
    if (!checked.ok()) {
      // The check's own advice, when it has some, says best what to write instead.
      std::string hint = fault::InsteadOf(checked.error());
      if (hint.empty()) hint = "change the value, or leave the flag out for the default";
      return fault::Error::Wrap(fault::Kind::kUsage, std::move(checked).error(), flag + " cannot be used")
          .Because("a generator checks what it is told before it draws anything, so no value was written")
          .DoInstead(std::move(hint));
    }
  }
  return fault::Ok();
}

// One parameter per setting, sorted by name (the map's order).
std::vector<recipe::Parameter> settingsOf(const Wanted& wanted) {
  std::vector<recipe::Parameter> parameters;
  parameters.reserve(wanted.Settings.size());
  for (const auto& [name, value] : wanted.Settings) parameters.push_back({name, value});
  return parameters;
}

}  // namespace

fault::Result<std::string> NewSeedFrom(const std::function<fault::Status(std::span<unsigned char>)>& fill) {
  unsigned char bytes[kSeedBytes];
  fault::Status filled = fill(bytes);
  if (!filled.ok()) return fault::Error::Wrap(fault::Kind::kRuntime, std::move(filled).error(), "cannot draw a seed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string seed;
  seed.reserve(kDrawnSeedShape.size());
  for (const unsigned char b : bytes) {
    seed += kHex[b >> 4];
    seed += kHex[b & 0x0f];
  }
  return seed;
}

fault::Result<std::string> NewSeed() {
  return NewSeedFrom([](std::span<unsigned char> into) -> fault::Status {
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

fault::Result<std::int64_t> CountFrom(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  if (!digits.empty() && toolkit::AllDigits(digits)) {
    std::int64_t count = 0;
    // The sign is read with the digits, so that the most negative number is in range too.
    const char* first = negative ? digits.data() - 1 : digits.data();
    const auto [end, failed] = std::from_chars(first, digits.data() + digits.size(), count);
    if (failed == std::errc() && end == digits.data() + digits.size()) return count;
    return fault::Error::Refusal(
        fault::Kind::kUsage, "more values than this build can count to: " + shared::Shorten(text),
        "the number given is larger than a whole number this machine holds, so it was never a number of values "
        "that could be produced",
        "", "ask for a number of values a machine could actually write");
  }
  return fault::Error::Refusal(
      fault::Kind::kUsage, "not a number of values: " + shared::Shorten(text),
      "how many values to produce is written as a whole number, in ordinary digits and with nothing around them", "",
      std::string(kCountExample));
}

fault::Status Check(const Wanted& wanted) {
  const values::Maker maker = values::Maker::New(wanted.Locale, wanted.Seed);
  const std::string& generator = wanted.Generator;
  // Everything echoed back was typed by the user, so it is cut to a length a line can carry.
  const std::string named = shared::Shorten(generator);
  if (!maker.Known(generator)) {
    const std::vector<std::string> names = maker.Names();
    return fault::Error::Refusal(
        fault::Kind::kUsage, "no generator called " + named, "the value asked for is not one this build can produce",
        shared::Joined(names),
        shared::MeantOr(generator, names, "rvane help generators lists every one with what it produces"));
  }
  if (wanted.Count < 1) {
    return fault::Error::Refusal(
        fault::Kind::kUsage, "not a number of values this command takes: " + shared::Decimal(wanted.Count),
        "this command answers a request for a value, and a run producing none cannot be told apart from one that "
        "failed without printing anything",
        "one or more", std::string(kCountExample));
  }
  if (!maker.CanProduce(generator, maker.Locale()).ok()) {
    return fault::Error::Refusal(
        fault::Kind::kUsage, "this build cannot produce " + named + inLocale(wanted),
        "values of this kind are drawn from data this build carries for some locales, and it carries none for that "
        "one",
        shared::Joined(localesOf(maker, generator)),
        shared::MeantOr(wanted.Locale, localesOf(maker, generator),
                        "choose a locale it is produced in with --locale. rvane help generators lists the locales "
                        "of every generator"));
  }
  // A generator that draws the same values under every locale still refuses one this build has no
  // data for: it is most likely a misspelling, which would pass unseen until the same flag met a
  // generator that does read the locale.
  if (!wanted.Locale.empty()) {
    const std::vector<std::string> locales = Locales();
    if (std::find(locales.begin(), locales.end(), wanted.Locale) == locales.end()) {
      return fault::Error::Refusal(
          fault::Kind::kUsage, "this build has no data for the locale " + shared::Shorten(wanted.Locale),
          "a locale names the data values are drawn from, and one this build knows nothing about is most likely "
          "a misspelling that would pass unseen here",
          shared::Joined(locales), shared::MeantOr(wanted.Locale, locales, "rvane quick pesel --locale pl-PL"));
    }
  }
  // A gender or a date is judged only once the generator is known to read it: a value the
  // generator ignores is refused as such, however it is written.
  const std::vector<std::string> read = maker.RolesRead(generator);
  for (const auto& [role, value] : wanted.Agrees) {
    if (std::find(read.begin(), read.end(), role) == read.end()) {
      return fault::Error::Refusal(
          fault::Kind::kUsage, "no account is taken of that value by " + named + ", which was given a " + role +
                                  inLocale(wanted),
          "one value is asked for here, so a value bound to something this generator ignores has no other column "
          "to be for. It is refused rather than accepted and forgotten",
          shared::Joined(readersOf(maker, role)),
          "leave the flag out, or ask for a value that does take account of it");
    }
  }
  if (const auto gender = wanted.Agrees.find("gender");
      gender != wanted.Agrees.end() && !provider::ParseGender(gender->second)) {
    return fault::Error::Refusal(
        fault::Kind::kUsage, "not a gender this command takes: " + shared::Shorten(gender->second),
        "a gender may be written several ways, including the digits a database export gives, and this is not one "
        "of them",
        shared::Joined(AcceptedGenders()), "rvane quick pesel --gender female");
  }
  if (const auto born = wanted.Agrees.find("birth_date");
      born != wanted.Agrees.end() && !toolkit::StrictDate(born->second)) {
    return fault::Error::Refusal(
        fault::Kind::kUsage, "not a date this command takes: " + shared::Shorten(born->second),
        "a date of birth is read as a calendar date, and the scheme carrying it accepts one way of writing one",
        "a calendar date written as YYYY-MM-DD", "rvane quick pesel --birth-date 1980-05-05");
  }
  return checkSettings(maker, wanted);
}

fault::Status Each(const Wanted& wanted, const std::function<fault::Status(std::string_view)>& take) {
  const values::Maker maker = values::Maker::New(wanted.Locale, wanted.Seed);
  // One value request serves every row: only its row changes, so nothing is copied per value.
  rvane::generate::ValueSpec asked;
  asked.Generator = wanted.Generator;
  asked.At = seed::Coordinate{kEntity, kFirstRow, wanted.Generator, kPurpose};
  asked.Agrees = provider::NewAgreement(wanted.Agrees);
  asked.Settings = settingsOf(wanted);
  for (std::int64_t row = kFirstRow; row < wanted.Count; ++row) {
    asked.At.Row = row;
    fault::Result<std::string> value = maker.Produce(asked);
    if (!value.ok()) return std::move(value).error();
    fault::Status taken = take(*value);
    if (!taken.ok()) return taken;
  }
  return fault::Ok();
}

std::vector<std::string> AcceptedGenders() {
  const std::span<const std::string_view> spellings = provider::GenderSpellings();
  return {spellings.begin(), spellings.end()};
}

std::vector<std::string> SettingNames() { return values::SettingNames(); }

std::vector<std::string> Locales() { return values::Locales(); }

}  // namespace rvane::command::quick
