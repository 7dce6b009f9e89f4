/*
 * Finds the list of texts a request draws from and picks one entry of it. A function such as
 * LastNames turns a Maker and a request into a Listing, which points at entries held elsewhere, or
 * into an error naming the missing list. Pick then leaves out entries over the maximum length and
 * draws a position from the seed and the request's coordinate. Shared loads a list of its locale
 * on first use and remembers it, along with the lists cut to a limit. A Listing holds pointers, so
 * those lists must stay in place while it is in use.
 */
#include "adapter/values/lists.h"

#include <algorithm>

#include "adapter/provider/intl/card.h"
#include "adapter/provider/us/register.h"
#include "adapter/values/typed.h"
#include "domain/provider/gender.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::values {

// A draw picks by position, so adding, removing or moving a code changes what a given seed yields.
// The size is fixed in the type: removing a code without lowering 155 leaves an empty text at the
// end that could be drawn.
const std::array<std::string_view, 155> kCurrencyCodes = {
    "AED", "AFN", "ALL", "AMD", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BHD",
    "BIF", "BMD", "BND", "BOB", "BRL", "BSD", "BTN", "BWP", "BYN", "BZD", "CAD", "CDF", "CHF",
    "CLP", "CNY", "COP", "CRC", "CUP", "CVE", "CZK", "DJF", "DKK", "DOP", "DZD", "EGP", "ERN",
    "ETB", "EUR", "FJD", "FKP", "GBP", "GEL", "GHS", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD",
    "HNL", "HTG", "HUF", "IDR", "ILS", "INR", "IQD", "IRR", "ISK", "JMD", "JOD", "JPY", "KES",
    "KGS", "KHR", "KMF", "KPW", "KRW", "KWD", "KYD", "KZT", "LAK", "LBP", "LKR", "LRD", "LSL",
    "LYD", "MAD", "MDL", "MGA", "MKD", "MMK", "MNT", "MOP", "MRU", "MUR", "MVR", "MWK", "MXN",
    "MYR", "MZN", "NAD", "NGN", "NIO", "NOK", "NPR", "NZD", "OMR", "PAB", "PEN", "PGK", "PHP",
    "PKR", "PLN", "PYG", "QAR", "RON", "RSD", "RUB", "RWF", "SAR", "SBD", "SCR", "SDG", "SEK",
    "SGD", "SHP", "SLE", "SOS", "SRD", "SSP", "STN", "SVC", "SYP", "SZL", "THB", "TJS", "TMT",
    "TND", "TOP", "TRY", "TTD", "TWD", "TZS", "UAH", "UGX", "USD", "UYU", "UZS", "VED", "VES",
    "VND", "VUV", "WST", "XAF", "XCD", "XCG", "XOF", "XPF", "YER", "ZAR", "ZMW", "ZWG",
};

