#pragma once
// The contract of one implemented damage: what a mutator is given (Target), what it answers
// (Outcome) and the settings it reads (Parameters). A mutator keeps no state and reads nothing
// but its target, so the same target always gives the same outcome, in any run and any order.
//
// A Target only views what the engine holds for the one call: the value, the column, the seed
// and the catalog entry's parameters all outlive the Damage call and nothing longer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "domain/catalog/catalog.h"
#include "domain/provider/scheme.h"
#include "domain/recipe/schema_view.h"
#include "domain/seed/draws.h"

namespace rvane::mutator {

// A mutator's settings: the defaults of its catalog entry, read by name. A later parameter of
// the same name replaces an earlier one. The list is viewed, not copied: an order costs no
// allocation for its settings.
class Parameters {
 public:
  Parameters() = default;
  explicit Parameters(std::span<const catalog::Parameter> given) : given_(given) {}

  // The value when it is text; none for a value of another kind or no such parameter.
  std::optional<std::string_view> Text(std::string_view name) const;
  // The value when it is a whole number; none otherwise.
  std::optional<std::int64_t> Whole(std::string_view name) const;

 private:
  const catalog::Scalar* find(std::string_view name) const;

  std::span<const catalog::Parameter> given_;
};

// What a mutator damages. Field is the column as the schema describes it (the zero FieldInfo
// when it does not); At is Entity = the table, Row = the 0-based row, Field = the column and
// Purpose "corrupt", which a mutator that draws extends with a colon-led suffix of its own.
// Scheme is the identifier scheme the column follows, null when it follows none or this
// build has no such scheme.
struct Target {
  std::string_view Value;
  const recipe::FieldInfo& Field;
  seed::Coordinate At;
  const seed::Draws& Draws;
  const provider::Scheme* Scheme = nullptr;
  mutator::Parameters Params{};
};

// The answer of one Damage call, made only by its three constructors.
class Outcome {
 public:
  // Applied: the damaged value, to be written in place of the old one.
  static Outcome Damaged(std::string value) { return Outcome(std::move(value), true, false, {}); }
  // Not applied, and another column would not help: the damage cannot be made here.
  static Outcome Skipped(std::string reason) { return Outcome({}, false, false, std::move(reason)); }
  // Not applied because this value does not suit the damage; another column might.
  static Outcome Unfit(std::string reason) { return Outcome({}, false, true, std::move(reason)); }

  const std::string& Value() const { return value_; }
  bool Applied() const { return applied_; }
  bool ValueUnfit() const { return unfit_; }
  // Why nothing was applied, as a clause; empty for an applied outcome.
  const std::string& Reason() const { return reason_; }

 private:
  Outcome(std::string value, bool applied, bool unfit, std::string reason)
      : value_(std::move(value)), applied_(applied), unfit_(unfit), reason_(std::move(reason)) {}

  std::string value_;
  bool applied_;
  bool unfit_;
  std::string reason_;
};

class Mutator {
 public:
  virtual ~Mutator() = default;
  // The catalog identifier it implements, such as "L3.checksum.off_by_one".
  virtual std::string_view ID() const = 0;
  virtual Outcome Damage(const Target& target) const = 0;
};

}  // namespace rvane::mutator
