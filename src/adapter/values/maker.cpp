/*
 * Turns a generator's name into its registry row and answers from that row, whether the question
 * is about type, role, scheme, settings or limits. Values come from one chain: ProduceInto clears
 * the origin, drawn picks the source in the order values list, generator, declared type, and the
 * finished text is then measured against the field's limit. DomainOf follows the same order, so
 * what is counted matches what is drawn. Prepare can store the row in the request beforehand, and
 * rowOf falls back to a lookup by name when it did not. An empty locale is replaced by the default
 * before it is used.
 */
#include "adapter/values/maker.h"

#include <algorithm>

#include "adapter/provider/corpus/corpus.h"
#include "adapter/values/composed.h"
#include "adapter/values/domains.h"
#include "adapter/values/lists.h"
#include "adapter/values/registry.h"
#include "adapter/values/schema.h"
#include "adapter/values/typed.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::values {
namespace {

// The declared types a field may have without a generator, and the one with a filler.
constexpr std::array kFilledTypes = {recipe::FieldType::kInteger, recipe::FieldType::kDecimal, recipe::FieldType::kUuid};
constexpr std::string_view kUuidFiller = "uuid";

// Shared by New and CanProduce, so an empty locale means the same when a Maker is built and when a
// locale is asked about.
std::string_view localeOrDefault(std::string_view locale) {
  return locale.empty() ? recipe::kDefaultLocale : locale;
}

// The length must already be in spec.Unit, because the unit's name is printed beside it: a
// 10-character nip against a limit of 5 reads "nip produced a value of 10 characters for f, which
// accepts 5".
fault::Error tooLong(std::string_view name, std::int64_t length, const generate::ValueSpec& spec) {
  std::string message(name);
  message.append(" produced a value of ");
  shared::AppendDecimal(message, length);
  message.append(" ").append(spec.Unit.Text()).append(" for ").append(spec.At.Field);
  message.append(", which accepts ");
  shared::AppendDecimal(message, spec.MaxLength);
  message.append(". Raise the limit or change the generator");
  return fault::Error::New(fault::Kind::kData, std::move(message));
}

// The index depends on the seed, the request's coordinate and the size of the list, so adding or
// removing an entry can change the pick for existing rows. The list must not be empty; drawn
// checks that first.
void fromValues(const Maker& maker, const generate::ValueSpec& spec, std::string& out) {
  const auto at =
      maker.Seed().IntN(spec.At, static_cast<std::int64_t>(spec.Values.size()));
  out = spec.Values[static_cast<std::size_t>(at)];
}

// The row of the request's generator: the one Prepare found, else looked up by name.
const generate::Resolution* rowOf(const generate::ValueSpec& spec) {
  // A stored row wins over the name, so a request whose Generator changes after Prepare has to be
  // prepared again. Null means the name is not registered, and callers test for it.
  if (spec.Resolved != nullptr) return spec.Resolved;
  return Find(spec.Generator);
}

// ProduceInto's value before its length is judged; name is what a value too long is blamed on.
fault::Status drawn(const Maker& maker, const generate::ValueSpec& spec, std::string_view& name,
                    std::string& out, provider::Origin& from) {
  // The list wins before the generator's name is looked up, so a request with values succeeds even
  // when its generator is unknown.
  if (!spec.Values.empty()) {
    // Entries of the list are judged against the field before a run, not here.
    name = "the list under values";
    fromValues(maker, spec, out);
    return fault::Ok();
  }
  if (spec.Generator.empty()) {
    name = recipe::Text(spec.Type);
    return FromType(maker.Seed(), spec, out);
  }
  const generate::Resolution* row = rowOf(spec);
  if (row == nullptr) {
    return fault::Error::New(fault::Kind::kConfig, "no generator called " + spec.Generator);
  }
  name = row->name;
  // A row without entries writes its value itself and is not handed the origin, which stays empty
  // as ProduceInto left it. Only a pick from a listing can fill it.
  if (row->entries == nullptr) return row->produce(maker, spec, out);
  fault::Result<Listing> listing = row->entries(maker, spec);
  if (!listing.ok()) return listing.error();
  return Pick(maker, *listing, spec, out, from);
}

// The lists a list-backed row may draw from for the request: the one of the request as it is
// and, for a row that reads the gender of its row, the one of either gender.
fault::Status listsFit(const Maker& maker, const generate::Resolution& row, const generate::ValueSpec& spec) {
  // The first request keeps whatever gender is already agreed. For a row that reads gender, one
  // copy per gender word follows, since the agreed word can lead to a different list.
  std::vector<generate::ValueSpec> asked(1, spec);
  if (maker.ReadsRole(row.name, "gender")) {
    for (const std::string_view word : GenderWords(maker)) {
      asked.push_back(spec);
      asked.back().Agrees.Set("gender", word);
    }
  }
  // Holds the largest of the lists' shortest lengths, not the smallest. If one list's shortest
  // entry is 2 long and another's is 3, the least usable limit is 3: with 2, a row that draws from
  // the second list would have nothing to take.
  std::int64_t least = 0;
  std::string_view list;
  for (const generate::ValueSpec& one : asked) {
    const fault::Result<Listing> listing = row.entries(maker, one);
    if (!listing.ok()) continue;  // the locale lacks it, which CanProduce tells
    // A list that reports no shortest entry puts no demand on the limit. If that holds for every
    // list, least stays 0.
    const std::optional<std::int64_t> shortest = ShortestEntry(*listing, one);
    if (shortest && *shortest > least) {
      least = *shortest;
      list = listing->List;
    }
  }
  if (least <= spec.MaxLength) return fault::Ok();
  std::string what = "the shortest entry of ";
  what.append(list).append(" for ").append(maker.Locale()).append(" is ");
  shared::AppendDecimal(what, least);
  return BelowLeast(std::move(what), least, spec);
}

}  // namespace

