#pragma once
// The value source as generation sees it (Values) and what it is asked with: a ValueSpec per
// value, the finite set a request can yield (Domain) and what its values look like (Shape).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/provider/agreement.h"
#include "domain/recipe/field_type.h"
#include "domain/recipe/length_unit.h"
#include "domain/recipe/recipe.h"
#include "domain/seed/draws.h"
#include "fault/result.h"

namespace rvane::generate {

// The numbers an integer or decimal field draws, in the value source's units, both ends
// included: its type, bounds and maximum length read once (Values::Prepare) rather than for
// every value drawn.
struct NumberRange {
  std::int64_t Low = 0;
  std::int64_t High = 0;
  std::int64_t Digits = 0;  // the characters an unbounded number may take
  bool Bounded = false;     // min_value or max_value was given
  bool Hundredths = false;  // a decimal's, counted in hundredths; an integer's in ones
};

// What a value source found for a request's generator when it prepared the request: opaque to
// generation, defined by the value source that makes it.
struct Resolution;

// One value asked of the value source. At views names the caller holds (see seed::Coordinate):
// a request made from a field views that field's name, so the field must outlive it.
struct ValueSpec {
  std::string Generator{};  // empty when the field has none
  recipe::DeclaredType Type{};  // the declared type
  seed::Coordinate At{};    // entity, row, field and purpose of the draw
  // Role to value: the values of the same row this value must agree with; empty when it agrees
  // with nothing.
  provider::Agreement Agrees{};
  std::int64_t MaxLength = 0;
  bool HasMaxLength = false;
  recipe::LengthUnit Unit{};  // what MaxLength counts in; never empty when made from a field
  std::vector<std::string> Values{};  // the field's listed values
  std::string MinValue{};             // the bounds as written
  std::string MaxValue{};
  std::vector<recipe::Parameter> Settings{};  // the generator settings written on the field
  // What Values::Prepare read from the fields above; none until then, or when they give no
  // range to draw from. It is kept right only while those fields stay as they were.
  std::optional<NumberRange> Range{};
  // What Values::Prepare found for the generator, read back only by the value source that set
  // it, so that a value drawn again and again does not look its generator up by name each time.
  // Null until then; like Range, kept right only while Generator stays as it was.
  const Resolution* Resolved = nullptr;

  // The value of the first setting of that name; none when no setting has it. The view is into
  // this request's own settings.
  std::optional<std::string_view> Setting(std::string_view name) const;
};

// The request made from a recipe field: its settings copied, the unit "characters" when it has
// none, a coordinate holding only the field's name (entity and purpose empty, row 0) and no
// agreement. Generation replaces At, and in a row sets Agrees; the SQL column typing uses it as
// it is.
ValueSpec FieldSpec(const recipe::Field& field);
ValueSpec FieldSpec(const recipe::Field&& field) = delete;  // At would view a dead name

// The request every planning check and the key count ask with: FieldSpec of the field with
// At = (entity, row 0, the field's name, purpose "value"). The entity's name is viewed too.
ValueSpec CheckSpec(std::string_view entity, const recipe::Field& field);
ValueSpec CheckSpec(std::string_view entity, const recipe::Field&& field) = delete;

// The finite set of values a request can yield. Two domains with the same Key hold the same
// values at the same positions: the unique walk keeps its skip table per key.
struct Domain {
  std::string Key{};
  std::int64_t Size = 0;  // the number of values; 0 is a known, empty set
  std::function<std::string(std::int64_t position)> At{};  // position 0 to Size - 1
};

// What a field's values look like, as the SQL table typing needs to know it.
enum class ShapeKind {
  kText,     // "text"
  kInteger,  // "integer"
  kDecimal,  // "decimal"
  kDate,     // "date"
  kUuid,     // "uuid"
};

// "text", "integer", "decimal", "date" or "uuid".
std::string_view String(ShapeKind kind);

struct Shape {
  ShapeKind Kind = ShapeKind::kText;
  std::int64_t Digits = 0;  // the most digits before the decimal point
  std::int64_t Places = 0;  // the most digits after it

