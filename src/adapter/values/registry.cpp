#include "adapter/values/registry.h"

#include <algorithm>
#include <array>

#include "adapter/provider/corpus/corpus.h"
#include "adapter/provider/intl/bic.h"
#include "adapter/provider/intl/card.h"
#include "adapter/provider/intl/ean.h"
#include "adapter/provider/intl/iban.h"
#include "adapter/provider/intl/imei.h"
#include "adapter/provider/intl/isbn.h"
#include "adapter/provider/intl/uuid.h"
#include "adapter/provider/intl/vin.h"
#include "adapter/provider/pl/id_card.h"
#include "adapter/provider/pl/nip.h"
#include "adapter/provider/pl/pesel.h"
#include "adapter/provider/pl/regon.h"
#include "adapter/provider/us/aba.h"
#include "adapter/provider/us/postal.h"
#include "adapter/provider/us/ssn.h"
#include "adapter/values/composed.h"
#include "adapter/values/domains.h"
#include "adapter/values/typed.h"
#include "domain/provider/ask.h"
#include "domain/provider/show.h"
#include "fault/bug.h"
#include "shared/text.h"

namespace rvane::values {
namespace {

// The schemes behind the rows: stateless values shared by every Maker of the process.
struct Schemes {
  pl::PESEL pesel;
  pl::NIP nip;
  pl::REGON regon;
  pl::IDCard idCard;
  us::SSN ssn;
  us::ABA aba;
  us::Postal postal;
  intl::IBAN iban;
  intl::BIC bic;  // no country: it answers questions; values come from the Maker's own
  intl::VIN vin;
  intl::EAN ean;
  intl::IMEI imei;
  intl::ISBN isbn;
  intl::Card card;
  intl::UUID uuid;
};

const Schemes& schemes() {
  static const Schemes kAll;
  return kAll;
}

const provider::Ask& schemeRequest(const Maker& maker, const generate::ValueSpec& spec) {
  return SchemeAsk(maker.Seed(), spec);
}

// A scheme's failure as the run reports it: one with a kind passes unchanged; a plain one,
// which has none, is a CONFIG failure of the generator naming the field (it comes of what the
// recipe asks: an agreed value the scheme cannot encode, a locale without a country).
fault::Error schemeFailure(const fault::Error& error, std::string message) {
  if (fault::KindOf(error) != fault::Kind::kUnknown) return error;
  return fault::Error::Wrap(fault::Kind::kConfig, error, std::move(message));
}

// Out takes the value made, or the failure is handed on.
fault::Status into(fault::Result<std::string> made, std::string& out) {
  if (!made.ok()) return std::move(made).error();
  out = std::move(made).value();
  return fault::Ok();
}

fault::Status generated(const provider::Scheme& scheme, const Maker& maker, const generate::ValueSpec& spec,
                        std::string_view name, std::string& out) {
  fault::Status made = scheme.GenerateInto(schemeRequest(maker, spec), out);
  if (made.ok()) return made;
  std::string message(name);
  message.append(" cannot make a value for ").append(spec.At.Field);
  return schemeFailure(made.error(), std::move(message));
}

// The producer of a row whose value is its scheme's: a captureless lambda per row, so that the
// row holds a plain function pointer.
#define RVANE_FROM_PROVIDER(member, label)                                     \
  [](const Maker& maker, const generate::ValueSpec& spec, std::string& out) { \
    return generated(schemes().member, maker, spec, label, out);               \
  }

fault::Error postalRefusal(std::string_view locale) {
  std::string message = "this build has no register of postal codes for ";
  message.append(locale).append(", so a postal code cannot be produced there");
  return fault::Error::New(fault::Kind::kConfig, std::move(message));
}

fault::Status postalCode(const Maker& maker, const generate::ValueSpec& spec, std::string& out) {
  if (Access::shared(maker).polish) return postalRefusal(maker.Locale());
  schemes().postal.CodeInto(maker.Seed(), spec.At, spec.Agrees, out);  // it never fails
  return fault::Ok();
}

fault::Status bankCode(const Maker& maker, const generate::ValueSpec& spec, std::string& out) {
  fault::Status made = Access::shared(maker).bic.GenerateInto(schemeRequest(maker, spec), out);
  // A code with its branch is the code of the bank's head office and "XXX": under a limit
  // below the long form, every code is written in its short form.
  if (made.ok() && spec.HasMaxLength && spec.MaxLength < static_cast<std::int64_t>(intl::kBicLongLength)) {
    out.resize(intl::kBicShortLength);
  }
  if (made.ok()) return made;
  std::string message = "bic cannot make a value under the locale ";
  message.append(maker.Locale());
  return schemeFailure(made.error(), std::move(message));
}

fault::Status birthDate(const Maker& maker, const generate::ValueSpec& spec, std::string& out) {
  return BirthDate(maker.Seed(), spec, out);
}

fault::Status password(const Maker& maker, const generate::ValueSpec& spec, std::string& out) {
  return into(Password(maker.Seed(), spec), out);
}

fault::Status sku(const Maker& maker, const generate::ValueSpec& spec, std::string& out) {
  return into(Sku(maker.Seed(), spec), out);
}

fault::Result<corpus::Held> heldOf(fault::Result<Listing> listing) {
  if (!listing.ok()) return listing.error();
  return listing->AsHeld();
}

fault::Status email(const Maker& maker, const generate::ValueSpec& spec, std::string& out) {
  // Both callbacks capture one reference, so neither allocates.
  const NameEntries given = [&maker](const generate::ValueSpec& bare) {
    return heldOf(FirstNames(maker, bare));
  };
  const NameEntries surnames = [&maker](const generate::ValueSpec& bare) {
    return heldOf(LastNames(maker, bare));
  };
  return Email(maker.Seed(), spec, given, surnames, out);
}

std::optional<generate::Domain> genderDomain(const Maker& maker,
                                             const generate::ValueSpec& spec) {
  const auto words = GenderWords(maker);
  return ListDomain("gender", {std::string(words[0]), std::string(words[1])}, spec);
}

std::optional<generate::Domain> birthDomain(const Maker&, const generate::ValueSpec& spec) {
  return BirthDates(spec);
}

std::optional<generate::Domain> emptyBelow(std::string_view key, std::int64_t shortest,
                                           const generate::ValueSpec& spec) {
  if (spec.HasMaxLength && spec.MaxLength < shortest) {
    return generate::Domain{std::string(key), 0, [](std::int64_t) { return std::string(); }};
  }
  return std::nullopt;
}

std::optional<generate::Domain> passwordDomain(const Maker&, const generate::ValueSpec& spec) {
  return emptyBelow("password", kPasswordFloor, spec);
}

std::optional<generate::Domain> emailDomain(const Maker&, const generate::ValueSpec& spec) {
  return emptyBelow("email", kEmailShortest, spec);
}

std::optional<generate::Domain> skuDomain(const Maker&, const generate::ValueSpec& spec) {
  return SkuDomain(spec);
}

// The refusal of a limit below the shortest value of a producer that makes its values in the
// given lengths: an identifier of a fixed width, a date, a word. A producer of several lengths
// draws only the forms the limit leaves (a BIC without its branch, the shorter word), so one
// form that fits is enough.
fault::Status fitsWidths(std::string_view name, std::vector<std::int64_t> widths, const generate::ValueSpec& spec) {
  std::sort(widths.begin(), widths.end());
  widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
  const std::int64_t narrowest = widths.front();
  if (narrowest <= spec.MaxLength) return fault::Ok();
  std::string what = widths.size() == 1 ? "every value of " : "a value of ";
  what.append(name).append(" is ");
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (i > 0) what += i + 1 == widths.size() ? " or " : ", ";
    shared::AppendDecimal(what, widths[i]);
  }
  return BelowLeast(std::move(what), narrowest, spec);
}

// The check of a producer whose values are ASCII of the given widths, so that every unit counts
// them alike.
template <std::size_t... Widths>
fault::Status ofWidths(const Maker&, const generate::ValueSpec& spec) {
  return fitsWidths(spec.Generator, {static_cast<std::int64_t>(Widths)...}, spec);
}

// A date of birth is always written YYYY-MM-DD.
constexpr std::size_t kDateWidth = std::string_view("YYYY-MM-DD").size();

fault::Status genderFits(const Maker& maker, const generate::ValueSpec& spec) {
  std::vector<std::int64_t> widths;
  for (const std::string_view word : GenderWords(maker)) widths.push_back(Measure(word, spec.Unit));
  return fitsWidths("gender", std::move(widths), spec);
}

fault::Status emailFits(const Maker&, const generate::ValueSpec& spec) { return EmailFits(spec); }

// An address is cut to the limit before its domain: it is shortened once the room left for the
// part before the at sign is below the longest a given name and a surname make together with a
// separator and a two-digit number. The names are measured in bytes, which their plain spelling
// never exceeds, under each gender a row may agree on.
bool emailShortens(const Maker& maker, const generate::ValueSpec& spec) {
  const auto longest = [](const fault::Result<Listing>& listing) -> std::int64_t {
    if (!listing.ok()) return 0;
    std::size_t most = 0;
    for (const std::string& entry : *listing->Entries) most = std::max(most, entry.size());
    return static_cast<std::int64_t>(most);
  };
  std::int64_t given = 0;
  std::int64_t surname = 0;
  const std::array<std::string_view, 2> words = GenderWords(maker);
  for (const std::string_view agreed : {std::string_view(), words[0], words[1]}) {
    generate::ValueSpec bare;
    bare.Generator = spec.Generator;
    if (!agreed.empty()) bare.Agrees.Set("gender", agreed);
    given = std::max(given, longest(FirstNames(maker, bare)));
    surname = std::max(surname, longest(LastNames(maker, bare)));
  }
  const std::int64_t room = spec.MaxLength - 1 - kEmailDomainLength;
  return room < given + surname + 3;
}
fault::Status passwordFits(const Maker&, const generate::ValueSpec& spec) { return PasswordFits(spec); }
fault::Status skuFits(const Maker&, const generate::ValueSpec& spec) { return SkuFits(spec); }

// The locale functions the rows are built from.

Reads everywhere(std::vector<std::string> roles) {
  return [roles = std::move(roles)](std::string_view) { return roles; };
}

Reads underPolish(std::vector<std::string> roles) {
  return [roles = std::move(roles)](std::string_view locale) {
    return locale.starts_with("pl") ? roles : std::vector<std::string>{};
  };
}

Reads underEnUS(std::vector<std::string> roles) {
  return [roles = std::move(roles)](std::string_view locale) {
    return locale == "en-US" ? roles : std::vector<std::string>{};
  };
}

const std::vector<std::string_view> kFirstNameLists = {"first-names-female", "first-names-male"};

Needs fromLists(std::vector<std::string_view> lists) {
  return [lists = std::move(lists)](std::string_view locale) { return ListsLoad(lists, locale); };
}

// Under en-US the postal register supplies the places; elsewhere the list must load.
Needs placesOr(std::string_view list) {
  return [list](std::string_view locale) -> fault::Status {
    if (locale == "en-US") return fault::Ok();
    return ListsLoad({list}, locale);
  };
}

fault::Status emailNeeds(std::string_view locale) {
  if (fault::Status first = ListsLoad(kFirstNameLists, locale); !first.ok()) return first;
  return SurnameNeeds(locale);
}

fault::Status postalNeeds(std::string_view locale) {
  if (locale.starts_with("pl")) return postalRefusal(locale);
  return fault::Ok();
}

std::vector<generate::Resolution> build() {
  const Schemes& s = schemes();
  const std::vector<Setting> pattern = {{kPatternSetting, kPatternFallback, &CheckPattern}};
  std::vector<generate::Resolution> rows = {
      {.name = "aba", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(aba, "aba"),
       .behind = &s.aba, .fits = &ofWidths<us::kAbaLength>},
      {.name = "bic", .type = recipe::FieldType::kIdentifier, .produce = &bankCode, .behind = &s.bic,
       .fits = &ofWidths<intl::kBicShortLength, intl::kBicLongLength>},
      {.name = "birth_date", .type = recipe::FieldType::kDate, .produce = &birthDate, .counted = &birthDomain,
       .fits = &ofWidths<kDateWidth>, .role = "birth_date"},
      {.name = "card", .type = recipe::FieldType::kIdentifier, .entries = &CardNumbers, .behind = &s.card},
      {.name = "city", .type = recipe::FieldType::kString, .entries = &Cities, .list = "cities", .role = "city",
       .needs = placesOr("cities")},
      {.name = "currency", .type = recipe::FieldType::kString, .entries = &Currencies, .closed = true},
      {.name = "ean", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(ean, "ean"),
       .behind = &s.ean, .fits = &ofWidths<intl::kEanLength>},
      {.name = "email", .type = recipe::FieldType::kEmail, .produce = &email, .counted = &emailDomain,
       .fits = &emailFits, .shortens = &emailShortens,
       .needs = &emailNeeds, .reads = everywhere({"given_name", "surname"})},
      {.name = "first_name", .type = recipe::FieldType::kString, .entries = &FirstNames, .list = "first-names",
       .role = "given_name", .namePart = recipe::kGiven, .needs = fromLists(kFirstNameLists),
       .reads = everywhere({"gender"})},
      {.name = "gender", .type = recipe::FieldType::kString, .produce = &Gender, .counted = &genderDomain,
       .fits = &genderFits, .role = "gender", .closed = true},
      {.name = "iban", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(iban, "iban"),
       .behind = &s.iban, .fits = &ofWidths<intl::kPolishLength>},
      {.name = "imei", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(imei, "imei"),
       .behind = &s.imei, .fits = &ofWidths<intl::kImeiLength>},
      {.name = "isbn", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(isbn, "isbn"),
       .behind = &s.isbn, .fits = &ofWidths<intl::kIsbnLength>},
      {.name = "last_name", .type = recipe::FieldType::kString, .entries = &LastNames, .list = "last-names",
       .role = "surname", .namePart = recipe::kSurname, .needs = &SurnameNeeds,
       .reads = underPolish({"gender"})},
      {.name = "nip", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(nip, "nip"),
       .behind = &s.nip, .fits = &ofWidths<pl::kNipLength>},
      {.name = "password", .type = recipe::FieldType::kString, .produce = &password, .counted = &passwordDomain,
       .fits = &passwordFits},
      {.name = "pesel", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(pesel, "pesel"),
       .behind = &s.pesel, .fits = &ofWidths<pl::PESEL::kLength>,
       .reads = everywhere({"birth_date", "gender"})},
      {.name = "pl_id_card", .type = recipe::FieldType::kIdentifier,
       .produce = RVANE_FROM_PROVIDER(idCard, "pl_id_card"), .behind = &s.idCard,
       .fits = &ofWidths<pl::IDCard::kIdCardLength>},
      {.name = "postal_code", .type = recipe::FieldType::kPostalCode, .produce = &postalCode, .behind = &s.postal,
       .fits = &ofWidths<us::kZipLength>, .needs = &postalNeeds,
       .reads = underEnUS({"city", "region"})},
      {.name = "region", .type = recipe::FieldType::kString, .entries = &Regions, .list = "regions",
       .role = "region", .needs = placesOr("regions"), .reads = underEnUS({"city"}), .closed = true},
      {.name = "regon", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(regon, "regon"),
       .behind = &s.regon, .fits = &ofWidths<pl::REGON::kRegonLength>},
      {.name = "sku", .type = recipe::FieldType::kString, .produce = &sku, .counted = &skuDomain,
       .fits = &skuFits, .settings = pattern, .closed = true},
      {.name = "ssn", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(ssn, "ssn"),
       .behind = &s.ssn, .fits = &ofWidths<us::kWrittenLength>},
      {.name = "uuid", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(uuid, "uuid"),
       .behind = &s.uuid, .fits = &ofWidths<intl::kUuidLength>},
      {.name = "vin", .type = recipe::FieldType::kIdentifier, .produce = RVANE_FROM_PROVIDER(vin, "vin"),
       .behind = &s.vin, .fits = &ofWidths<intl::kVinLength>},
  };
#undef RVANE_FROM_PROVIDER
  const auto byName = [](const generate::Resolution& a, const generate::Resolution& b) { return a.name < b.name; };
  if (!std::is_sorted(rows.begin(), rows.end(), byName)) {
    throw fault::Bug("values: the registry rows are not sorted by name");
  }
  return rows;
}

const std::vector<generate::Resolution>& table() {
  static const std::vector<generate::Resolution> kRows = build();
  return kRows;
}

}  // namespace

