#include "app/generate/rows.h"

#include <memory>
#include <new>
#include <set>
#include <string_view>

#include "app/generate/table_run.h"
#include "fault/error.h"
#include "shared/text.h"

namespace rvane::generate {

namespace {

using shared::Decimal;
using fault::Error;
using fault::Kind;

// A row, or a failure in words when memory runs out: what keeps unique fields and keys
// distinct grows with every row, and a table can ask for more rows than memory holds.
fault::Status rowOf(TableRun& run, const dataset::Table& table, std::int64_t r, dataset::Record& record) {
  try {
    return run.row(r, record);
  } catch (const std::bad_alloc&) {
    return Error::New(Kind::kData,
                      "entities." + table.Entity + ": there is not enough memory left to draw row " +
                          Decimal(r + 1) + " of " + Decimal(table.Rows) +
                          ", since the values that keep its unique fields and key distinct grow with "
                          "every row")
        .DoInstead("lower the count, or drop unique from fields that do not need it");
  }
}

fault::Status writeTable(const dataset::Table& table, const recipe::Entity& entity, const Values& values,
                         dataset::Sink& writer, const seed::Draws& draws, const Halt& stop, bool parent) {
  if (fault::Status begun = writer.Begin(table); !begun.ok()) return begun;
  // One table's run can hold much (the sets of values taken), so it lives on the heap and only
  // while its table is written.
  auto run = std::make_unique<TableRun>(table, entity, values, draws, parent);
  if (fault::Status started = run->start(); !started.ok()) return started;
  dataset::Record record;
  const bool owned = !table.Parent.empty();
  for (std::int64_t r = 0; r < table.Rows; ++r) {
    if (fault::Status stopped = stop.Stopped(); !stopped.ok()) return stopped;
    if (fault::Status made = rowOf(*run, table, r, record); !made.ok()) return made;
    record.Parent = owned ? table.Ownership.ParentOf(r) : dataset::kNoParent;
    if (fault::Status wrote = writer.Write(record); !wrote.ok()) return wrote;
  }
  run.reset();
  return writer.End(table);
}

}  // namespace

fault::Status Run(const Plan& plan, const recipe::Recipe& recipe, const Values& values, dataset::Sink& writer,
                  const Halt& stop) {
  const seed::Draws draws(recipe.Seed);
  std::set<std::string_view> parents;  // the first parent each entity names
  for (const recipe::Entity& entity : recipe.Entities) {
    if (!entity.Parents.empty()) parents.insert(entity.Parents.front().Entity);
  }
  for (const dataset::Table& table : plan.Entities) {
    if (fault::Status stopped = stop.Stopped(); !stopped.ok()) return stopped;
    const recipe::Entity* entity = recipe.Entity(table.Entity);
    if (entity == nullptr) {
      return Error::New(Kind::kRuntime, "the plan names an entity the recipe does not have: " + table.Entity);
    }
    if (fault::Status written = writeTable(table, *entity, values, writer, draws, stop,
                                           parents.contains(std::string_view(entity->Name)));
        !written.ok()) {
      return written;
    }
  }
  return writer.Finish();
}

}  // namespace rvane::generate