namespace {

constexpr std::string_view kFirstFemale = "first-names-female";
constexpr std::string_view kFirstMale = "first-names-male";
constexpr std::string_view kLastNames = "last-names";
constexpr std::string_view kLastMale = "last-names-male";
constexpr std::string_view kLastUnisex = "last-names-unisex";
constexpr std::string_view kFeminine = "last-names-feminine";
constexpr std::string_view kNeutral = "last-names-neutral";
constexpr std::string_view kCities = "cities";
constexpr std::string_view kRegions = "regions";
constexpr std::string_view kRegionsOf = "regions of ";
constexpr std::string_view kFirstEitherKey = "first-names-female+first-names-male";
constexpr std::string_view kLastMaleKey = "last-names-male+last-names-unisex";

// Copied once into the list type the other functions work with. The static keeps one address for
// the whole run, which both the pointers in a Listing and the cache in Fitted, keyed by address,
// depend on.
const corpus::List& currencyList() {
  static const corpus::List kCopied(kCurrencyCodes.begin(), kCurrencyCodes.end());
  return kCopied;
}

const corpus::List& cardEntries() {
  static const corpus::List kCopied = [] {
    corpus::List numbers;
    for (const intl::CardTestNumber& card : intl::kCardPublished) numbers.emplace_back(card.number);
    return numbers;
  }();
  return kCopied;
}

std::string countryOf(std::string_view locale) {
  // The last dash counts: en-US gives US, and a three-part name such as zh-Hant-TW gives TW.
  // Without a dash the answer is empty.
  const auto dash = locale.rfind('-');
  if (dash == std::string_view::npos) return {};
  return std::string(locale.substr(dash + 1));
}

std::int64_t lengthOf(std::string_view text, bool bytes) {
  return static_cast<std::int64_t>(bytes ? text.size() : shared::CountRunes(text));
}

bool bytesUnit(const generate::ValueSpec& spec) { return spec.Unit.Text() == recipe::kBytes; }

// Keeps the address of found.Entries, so found has to be the one remembered in Shared, not a local
// copy.
Listing listed(const corpus::Found& found, std::string_view list, std::string_view key) {
  return Listing{found.Entries.get(), &found.Entries, list, key, {}, nullptr};
}

Listing fixed(const corpus::List& entries, std::string_view list, std::string_view key) {
  return Listing{&entries, nullptr, list, key, {}, nullptr};
}

// A list the locale has, or the refusal naming it.
fault::Result<Listing> entriesOf(const Maker& maker, Slot slot, std::string_view list) {
  const corpus::Found& found = Access::shared(maker).Resolved(slot);
  if (!found.Ok) return NoList(list, maker.Locale());
  return listed(found, list, list);
}

// Two lists end to end; messages name the first, the refusal the first one missing.
fault::Result<Listing> entriesEither(const Maker& maker, Slot slot, std::string_view first,
                                     std::string_view second, std::string_view key,
                                     Slot firstSlot) {
  const corpus::Found& found = Access::shared(maker).Resolved(slot);
  if (found.Ok) return listed(found, first, key);
  // The joined result does not say which half was missing, so the first list is looked up on its
  // own; if it is there, the second is named.
  if (!Access::shared(maker).Resolved(firstSlot).Ok) return NoList(first, maker.Locale());
  return NoList(second, maker.Locale());
}

// A list derived from others; when it is empty, the surname lists it is made from are named
// when one is missing, else the derived list itself.
fault::Result<Listing> entriesDerived(const Maker& maker, Slot slot, std::string_view name) {
  const corpus::Found& found = Access::shared(maker).Resolved(slot);
  if (found.Ok) return listed(found, name, name);
  if (fault::Status can = SurnameNeeds(maker.Locale()); !can.ok()) return std::move(can).error();
  return NoList(name, maker.Locale());
}

std::optional<provider::Gender> agreedGender(const generate::ValueSpec& spec) {
  const std::optional<std::string_view> agreed = spec.Agrees.Value("gender");
  if (!agreed) return std::nullopt;
  // The words the gender generator writes, read without the Unicode case mapping every other
  // spelling needs: a row's gender is nearly always one of them.
  if (*agreed == "female" || *agreed == "kobieta") return provider::Gender::kFemale;
  if (*agreed == "male" || *agreed == "m\u0119\u017cczyzna") return provider::Gender::kMale;
  return provider::ParseGender(*agreed);
}

// A masculine surname whose feminine form is made by rule.
bool inflects(std::string_view surname) {
  // FeminineOf turns the last letter of these names into a, so -ski becomes -ska. NeutralOf leaves
  // the same names out, so both must go by this one test.
  return surname.ends_with("ski") || surname.ends_with("cki") || surname.ends_with("dzki");
}

}  // namespace

std::string Listing::KeyText() const {
  std::string key;
  key.reserve(Key.size() + Tail.size());
  key.append(Key).append(Tail);
  return key;
}

corpus::Held Listing::AsHeld() const {
  // This copy shares ownership of a loaded list. The form below has an empty owner, so it counts
  // nothing and frees nothing.
  if (Owner != nullptr) return *Owner;
  return corpus::Held(corpus::Held{}, Entries);  // a view of a list that outlives the caller
}

Shared::Shared(std::string_view locale_)
    : locale(locale_),
      polish(locale_.starts_with("pl")),
      enUS(locale_ == "en-US"),
      bic(countryOf(locale_)) {}

