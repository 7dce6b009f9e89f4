#pragma once
// What planning gives the row producer and the run: the tables to write in build order, what a
// run will not do as asked (Note) and the agreements the planner added on its own (Implied).

#include <cstdint>
#include <string>
#include <vector>

#include "domain/dataset/table.h"
#include "domain/recipe/rule.h"

namespace rvane::generate {

// Something a run will not do as the recipe asks. The command line prints it as a warning,
// Where + ": " + What; the run note lists it under not_done.
struct Note {
  // The key path it is about: "entities.<entity>.fields.<field>",
  // "entities.<entity>.consistency.<subject>", or an output key such as "output.dialect".
  std::string Where{};
  std::string What{};  // one sentence

  friend bool operator==(const Note&, const Note&) = default;
};

// A "matches" rule the planner added for an entity. Rule.With holds only the partners the
// planner added; for an extended recipe rule, not the ones the recipe wrote.
struct Implied {
  std::string Entity{};
  recipe::Rule Rule{};

  friend bool operator==(const Implied&, const Implied&) = default;
};

// Made once by the planner and only read afterwards.
struct Plan {
  std::vector<dataset::Table> Entities{};  // build order: parents before children
  std::vector<Note> Notes{};
  std::vector<generate::Implied> Implied{};
  // The recipe's seed, locale and tag as the planner received them (after the overrides).
  std::string Seed{};
  std::string Locale{};
  std::string Tag{};

  // The sum of the tables' row counts. The planner keeps it within int64.
  std::int64_t TotalRows() const;
};

}  // namespace rvane::generate
