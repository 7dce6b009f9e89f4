/*
 * A test sets the refusal switches on the file set, hands it to a writer, and afterwards reads
 * back the text, the creation order and the number of closes. The builders fill in the fields the
 * tests vary and leave the rest at their defaults.
 */
#pragma once
// For the writers' tests: output files kept in memory, which can be told to refuse writes
// beyond a size or to refuse their close; and small builders of tables, records and entities.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/format/files.h"
#include "domain/dataset/table.h"
#include "domain/recipe/recipe.h"
#include "fault/error.h"

namespace rvane::format::testing {

// Owns the files it creates; the pointers given out stay valid while the set lives and the name is
// not created again.
class MemoryFiles final : public Files {
 public:
  class File final : public WriteCloser {
   public:
    fault::Status Write(std::string_view bytes) override {
      ++writes;
      // A write that would pass the limit is refused whole, so the text keeps what earlier writes
      // left. The default limit is the largest size there is and refuses nothing.
      if (text.size() + bytes.size() > refuseBeyond) return fault::Error::Plain("disk full");
      text += bytes;
      return fault::Ok();
    }
    fault::Status Close() override {
      // Counted before the refusal, so a refused close counts as well.
      ++closes;
      if (refuseClose) return fault::Error::Plain("close refused");
      return fault::Ok();
    }
    std::string text;
    std::size_t refuseBeyond = std::string::npos;
    bool refuseClose = false;
    int writes = 0;
    int closes = 0;
  };

  fault::Result<WriteCloser*> Create(std::string_view name) override {
    if (refuseCreate) return fault::Error::New(fault::Kind::kIO, "no files today");
    // Creating a name again replaces its file, while order lists the name twice.
    auto& slot = made[std::string(name)];
    slot = std::make_unique<File>();
    // The switches are copied here, so changing them on the set later does not affect a file
    // already created.
    slot->refuseBeyond = refuseBeyond;
    slot->refuseClose = refuseClose;
    order.emplace_back(name);
    return slot.get();
  }
  // Throws when no file has that name; has asks without throwing.
  const std::string& text(const std::string& name) const { return made.at(name)->text; }
  bool has(const std::string& name) const { return made.count(name) != 0; }

  std::map<std::string, std::unique_ptr<File>> made;
  std::vector<std::string> order;
  bool refuseCreate = false;
  std::size_t refuseBeyond = std::string::npos;
  bool refuseClose = false;
};

inline dataset::Table table(std::string name, std::vector<std::string> columns,
                            std::string parent = "", std::int64_t rows = 0) {
  // Rows is the planned count, independent of how many records a test writes.
  dataset::Table t;
  t.Entity = std::move(name);
  t.Columns = std::move(columns);
  t.Parent = std::move(parent);
  t.Rows = rows;
  return t;
}

inline dataset::Record row(std::vector<std::string> values,
                           std::int64_t parent = dataset::kNoParent,
                           std::vector<bool> absent = {}) {
  dataset::Record r;
  r.Values = std::move(values);
  r.Parent = parent;
  r.Absent = std::move(absent);
  return r;
}

inline recipe::Entity entity(std::string name, std::vector<std::string> fields,
                             std::vector<std::string> key = {},
                             std::vector<std::string> parents = {}) {
  recipe::Entity e;
  e.Name = std::move(name);
  for (std::string& f : fields) e.Fields.push_back(recipe::Field{.Name = std::move(f)});
  e.PrimaryKey = std::move(key);
  // Every parent gets the same two numbers, so tests using this builder cannot vary them.
  for (std::string& p : parents) e.Parents.push_back(recipe::Parent{std::move(p), 0, 3});
  return e;
}

}  // namespace rvane::format::testing