const corpus::Found& Shared::Resolved(Slot slot) {
  Once& once = slots_[static_cast<std::size_t>(slot)];
  if (!once.loaded) {
    // With no default branch, a compiler can warn when a slot is added to the enum but not here.
    // kCount names no list and leaves found as it was.
    switch (slot) {
      case Slot::kFirstFemale:
        once.found = corpus::Load(locale, kFirstFemale);
        break;
      case Slot::kFirstMale:
        once.found = corpus::Load(locale, kFirstMale);
        break;
      case Slot::kFirstEither:
        once.found = corpus::Joined(locale, kFirstFemale, kFirstMale);
        break;
      case Slot::kLastNames:
        once.found = corpus::Load(locale, kLastNames);
        break;
      case Slot::kLastMale:
        once.found = corpus::Joined(locale, kLastMale, kLastUnisex);
        break;
      case Slot::kFeminine:
        once.found = corpus::Derived(locale, kFeminine, FeminineOf);
        break;
      case Slot::kNeutral:
        once.found = corpus::Derived(locale, kNeutral, NeutralOf);
        break;
      case Slot::kCities:
        once.found = corpus::Load(locale, kCities);
        break;
      case Slot::kRegions:
        once.found = corpus::Load(locale, kRegions);
        break;
      case Slot::kCount:
        break;
    }
    // Set after a failure too, so a missing list is looked for once and refused the same way from
    // then on.
    once.loaded = true;
  }
  return once.found;
}

// Two keys may land in one place, which costs only time, because Fitted compares the whole key
// before using what it finds. The shift by 4 drops low address bits, which aligned objects tend to
// share, and the last step folds high bits down so that the remainder depends on them too.
std::size_t Shared::recentSlot(const FitKey& key) {
  auto mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.list) >> 4);
  mixed ^= static_cast<std::uint64_t>(key.limit) * 0x9e3779b97f4a7c15u;
  mixed ^= key.bytes ? 0x5555u : 0u;
  return static_cast<std::size_t>((mixed ^ (mixed >> 29)) % kRecent);
}

// Looks first in the small table of recent answers, then in kept_, which has every answer so far,
// and only then measures the list. The key holds the list's address, not its contents, so a list
// must neither change nor be freed while this Shared is in use. When no entry is short enough the
// answer is an empty list, remembered like the others.
const corpus::List& Shared::Fitted(const corpus::List& list, std::int64_t limit, bool bytes) {
  const FitKey key{&list, limit, bytes};
  const Fitting*& recent = recent_[recentSlot(key)];
  if (recent != nullptr && recent->key == key) return *recent->fitted;
  const Fitting* fitting = nullptr;
  if (const auto hit = kept_.find(key); hit != kept_.end()) {
    fitting = hit->second;
  } else {
    const bool all = std::all_of(list.begin(), list.end(), [&](const std::string& entry) {
      return lengthOf(entry, bytes) <= limit;
    });
    // When everything fits, the answer is the caller's own list, not a copy; Pick compares
    // addresses to tell whether anything was dropped.
    const corpus::List* fitted = &list;
    if (!all) {
      auto made = std::make_unique<corpus::List>();
      for (const std::string& entry : list) {
        if (lengthOf(entry, bytes) <= limit) made->push_back(entry);
      }
      fitted = made.get();
      owned_.push_back(std::move(made));
    }
    fittings_.push_back(std::make_unique<const Fitting>(Fitting{key, fitted}));
    fitting = fittings_.back().get();
    kept_.emplace(key, fitting);
  }
  recent = fitting;
  return *fitting->fitted;
}

fault::Error NoList(std::string_view list, std::string_view locale) {
  std::string message = "this build has no ";
  message.append(list).append(" for ").append(locale);
  return fault::Error::New(fault::Kind::kConfig, std::move(message));
}

fault::Result<Listing> FirstNames(const Maker& maker, const generate::ValueSpec& spec) {
  const std::optional<provider::Gender> agreed = agreedGender(spec);
  if (agreed == provider::Gender::kMale) return entriesOf(maker, Slot::kFirstMale, kFirstMale);
  if (agreed == provider::Gender::kFemale) return entriesOf(maker, Slot::kFirstFemale, kFirstFemale);
  return entriesEither(maker, Slot::kFirstEither, kFirstFemale, kFirstMale, kFirstEitherKey,
                       Slot::kFirstFemale);
}