// The caches are built from locale_, not from the parameter, which has been moved from by then.
// This relies on locale_ being declared before shared_ in the class, as members are initialised in
// declaration order.
Maker::Maker(std::string locale, std::string seed)
    : locale_(std::move(locale)), seed_(std::move(seed)), shared_(std::make_shared<Shared>(locale_)) {}

Maker::~Maker() = default;

// The default is filled in before construction, so Locale() and the shared caches both see the
// real locale and not an empty string.
Maker Maker::New(std::string_view locale, std::string seed) {
  return Maker(std::string(localeOrDefault(locale)), std::move(seed));
}

bool Maker::Known(std::string_view generator) const { return Find(generator) != nullptr; }

std::vector<std::string> Maker::Names() const {
  std::vector<std::string> names;
  for (const generate::Resolution& row : Rows()) names.emplace_back(row.name);
  return names;
}

std::optional<recipe::FieldType> Maker::TypeOf(std::string_view generator) const {
  const generate::Resolution* row = Find(generator);
  if (row == nullptr) return std::nullopt;
  return row->type;
}

bool Maker::ProducesType(const recipe::DeclaredType& type) const {
  return std::find(kFilledTypes.begin(), kFilledTypes.end(), type.Kind) != kFilledTypes.end();
}

// A linear search keeps the order of first appearance while dropping repeats. With the registry's
// rows the result is integer, decimal, uuid, identifier, date, string, email, postal_code: the
// uuid generator's own type is identifier, so "uuid" comes from the filled types alone.
std::vector<std::string> Maker::DeclaredTypes() const {
  std::vector<std::string> types;
  for (const recipe::FieldType type : kFilledTypes) types.emplace_back(recipe::Text(type));
  for (const generate::Resolution& row : Rows()) {
    const std::string_view type = recipe::Text(row.type);
    if (std::find(types.begin(), types.end(), type) == types.end()) types.emplace_back(type);
  }
  return types;
}

std::optional<std::string> Maker::FillerOf(recipe::FieldType type) const {
  if (type == recipe::FieldType::kUuid) return std::string(kUuidFiller);
  return std::nullopt;
}

