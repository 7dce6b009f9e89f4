#pragma once
// The registry of value generators: one row per generator, built once at start and only read
// afterwards. A row says how the value is made (a producer, or a list function and a pick), the
// scheme behind it, the declared type and role of its value, what a locale must provide for it,
// the roles of the row it reads, and the settings it takes.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adapter/values/lists.h"
#include "adapter/values/maker.h"
#include "app/generate/values.h"
#include "domain/provider/scheme.h"
#include "domain/recipe/field_type.h"
#include "fault/result.h"

namespace rvane::values {

// Writes the value into out as generate::Values::ProduceInto does.
using Producer = fault::Status (*)(const Maker&, const generate::ValueSpec&, std::string& out);
using Entries = fault::Result<Listing> (*)(const Maker&, const generate::ValueSpec&);
// The countable set of a producer's values; none when it is not counted.
using Counted = std::optional<generate::Domain> (*)(const Maker&, const generate::ValueSpec&);
// Whether every value a producer makes fits the request's maximum length (Maker::GeneratorFits).
using LengthCheck = fault::Status (*)(const Maker&, const generate::ValueSpec&);
// Whether the request's maximum length shortens values the producer makes (Maker::LimitShortens).
using Shortens = bool (*)(const Maker&, const generate::ValueSpec&);
// What a locale must provide; a refusal is the CONFIG failure naming what it lacks.
using Needs = std::function<fault::Status(std::string_view locale)>;
// The roles of the same row the generator reads under a locale.
using Reads = std::function<std::vector<std::string>(std::string_view locale)>;

struct Setting {
  std::string_view name;
  std::string_view fallback;  // when the request carries no setting of that name
  fault::Status (*check)(std::string_view value);
};

}  // namespace rvane::values

namespace rvane::generate {

// A registry row is what a request prepared by the value source carries (ValueSpec::Resolved):
// generation declares the type and never looks inside it.
struct Resolution {
  std::string_view name{};
  recipe::FieldType type = recipe::FieldType::kNone;  // the declared type of its values
  values::Producer produce = nullptr;  // a row has either produce ...
  values::Entries entries = nullptr;   // ... or entries
  values::Counted counted = nullptr;   // a producer's domain; none for a row that is never counted
  const provider::Scheme* behind = nullptr;
  // A producer's check of a maximum length against the values it makes; every producer row has
  // one. A list row is judged by its lists instead.
  values::LengthCheck fits = nullptr;
  // Set for a producer a limit shortens rather than refuses, where its domain leaves the values
  // that remain uncounted; null for one a limit never shortens so.
  values::Shortens shortens = nullptr;
  std::string_view list{};    // the word-list family; empty for most
  std::string_view role{};    // the role its value plays in its row; empty for none
  std::string_view namePart{};  // the part of a person's name it makes; empty for none
  values::Needs needs{};      // empty: it needs nothing
  values::Reads reads{};      // empty: it reads nothing
  std::vector<values::Setting> settings{};
  // Its values come from a closed set of words or codes, or take one fixed shape.
  bool closed = false;
};

}  // namespace rvane::generate

namespace rvane::values {

// The refusal of a maximum length below the least one every value fits: said (what the values
// are, up to their length, as "every value of pesel is 11"), the unit, what the field accepts,
// and the advice to raise the limit to least.
fault::Error BelowLeast(std::string said, std::int64_t least, const generate::ValueSpec& spec);

// Every row, sorted by name in byte order.
std::span<const generate::Resolution> Rows();
// The row of a name; null for an unregistered one.
const generate::Resolution* Find(std::string_view name);

// The distinct schemes behind the rows, sorted by ID, each with its ID.
struct SchemeWithID {
  std::string id;
  const provider::Scheme* scheme;
};
std::span<const SchemeWithID> SchemesByID();

}  // namespace rvane::values