  friend bool operator==(const Shape&, const Shape&) = default;
};

// The value source. Every operation is a question without side effects: the same arguments
// always give the same answer. Called from one thread.
class Values {
 public:
  virtual ~Values() = default;

  // Whether a value listed under a field's values can stand in that field (its type, bounds
  // and maximum length as the request carries them); a refusal's text is the reason as one
  // sentence, which the caller wraps with where the value stands.
  virtual fault::Status Accepts(const ValueSpec& spec, std::string_view value) const = 0;
  // Whether the generator can serve the locale (the recipe's); a refusal's text is the reason
  // as one sentence.
  virtual fault::Status CanProduce(std::string_view generator, std::string_view locale) const = 0;
  // The finite set of values the request can yield; none when the set is not counted.
  virtual std::optional<Domain> DomainOf(const ValueSpec& spec) const = 0;
  // Whether a generator of that name exists.
  virtual bool Known(std::string_view generator) const = 0;
  // The generator names, in the order a message lists them.
  virtual std::vector<std::string> Names() const = 0;
  // The value at the request's coordinate under its agreement, written into out in place of
  // what out held: only its room is kept, so a row drawn into the same strings row after row
  // stops allocating, and the value is copied once on its way from its maker to the row. From
  // is set to where the value was picked from, for the row's agreement to hand on (no list for
  // a value not picked from one). A failure is passed on unchanged and ends the run, and what
  // out holds then is no value.
  virtual fault::Status ProduceInto(const ValueSpec& spec, std::string& out, provider::Origin& from) const = 0;
  // ProduceInto a string of its own.
  fault::Result<std::string> Produce(const ValueSpec& spec) const;
  // Reads once what the request's values need read only once, for a request that is asked again
  // and again with a new coordinate and agreement. What Produce gives is the same either way.
  virtual void Prepare(ValueSpec&) const {}
  // Whether a field declared by its type alone (no generator, no listed values, no expression)
  // gets values.
  virtual bool ProducesType(const recipe::DeclaredType& type) const = 0;
  // Every declared type the value source reads, in the order a message names them: those it
  // fills on its own and those its generators' values have, for the type a misspelt one most
  // likely meant; none when the values cannot list them.
  virtual std::vector<std::string> DeclaredTypes() const { return {}; }
  // The role of the generator's value within its row; none for an empty or unknown name.
  virtual std::optional<std::string> RoleOf(std::string_view generator) const = 0;
  // The roles of the same row the generator reads, each at most once.
  virtual std::vector<std::string> RolesRead(std::string_view generator) const = 0;
  // What the field's values look like.
  virtual Shape ShapeOf(const ValueSpec& spec) const = 0;
  // Whether a typed field's bounds and maximum length can be met; a refusal usually carries a
  // hint of what to do instead.
  virtual fault::Status TypeFits(const ValueSpec& spec) const = 0;
  // Whether every value the request's generator draws fits the request's maximum length, so
  // that no value drawn later is refused for its length (a generator of values in several
  // lengths draws only those that fit); a refusal says the least limit that does, usually with
  // a hint. Ok without a maximum length or a generator, and for a generator
  // Known denies.
  virtual fault::Status GeneratorFits(const ValueSpec&) const { return fault::Ok(); }
  // Whether the request's maximum length shortens values its generator makes, so that fewer
  // different values remain than the generator has, in a way DomainOf does not count: a unique
  // field so limited may run out of values in a run, which planning can only warn of.
  virtual bool LimitShortens(const ValueSpec&) const { return false; }
  // The declared type of the generator's values; none when unknown. Generation never asks it;
  // the value source answers it for other callers.
  virtual std::optional<recipe::FieldType> TypeOf(std::string_view generator) const = 0;
};

}  // namespace rvane::generate
