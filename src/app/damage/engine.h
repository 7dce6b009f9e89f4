#pragma once
// Carries out one order of the selector on one row: finds the catalog entry, refuses the order
// with a recorded reason when the run or the column cannot carry it, hands the cell's value to
// the entry's mutator, checks the damaged value against the column's declared length and, when
// the value does not suit, tries the order's other columns in a seeded order. Whatever happens
// it gives exactly one manifest entry for the order: damage never fails a run.
//
// The engine views the catalog, the mutator registry and the schemes, which outlive it; it
// keeps nothing between orders but what the caller hands it as the row's damage so far.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/damage/columns.h"
#include "app/damage/selector.h"
#include "domain/capability/name.h"
#include "domain/catalog/catalog.h"
#include "domain/manifest/defect.h"
#include "domain/mutator/mutator.h"
#include "domain/provider/scheme.h"
#include "domain/seed/draws.h"
#include "fault/result.h"

namespace rvane::damage {

// The implemented damages, by catalog identifier.
class Mutators {
 public:
  virtual ~Mutators() = default;
  // Null for an identifier nothing implements.
  virtual const mutator::Mutator* Lookup(std::string_view id) const = 0;
};

// A table that takes fewer values than its schema says: a typed SQL table refuses a value its
// column type, bounds or checks do not admit, and the database would then stop the whole load
// at that row, so the damage would never reach the application.
class Typed {
 public:
  virtual ~Typed() = default;
  // Whether the table takes the value in the column; a refusal is a plain error whose message
  // says why it would not.
  virtual fault::Status Takes(std::string_view entity, std::string_view column,
                              std::string_view value) const = 0;
};

// One cell of the record the order is carried out on. Column is what the schema says of it
// (Undescribed() when it says nothing); Value views the record's text; At is Entity = the table,
// Row = the 0-based row, Field = the column and Purpose "corrupt".
struct Cell {
  const damage::Column* Column = &Undescribed();
  std::string_view Value{};
  seed::Coordinate At{};
};

// The cells of one record, as the damaging writer holds them.
class Cells {
 public:
  virtual ~Cells() = default;
  // Fills cell and answers true when the record has the column; false when it has none, with
  // what the schema says of the column still filled in.
  virtual bool Find(std::string_view column, Cell& cell) const = 0;
};

// A value to write back into the record.
struct Change {
  std::string Field{};
  std::string Value{};

  friend bool operator==(const Change&, const Change&) = default;
};

// What the orders already carried out on one record have used: the columns that carry damage
// and the answer the record now owes. One cell takes one defect (a second would damage a
// damaged value, and the first entry would describe a value the file does not hold), and one
// record gets one answer (an application refuses a record or takes it, so damage it must refuse
// and damage it must take cannot both be judged on one record). Cleared for every record.
class RowDamage {
 public:
  void Clear() {
    columns_.clear();
    answer_ = owes::kNothing;
  }
  bool Holds(std::string_view column) const;

 private:
  friend class Engine;
  enum class owes { kNothing, kRefusal, kTaking };

  std::vector<std::string> columns_;
  owes answer_ = owes::kNothing;
};

// The manifest entry of one order, and the value to write when it was applied.
struct Applied {
  manifest::Defect Entry{};
  damage::Change Change{};
  bool Write = false;  // the change must be written into the record
};

class Engine {
 public:
  // can is what the run offers (the mutator library's own capabilities included); schemes may
  // be null for a run without them.
  Engine(const catalog::Catalog& catalog, const Mutators& mutators, const provider::Schemes* schemes,
         capability::Set can, seed::Draws draws, const Typed* typed = nullptr);

  // Carries out the order on the record whose cells are given, taking account of and adding
  // to what the record's earlier orders did.
  Applied ApplyInRow(const Order& order, const Cells& cells, RowDamage& row) const;

 private:
  // What the engine knows of one catalog entry once, instead of once per order.
  struct prepared {
    const catalog::Entry* entry;
    const mutator::Mutator* mutator;
    std::string runLacks;  // the words of the run capabilities missing, empty when none
    std::vector<capability::Name> scoped;  // the column-scoped capabilities it requires
    bool takes;            // the application is expected to take the value (accept or warn)
  };
  struct attempt;

  const prepared* preparedOf(std::string_view id) const;
  attempt tryAt(const Order& order, const prepared& p, std::string_view column, const Cell& cell, bool found,
                RowDamage& row) const;

  const provider::Schemes* schemes_;
  capability::Set can_;
  seed::Draws draws_;
  const Typed* typed_;
  std::vector<prepared> prepared_;  // in catalog identifier order
};

}  // namespace rvane::damage