// An empty namePart in the row stands for none and is turned into nullopt here, so callers need
// not know that convention. RoleOf does the same with role.
std::optional<recipe::NamePart> Maker::NamePartOf(std::string_view generator) const {
  const generate::Resolution* row = Find(generator);
  if (row == nullptr || row->namePart.empty()) return std::nullopt;
  return recipe::NamePart(row->namePart);
}

bool Maker::ClosedOf(std::string_view generator) const {
  const generate::Resolution* row = Find(generator);
  return row != nullptr && row->closed;
}

std::optional<std::string> Maker::RoleOf(std::string_view generator) const {
  const generate::Resolution* row = Find(generator);
  if (row == nullptr || row->role.empty()) return std::nullopt;
  return std::string(row->role);
}

// The row computes its roles from the Maker's locale: last_name reads nothing under en-US but
// gender under pl-PL. Sorting has to come before unique, which drops only neighbouring duplicates.
std::vector<std::string> Maker::RolesRead(std::string_view generator) const {
  const generate::Resolution* row = Find(generator);
  if (row == nullptr || !row->reads) return {};
  std::vector<std::string> roles = row->reads(locale_);
  std::sort(roles.begin(), roles.end());
  roles.erase(std::unique(roles.begin(), roles.end()), roles.end());
  return roles;
}

bool Maker::ReadsRole(std::string_view generator, std::string_view role) const {
  const std::vector<std::string> roles = RolesRead(generator);
  return std::find(roles.begin(), roles.end(), role) != roles.end();
}

// Uses the locale passed in and never locale_. A row without a needs function has no locale
// requirement and is accepted everywhere.
fault::Status Maker::CanProduce(std::string_view generator, std::string_view locale) const {
  const generate::Resolution* row = Find(generator);
  if (row == nullptr || !row->needs) return fault::Ok();
  return row->needs(localeOrDefault(locale));
}

std::optional<std::string> Maker::SchemeOf(std::string_view generator) const {
  const generate::Resolution* row = Find(generator);
  if (row == nullptr || row->behind == nullptr) return std::nullopt;
  return row->behind->ID();
}

// A scheme that is not country-scoped gives a null cast and an empty answer, the same as a
// generator with no scheme.
std::vector<std::string> Maker::CountriesOf(std::string_view generator) const {
  const generate::Resolution* row = Find(generator);
  if (row == nullptr || row->behind == nullptr) return {};
  const auto* scoped = provider::As<provider::CountryScoped>(*row->behind);
  if (scoped == nullptr) return {};
  return scoped->Countries();
}

const provider::Scheme* Maker::SchemeNamed(std::string_view scheme) const {
  for (const SchemeWithID& known : SchemesByID()) {
    if (known.id == scheme) return known.scheme;
  }
  return nullptr;
}

std::vector<const provider::Scheme*> Maker::Schemes() const {
  std::vector<const provider::Scheme*> out;
  for (const SchemeWithID& known : SchemesByID()) out.push_back(known.scheme);
  return out;
}

std::vector<std::string> Maker::SettingsOf(std::string_view generator) const {
  const generate::Resolution* row = Find(generator);
  if (row == nullptr) return {};
  std::vector<std::string> names;
  for (const Setting& setting : row->settings) names.emplace_back(setting.name);
  std::sort(names.begin(), names.end());
  return names;
}

// An unknown generator and a setting the generator lacks end in the same message. Show quotes and
// escapes the setting's name, so a name such as a"b stays readable in it.
fault::Status Maker::CheckSetting(std::string_view generator, std::string_view name,
                                   std::string_view value) const {
  if (const generate::Resolution* row = Find(generator)) {
    for (const Setting& setting : row->settings) {
      if (setting.name == name) return setting.check(value);
    }
  }
  std::string message(generator);
  message.append(" takes no setting called ").append(provider::Show(name));
  return fault::Error::New(fault::Kind::kConfig, std::move(message));
}

