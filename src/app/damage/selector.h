#pragma once
// Which rows of a table are damaged, which catalog entries each chosen row receives, on which
// column each is aimed and which other columns may carry it instead: all a pure function of the
// run's seed. The selector hands out orders and touches no value; the engine carries them out.
//
// One selector serves a whole run, every table of a generate run in turn or the one table of a
// corrupt run; it views the catalog and the schema, which must outlive it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/damage/columns.h"
#include "domain/catalog/catalog.h"
#include "domain/recipe/problem.h"
#include "domain/recipe/recipe.h"
#include "domain/recipe/schema_view.h"
#include "domain/seed/share.h"
#include "domain/seed/draws.h"
#include "fault/result.h"

namespace rvane::damage {

inline constexpr double kDefaultShare = 5;      // per cent of rows, when the policy names none
inline constexpr std::int64_t kPerRowManyCount = 3;  // orders a row gets with recipe::PerRow::kAny

// One damage ordered for one row.
struct Order {
  catalog::ID Mutator{};  // the catalog entry
  std::string Entity{};
  std::int64_t Row = 0;  // counted from 1
  // The column aimed at; empty when the entry aims at no column or the table has no usable one.
  std::string Field{};
  // The other columns the entry covers in this table, in schema order, for the engine to try
  // when the aimed column's value does not suit; empty unless Field was drawn from covered ones.
  std::vector<std::string> Instead{};
  // When no column covers the entry: the other columns of its type and scheme, in schema order,
  // that lack what the damage needs of a column, for the refusal to name each; empty otherwise.
  std::vector<std::string> Passed{};
  std::string ID{};  // "<entity>-<row>-<mutator>"
  // For an entry of layer L5, the second row it spans, counted from 1; 0 otherwise.
  std::int64_t Partner = 0;

  friend bool operator==(const Order&, const Order&) = default;
};

// What a policy would yield for one table, predicted without damaging anything.
struct Expected {
  std::int64_t Rows = 0;
  std::int64_t Chosen = 0;       // rows that would be damaged
  std::int64_t Defects = 0;      // orders that would be recorded
  std::int64_t Unpartnered = 0;  // L5 orders that would be dropped for want of a second row

  friend bool operator==(const Expected&, const Expected&) = default;
};

// The hint of an exclusion list that leaves a table nothing to damage, which a run with no
// policy of its own words in its own way.
inline constexpr std::string_view kEmptiedTableHint = "remove a name from the list, or drop the policy";

// Every problem of a damage policy against a catalog and a schema, in the order they are
// checked: the rows share, the layers (each named once, each holding damage in this build's
// catalog), then the excluded fields (each naming a field, and none leaving a table with
// nothing to damage). Each names its key path (policy.rows, policy.layers,
// policy.exclude_fields). A run refuses a policy by the first; validation lists them all.
std::vector<recipe::Problem> PolicyProblems(const recipe::Policy& policy, const catalog::Catalog& catalog,
                                            const recipe::SchemaView& view);

// The refusal a run refuses a policy problem with, CONFIG unless the caller knows the policy came
// from somewhere else (a flag): the problem's words, what is allowed and its hint, each where
// every other refusal carries it.
fault::Error Refusal(const recipe::Problem& problem, fault::Kind kind = fault::Kind::kConfig);

class Selector {
 public:
  Selector(Selector&&) noexcept;
  Selector& operator=(Selector&&) noexcept;
  ~Selector();

  // The orders of one record: row is its 0-based index in its table, ofRows the table's row
  // count as its writer announced it. Appends to out, which it clears first, so that a caller
  // reuses one list for every row.
  void Orders(std::string_view entity, std::int64_t row, std::int64_t ofRows, std::vector<Order>& out);
  std::vector<Order> Orders(std::string_view entity, std::int64_t row, std::int64_t ofRows);
  // How many rows from row on, up to ofRows, are not chosen, so that Orders gives them none:
  // the rows a writer copies without asking about each. Asks nothing that Orders counts.
  std::int64_t Unchosen(std::string_view entity, std::int64_t row, std::int64_t ofRows);

  // L5 orders dropped so far because their table has fewer than two rows.
  std::int64_t Unpartnered() const { return unpartnered_; }

 private:
  friend fault::Result<Selector> NewSelector(const recipe::Policy&, const catalog::Catalog&,
                                             const recipe::SchemaView&, const seed::Draws&);
  struct aim;    // where one walk entry lands in one table
  struct table;  // a table the selector has met: its share and the aims of every walk entry

  Selector(const recipe::Policy& policy, const recipe::SchemaView& view, seed::Draws draws);
  table& tableOf(std::string_view entity);
  bool chosen(table& t, std::int64_t row) const;

  const recipe::SchemaView* view_;
  seed::Draws draws_;
  std::vector<std::string> excluded_;
  double percent_ = kDefaultShare;
  bool all_ = false;
  std::int64_t perRow_ = 1;
  std::vector<const catalog::Entry*> entries_;  // the walk
  std::int64_t start_ = 0;
  std::int64_t taken_ = 0;
  std::int64_t unpartnered_ = 0;
  std::vector<std::unique_ptr<table>> tables_;  // in the order first met
  table* last_ = nullptr;
};

// Refuses the policy by its first problem; otherwise the selector, its walk built and its
// start drawn.
fault::Result<Selector> NewSelector(const recipe::Policy& policy, const catalog::Catalog& catalog,
                                    const recipe::SchemaView& view, const seed::Draws& draws);

// How many rows and orders the policy yields for a table of `rows` rows, counted as if it were
// the first table the selector sees; neither the exclusions nor the columns are looked at.
fault::Result<Expected> Expect(const recipe::Policy& policy, const catalog::Catalog& catalog,
                               const seed::Draws& draws, std::string_view entity, std::int64_t rows);

// The refusal of a rows share as written, at the name the user wrote it under and in its words
// ("policy.rows" in a recipe, "--rows" on the command line): what is wrong with
// it, what is allowed and what to write instead. None when the share is usable.
std::optional<recipe::Problem> ShareProblem(std::string_view written, std::string_view name);
// "5%".
std::string DefaultShare();

// Whether the entry may be aimed at the column: the column's type and scheme are ones the entry
// applies to, and the column is one it may land on (ColumnLacks).
bool Covers(const catalog::Entry& entry, const Column& column);
// Whether an order of the entry in the table would be aimed at a column it covers, the
// excluded fields left out; false for an entry that aims at no column.
bool LandsIn(const catalog::Entry& entry, const Columns& table, const std::vector<std::string>& excluded);

// The walk over the entries of the layers, in the order above: each layer's entries spread
// evenly between 0 and 1 and shifted by the layer's place, so that layers interleave in
// proportion to their sizes. Exposed for tests.
std::vector<const catalog::Entry*> Walk(const std::vector<std::string>& layers, const catalog::Catalog& catalog);

}  // namespace rvane::damage