fault::Error BelowLeast(std::string said, std::int64_t least, const generate::ValueSpec& spec) {
  said.append(" ").append(spec.Unit.Text()).append(" long, and ").append(spec.At.Field).append(" accepts ");
  shared::AppendDecimal(said, spec.MaxLength);
  std::string instead = "raise max_length to ";
  shared::AppendDecimal(instead, least);
  instead += " or more, or leave it out";
  return fault::Error::New(fault::Kind::kConfig, std::move(said)).DoInstead(std::move(instead));
}

std::span<const generate::Resolution> Rows() { return table(); }

namespace {

// The rows by a small hash of the name, probed linearly: one hash and, for the names of this
// build, one comparison per look-up, since Produce finds its row once per value. Not the
// shared open table: that one mixes a 64-bit hash to place a word, which measured 2 to 7 per
// cent slower per value here, for a table of a few dozen names fixed at build time.
constexpr std::size_t kSlots = 64;

std::size_t slotOf(std::string_view name) {
  const auto at = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(name[i])); };
  return (name.size() + 7 * at(0) + at(1) + at(name.size() - 1)) % kSlots;
}

const std::array<const generate::Resolution*, kSlots>& slots() {
  static const std::array<const generate::Resolution*, kSlots> kHashed = [] {
    std::array<const generate::Resolution*, kSlots> out{};
    for (const generate::Resolution& row : table()) {
      std::size_t at = slotOf(row.name);
      while (out[at] != nullptr) at = (at + 1) % kSlots;
      out[at] = &row;
    }
    return out;
  }();
  return kHashed;
}

static_assert(kSlots > 25, "the table needs an empty slot to end a probe");

}  // namespace

const generate::Resolution* Find(std::string_view name) {
  if (name.size() < 2) return nullptr;  // no generator has a shorter name
  const std::array<const generate::Resolution*, kSlots>& hashed = slots();
  for (std::size_t at = slotOf(name);; at = (at + 1) % kSlots) {
    const generate::Resolution* row = hashed[at];
    if (row == nullptr) return nullptr;
    if (row->name == name) return row;
  }
}

std::span<const SchemeWithID> SchemesByID() {
  static const std::vector<SchemeWithID> kSorted = [] {
    std::vector<SchemeWithID> out;
    for (const generate::Resolution& row : table()) {
      if (row.behind == nullptr) continue;
      std::string id = row.behind->ID();
      const bool seen = std::any_of(out.begin(), out.end(), [&](const SchemeWithID& s) { return s.id == id; });
      if (!seen) out.push_back({std::move(id), row.behind});
    }
    std::sort(out.begin(), out.end(), [](const SchemeWithID& a, const SchemeWithID& b) { return a.id < b.id; });
    return out;
  }();
  return kSorted;
}

}  // namespace rvane::values