// The origin is reset first so that one reused across calls cannot keep the source of an earlier
// value. The length check covers all three sources alike, and when it fails, out already holds the
// overlong value, so callers must go by the status.
fault::Status Maker::ProduceInto(const generate::ValueSpec& spec, std::string& out,
                                 provider::Origin& from) const {
  std::string_view name;
  from = {};
  if (fault::Status made = drawn(*this, spec, name, out, from); !made.ok()) return made;
  if (spec.HasMaxLength) {
    const std::int64_t length = Measure(out, spec.Unit);
    if (length > spec.MaxLength) return tooLong(name, length, spec);
  }
  return fault::Ok();
}

std::unique_ptr<recipe::SchemaView> Maker::ViewOf(const recipe::Recipe& recipe) const {
  return std::make_unique<Schema>(SchemaOf(recipe, *this));
}

// An unregistered name leaves Resolved null. That is no error here: rowOf looks the name up again
// later and drawn reports it.
void Maker::Prepare(generate::ValueSpec& spec) const {
  PrepareType(spec);
  spec.Resolved = spec.Generator.empty() ? nullptr : Find(spec.Generator);
}

// The qualified call is required: an unqualified Accepts would find this member and not the
// namespace's function. TypeFits and ShapeOf are qualified for the same reason.
fault::Status Maker::Accepts(const generate::ValueSpec& spec, std::string_view value) const {
  return values::Accepts(spec, value);
}

fault::Status Maker::TypeFits(const generate::ValueSpec& spec) const {
  return values::TypeFits(seed_, spec);
}

// Answers only for a named generator under a limit. An unregistered name passes because producing
// the value is what refuses it. List-backed rows are judged by their lists before any check of
// their own is considered.
fault::Status Maker::GeneratorFits(const generate::ValueSpec& spec) const {
  if (!spec.HasMaxLength || spec.Generator.empty()) return fault::Ok();
  const generate::Resolution* row = rowOf(spec);
  if (row == nullptr) return fault::Ok();
  if (row->entries != nullptr) return listsFit(*this, *row, spec);
  if (row->fits != nullptr) return row->fits(*this, spec);
  return fault::Ok();
}

bool Maker::LimitShortens(const generate::ValueSpec& spec) const {
  if (!spec.HasMaxLength || spec.Generator.empty()) return false;
  const generate::Resolution* row = rowOf(spec);
  return row != nullptr && row->shortens != nullptr && row->shortens(*this, spec);
}

// The type stays kNone when no generator is named or the name is unknown, leaving the shape to
// what the request itself says.
generate::Shape Maker::ShapeOf(const generate::ValueSpec& spec) const {
  recipe::FieldType generatorType = recipe::FieldType::kNone;
  if (!spec.Generator.empty()) {
    if (const generate::Resolution* row = rowOf(spec)) generatorType = row->type;
  }
  return values::ShapeOf(spec, generatorType);
}

// Sources are tried in the order drawn uses. A listing that fails, for instance because the locale
// lacks the list, makes the set uncounted and not empty, and so does a generator with neither
// entries nor a counting function.
std::optional<generate::Domain> Maker::DomainOf(const generate::ValueSpec& spec) const {
  if (!spec.Values.empty()) return ListDomain("values", spec.Values, spec);
  if (spec.Generator.empty()) return TypeDomain(spec);
  const generate::Resolution* row = rowOf(spec);
  if (row == nullptr) return std::nullopt;
  if (row->entries != nullptr) {
    const fault::Result<Listing> listing = row->entries(*this, spec);
    if (!listing.ok()) return std::nullopt;
    return ListDomain(listing->KeyText(), EntriesWithin(*this, *listing, spec), spec);
  }
  if (row->counted != nullptr) return row->counted(*this, spec);
  return std::nullopt;
}

std::vector<std::string> Locales() { return corpus::Locales(); }

// Names are gathered across all rows, so two generators that take a setting of the same name would
// repeat it; sorting first lets unique remove such repeats.
std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const generate::Resolution& row : Rows()) {
    for (const Setting& setting : row.settings) names.emplace_back(setting.name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace rvane::values
