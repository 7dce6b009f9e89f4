#pragma once
// The value source of one run: the registry of the 25 value generators, the single producer of
// field values and the one answerer of every question about generators (names, types, roles,
// locales, settings, schemes, value domains and shapes).
//
// A Maker is a small value: the locale, the seed and a shared reference to the run's caches
// (length-fitted lists and the word lists resolved for the locale). Copies share those caches;
// nothing is kept per row, so the same request always gives the same value.
//
// One Maker meets four interfaces of other components: generate::Values (everything
// generation asks), recipeyaml::Settings (the settings a generator takes),
// validate::Generators (names and locales) and provider::Schemes (the schemes by identifier,
// as the damage engine asks), by inheriting them; a Maker can be handed to each of them by
// reference.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adapter/recipeyaml/decode.h"
#include "app/generate/values.h"
#include "app/validate/validate.h"
#include "domain/capability/name.h"
#include "domain/provider/agreement.h"
#include "domain/provider/scheme.h"
#include "domain/recipe/length_unit.h"
#include "domain/recipe/recipe.h"
#include "domain/recipe/schema_view.h"
#include "domain/seed/draws.h"
#include "fault/result.h"

namespace rvane::values {

struct Shared;  // the caches copies of a Maker share (lists.h)
struct Access;  // the list functions and producers of this folder reach the Maker through it

class Maker final : public generate::Values,
                     public recipeyaml::Settings,
                     public validate::Generators,
                     public provider::Schemes {
 public:
  // A Maker of the locale ("en-US" when empty) and the seed, with fresh, empty caches.
  static Maker New(std::string_view locale, std::string seed);

  Maker(const Maker&) = default;
  Maker(Maker&&) = default;
  Maker& operator=(const Maker&) = default;
  Maker& operator=(Maker&&) = default;
  ~Maker() override;

  const std::string& Locale() const { return locale_; }
  const seed::Draws& Seed() const { return seed_; }

  // Questions. None of them fails: an unknown name answers false, none or empty.

  bool Known(std::string_view generator) const override;
  // The 25 generator names, sorted.
  std::vector<std::string> Names() const override;
  // The declared type of the generator's values.
  std::optional<recipe::FieldType> TypeOf(std::string_view generator) const override;
  // Whether a field declared by its type alone gets values: "integer", "decimal", "uuid".
  bool ProducesType(const recipe::DeclaredType& type) const override;
  // "integer", "decimal", "uuid", then the types of the generators' values in registry order.
  std::vector<std::string> DeclaredTypes() const override;
  // The generator that fills a declared type without being named ("uuid" -> uuid).
  std::optional<std::string> FillerOf(recipe::FieldType type) const;
  std::optional<recipe::NamePart> NamePartOf(std::string_view generator) const;
  // Whether the generator's values come from a closed set or take one fixed shape (gender,
  // region, currency, sku); false for an unknown one.
  bool ClosedOf(std::string_view generator) const;
  std::optional<std::string> RoleOf(std::string_view generator) const override;
  // The roles of the same row the generator reads under this Maker's locale, sorted.
  std::vector<std::string> RolesRead(std::string_view generator) const override;
  bool ReadsRole(std::string_view generator, std::string_view role) const;
  // Whether the generator can produce under the given locale ("en-US" for an empty one), not
  // this Maker's; true for an unknown generator, which Known answers.
  fault::Status CanProduce(std::string_view generator, std::string_view locale) const override;
  // A Schema of the recipe under this Maker (see schema.h), as validation asks for it.
  std::unique_ptr<recipe::SchemaView> ViewOf(const recipe::Recipe& recipe) const override;
  // The ID of the scheme behind the generator.
  std::optional<std::string> SchemeOf(std::string_view generator) const;
  // The countries of the scheme behind the generator when it is country-scoped.
  std::vector<std::string> CountriesOf(std::string_view generator) const;
  // The scheme of that exact ID; null when none. The schemes live as long as the program.
  const provider::Scheme* SchemeNamed(std::string_view scheme) const override;
  // The 15 distinct schemes behind generators, sorted by ID in byte order.
  std::vector<const provider::Scheme*> Schemes() const;
  // The names of the generator's settings, sorted.
  std::vector<std::string> SettingsOf(std::string_view generator) const override;
  // The generator's check of that setting applied to the value; CONFIG when it takes no
  // setting of that name.
  fault::Status CheckSetting(std::string_view generator, std::string_view name,
                             std::string_view value) const override;

  // Values.

  // The value of one request: a pick from its values list, else its generator's value, else
  // the value of its declared type; a DATA failure when it is longer than the field accepts.
  fault::Status ProduceInto(const generate::ValueSpec& spec, std::string& out,
                            provider::Origin& from) const override;
  // The range of a field declared by its type alone as integer or decimal, and the row of its
  // generator.
  void Prepare(generate::ValueSpec& spec) const override;
  fault::Status Accepts(const generate::ValueSpec& spec, std::string_view value) const override;
  fault::Status TypeFits(const generate::ValueSpec& spec) const override;
  // A list-backed generator fits a limit that its shortest entry does, in every list it may
  // draw from for the row (either gender's, for one that reads the row's gender); any other
  // generator by its own check of the values it makes.
  fault::Status GeneratorFits(const generate::ValueSpec& spec) const override;
  bool LimitShortens(const generate::ValueSpec& spec) const override;
  generate::Shape ShapeOf(const generate::ValueSpec& spec) const override;
  // The countable set of values of the request; none when it is not counted.
  std::optional<generate::Domain> DomainOf(const generate::ValueSpec& spec) const override;

 private:
  friend struct Access;
  Maker(std::string locale, std::string seed);

  std::string locale_;
  seed::Draws seed_;
  std::shared_ptr<Shared> shared_;
};

// The locales the built-in word lists exist for, sorted: "en-US", "pl-PL".
std::vector<std::string> Locales();
// The distinct names of every generator's settings, sorted: "pattern".
std::vector<std::string> SettingNames();

}  // namespace rvane::values
