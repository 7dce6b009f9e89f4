#pragma once
// The JSON writer: a generated dataset as one array file per table, written as the records
// arrive, or as one nested document in which child records sit inside their parent's record.
// The nested document keeps a family of tables (a table at the top and every table nested in
// it) in memory until its last table has ended; a table at the top that nests nothing is
// written into the document as its records arrive, unless it waits behind a family begun
// before it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/format/csv.h"
#include "adapter/format/files.h"
#include "adapter/format/parents.h"
#include "app/generate/halt.h"
#include "domain/dataset/sink.h"
#include "domain/dataset/table.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::format {

// One table the JSON writer is on, or keeps for the nested document.
struct JsonTable;
// Which tables of the nested document are kept, and when a kept family can be written.
class NestedOrder;

// How much the nested document may hold in memory, as estimated from the planned rows: past
// this a run is refused before anything is kept rather than running the machine out of
// memory, and the one-file-per-table layout, which holds nothing, is suggested instead.
inline constexpr std::int64_t kNestedMemory = std::int64_t{1} << 30;  // 1 GiB
// What the estimate counts for each kept value and each kept row beyond its values: the
// value's place in the table's index, a short text, and the row's parent and grouping.
inline constexpr std::int64_t kNestedValueBytes = 24;
inline constexpr std::int64_t kNestedRowBytes = 24;

// The refusal, before the first write, of a nested JSON layout in which a field of a parent has
// the name of one of its child entities, whose records would share its member name. Only for
// the output form "json" without file_per_entity.
fault::Status NestingCollision(const recipe::Recipe& rec);

// The bytes the nested document would hold for the planned tables were it to keep them all,
// by kNestedValueBytes a value and kNestedRowBytes a row beyond its values; saturates rather
// than overflowing.
std::int64_t NestedEstimate(const std::vector<dataset::Table>& planned);

// The DATA refusal of a nested JSON run whose kept tables (those the writer cannot write as
// they arrive) would hold more than kNestedMemory; no failure for any other form or layout, or
// for a plan within the bound.
fault::Status NestedFits(const recipe::Recipe& rec, const std::vector<dataset::Table>& planned);

// A generated dataset as JSON. Every value is a JSON string (numbers and absent values too);
// a child table's records carry a member named after the parent entity with the parent row's
// key text, its row number from 0 when the parent has no key, or the empty text. The files,
// the recipe and the stop check must outlive the writer. The first failure is kept and given
// back by every later call.
class JSON final : public dataset::Sink {
 public:
  // memory: the bound of what the nested layout may hold, kNestedMemory but in tests.
  JSON(Files& files, const recipe::Recipe& rec, const generate::Halt& stop,
       std::int64_t memory = kNestedMemory);
  ~JSON() override;

  fault::Status Begin(const dataset::Table& planned) override;
  fault::Status End(const dataset::Table& planned) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;

 private:
  fault::Status fail(fault::Error error);
  fault::Status beginNested(std::unique_ptr<JsonTable> table, const dataset::Table& planned);
  fault::Status keep(JsonTable& table, const dataset::Record& record);
  // Groups a kept child's rows under its parent's, once the child has ended.
  fault::Status place(JsonTable& child);
  // The nested document, created with its opening brace when first needed.
  fault::Status document();
  // A top-level member's name, after a comma when it is not the first.
  void rootMember(const JsonTable& table);
  // A kept top-level table with its family, then given back.
  fault::Status writeRoot(JsonTable& table);
  bool halted();
  // The first n spaces of the indentation.
  std::string_view spaces(std::size_t n);
  // A record written as it arrives, at its table's depth.
  void putRecord(json::Buffered& out, const JsonTable& table, const dataset::Record& record,
                 std::string_view reference);
  // The rows of table at the positions given (all rows in order when rows is null) as an
  // array whose brackets stand depth levels in, each record nesting its children.
  void writeNested(json::Buffered& out, const JsonTable& table, const std::size_t* rows,
                   std::size_t count, std::size_t depth);
  void writeKept(json::Buffered& out, const JsonTable& table, std::size_t row, std::size_t depth);

  Files& files_;
  const recipe::Recipe& rec_;
  const generate::Halt& stop_;
  bool nested_;
  std::int64_t memory_;
  Keys keys_;
  std::vector<std::unique_ptr<JsonTable>> tables_;  // nested layout, in Begin order
  std::unique_ptr<JsonTable> current_;              // one-file-per-table layout
  JsonTable* open_ = nullptr;                       // the table between Begin and End
  // The nested layout: the order of its tables, the last table begun under each name, the
  // kept top-level tables in Begin order with the next one to write, and the document.
  std::unique_ptr<NestedOrder> order_;
  std::map<std::string_view, JsonTable*> earlier_;
  std::vector<JsonTable*> waiting_;
  std::size_t nextWaiting_ = 0;
  WriteCloser* docFile_ = nullptr;
  std::unique_ptr<json::Buffered> doc_;
  bool firstRoot_ = true;
  std::int64_t planned_ = 0;  // the estimate of what the nested tables begun so far hold
  std::int64_t held_ = 0;     // what the kept records take, counted as they come
  std::string scratch_;       // a value being escaped, reused
  std::string selfParent_;    // the reference of a row to a row of its own table
  std::string spaces_;        // indentation: the first 2 * depth of them
  fault::Status ended_;       // the first stop the check answered
  fault::Status failed_;
};

// JSON for a recipe: its encoding checked, then NestingCollision, with fresh keys.
fault::Result<std::unique_ptr<JSON>> NewJSON(Files& files, const recipe::Recipe& rec,
                                             const generate::Halt& stop);

}  // namespace rvane::format