fault::Result<Listing> LastNames(const Maker& maker, const generate::ValueSpec& spec) {
  if (!Access::shared(maker).polish) return entriesOf(maker, Slot::kLastNames, kLastNames);
  const std::optional<provider::Gender> agreed = agreedGender(spec);
  if (agreed == provider::Gender::kMale) {
    const corpus::Found& both = Access::shared(maker).Resolved(Slot::kLastMale);
    if (both.Ok) return listed(both, kLastMale, kLastMaleKey);
    // No slot holds the masculine list alone, so it is loaded directly, only on this failing path,
    // to learn which of the two to name.
    if (!corpus::Load(maker.Locale(), kLastMale).Ok) return NoList(kLastMale, maker.Locale());
    return NoList(kLastUnisex, maker.Locale());
  }
  if (agreed == provider::Gender::kFemale) return entriesDerived(maker, Slot::kFeminine, kFeminine);
  return entriesDerived(maker, Slot::kNeutral, kNeutral);
}

fault::Result<Listing> Cities(const Maker& maker, const generate::ValueSpec&) {
  if (Access::shared(maker).enUS) {
    // The row's postal code (and region) look up the place drawn here.
    Listing places = fixed(us::Registry().PlaceNames(), kCities, kCities);
    places.Ahead = us::PrefetchPlace;
    return places;
  }
  return entriesOf(maker, Slot::kCities, kCities);
}

// Only en-US ties the region to the row's city. A city with no regions on record, like a row with
// no city, draws from all of them.
fault::Result<Listing> Regions(const Maker& maker, const generate::ValueSpec& spec) {
  if (!Access::shared(maker).enUS) return entriesOf(maker, Slot::kRegions, kRegions);
  const us::PostalRegistry& registry = us::Registry();
  provider::Origin from;
  if (const std::optional<std::string_view> city = spec.Agrees.Value("city", from)) {
    const corpus::List& of = registry.RegionsByPlace(*city, from);
    // The city becomes part of the key, so the regions of one city are told apart from those of
    // another and from the full list.
    if (!of.empty()) return Listing{&of, nullptr, kRegions, kRegionsOf, *city, nullptr};
  }
  return fixed(registry.Regions(), kRegions, kRegions);
}

fault::Result<Listing> Currencies(const Maker&, const generate::ValueSpec&) {
  return fixed(currencyList(), "the ISO 4217 currency codes", "currency");
}

fault::Result<Listing> CardNumbers(const Maker&, const generate::ValueSpec&) {
  return fixed(cardEntries(), "the published test card numbers", "card");
}

const corpus::List& EntriesWithin(const Maker& maker, const Listing& listing,
                                  const generate::ValueSpec& spec) {
  if (!spec.HasMaxLength) return *listing.Entries;
  return Access::shared(maker).Fitted(*listing.Entries, spec.MaxLength, bytesUnit(spec));
}

std::optional<std::int64_t> ShortestEntry(const Listing& listing, const generate::ValueSpec& spec) {
  std::optional<std::int64_t> shortest;
  const bool bytes = bytesUnit(spec);
  for (const std::string& entry : *listing.Entries) {
    const std::int64_t length = lengthOf(entry, bytes);
    if (!shortest || length < *shortest) shortest = length;
  }
  return shortest;
}

fault::Status Pick(const Maker& maker, const Listing& listing, const generate::ValueSpec& spec,
                   std::string& out, provider::Origin& from) {
  const corpus::List& fitted = EntriesWithin(maker, listing, spec);
  if (fitted.empty()) {
    std::string message = "no entry of ";
    message.append(listing.List).append(" for ").append(maker.Locale());
    message.append(" is short enough for ").append(spec.At.Field).append(", which accepts ");
    shared::AppendDecimal(message, spec.MaxLength);
    message.append(" ").append(spec.Unit.Text());
    return fault::Error::New(fault::Kind::kData, std::move(message));
  }
  const auto size = static_cast<std::int64_t>(fitted.size());
  // The position depends on the seed, the coordinate and the size, so a limit that drops even one
  // entry can move any row to another text.
  const std::int64_t at = maker.Seed().IntN(spec.At, size);
  // Ahead takes positions in the full list. Once entries are dropped, position 3 may name a
  // different entry, so the hint is left out.
  if (listing.Ahead != nullptr && &fitted == listing.Entries) {
    // The next row's draw of the same field, which the draws have most often hashed already
    // beside this one; a hint only, so that a row that draws otherwise costs nothing but time.
    seed::Coordinate following = spec.At;
    // Added as unsigned, so the largest row wraps instead of overflowing a signed number.
    following.Row = static_cast<std::int64_t>(static_cast<std::uint64_t>(following.Row) + 1);
    const auto next = static_cast<std::size_t>(maker.Seed().IntN(following, size));
    listing.Ahead(static_cast<std::size_t>(at), next);
    // The entry the next row copies, both lines of it where it straddles two: the second
    // holds a short entry's bytes.
    __builtin_prefetch(&fitted[next]);
    __builtin_prefetch(reinterpret_cast<const char*>(&fitted[next] + 1) - 1);
  }
  out = fitted[static_cast<std::size_t>(at)];
  // Records the list actually drawn from, which may be the shortened one, so the position has
  // meaning only together with that list.
  from = {&fitted, static_cast<std::size_t>(at)};
  return fault::Ok();
}

std::array<std::string_view, 2> GenderWords(const Maker& maker) {
  if (Access::shared(maker).polish) return {"kobieta", "m\u0119\u017cczyzna"};
  return {"female", "male"};
}

fault::Status Gender(const Maker& maker, const generate::ValueSpec& spec, std::string& out) {
  const std::array<std::string_view, 2> words = GenderWords(maker);
  // Under a limit only one word fits, that word is every row's; the planner has refused a
  // limit neither fits.
  // A word is never longer in any unit than in bytes, so a limit at the longer word's bytes
  // fits both without measuring, as nearly every limit does.
  const auto longest = static_cast<std::int64_t>(std::max(words[0].size(), words[1].size()));
  // kobieta has 7 bytes and mężczyzna 11, so a limit of 11 skips the measuring. At 9 characters
  // both are measured and fit, and the draw decides; at 8 only kobieta fits and no draw is made.
  if (spec.HasMaxLength && spec.MaxLength < longest) {
    const bool first = Measure(words[0], spec.Unit) <= spec.MaxLength;
    const bool second = Measure(words[1], spec.Unit) <= spec.MaxLength;
    if (first != second) {
      out = words[first ? 0 : 1];
      return fault::Ok();
    }
  }
  const std::int64_t drawn = maker.Seed().IntN(spec.At, 2);
  out = words[drawn == 1 ? 1 : 0];
  return fault::Ok();
}

fault::Status ListsLoad(const std::vector<std::string_view>& lists, std::string_view locale) {
  for (const std::string_view list : lists) {
    if (!corpus::Load(locale, list).Ok) return NoList(list, locale);
  }
  return fault::Ok();
}

fault::Status SurnameNeeds(std::string_view locale) {
  if (locale.starts_with("pl")) return ListsLoad({kLastMale, kLastUnisex}, locale);
  return ListsLoad({kLastNames}, locale);
}

// Joins the unisex names that do not end in y or i with the masculine names that inflects rejects,
// in that order. The two lists use different tests, so a masculine name ending in y stays. None
// means that a source list is missing, which is not the same as an empty result.
std::optional<corpus::List> NeutralOf(std::string_view locale) {
  const corpus::Found unisex = corpus::Load(locale, kLastUnisex);
  const corpus::Found male = corpus::Load(locale, kLastMale);
  if (!unisex.Ok || !male.Ok) return std::nullopt;
  corpus::List out;
  for (const std::string& name : *unisex.Entries) {
    if (!name.ends_with('y') && !name.ends_with('i')) out.push_back(name);
  }
  for (const std::string& name : *male.Entries) {
    if (!inflects(name)) out.push_back(name);
  }
  return out;
}

std::optional<corpus::List> FeminineOf(std::string_view locale) {
  // Starts from the neutral names, so every neutral name is also offered as a feminine one, and
  // the changed forms follow after them.
  std::optional<corpus::List> out = NeutralOf(locale);
  const corpus::Found male = corpus::Load(locale, kLastMale);
  if (!out || !male.Ok) return std::nullopt;
  for (const std::string& name : *male.Entries) {
    if (!inflects(name)) continue;
    std::string feminine = name;
    // inflects has matched an ending in i, so the name is not empty and exactly one byte changes.
    feminine.back() = 'a';
    out->push_back(std::move(feminine));
  }
  return out;
}

}  // namespace rvane::values
