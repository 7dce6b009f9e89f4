#pragma once
// The SQL writer: a generated dataset as a script of one INSERT a row for one database, into one
// shared file or one file per table, each table optionally led by its CREATE TABLE; and the
// checks that refuse, before anything is written, what that database would refuse later.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/format/csv.h"
#include "adapter/format/dialect.h"
#include "adapter/format/files.h"
#include "adapter/format/parents.h"
#include "app/generate/values.h"
#include "domain/dataset/sink.h"
#include "domain/dataset/table.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::format {

// A child row names its parent by the value of the parent's one key field: a parent without a
// primary key, or with one of several fields, is refused with CONFIG.
fault::Status ParentsHaveOneKey(const recipe::Recipe& rec);

// Every entity and field name the dialect can carry in a statement and take as it is: no
// control character, nothing the database refuses or would cut, and no two names of one scope
// (the tables; the columns of a table, its parent column included) that it takes for one.
fault::Status NamesFit(const recipe::Recipe& rec, const Dialect& d);

// A key or unique field whose listed values hold two that differ only in trailing spaces, on a
// database that takes such texts for one (dialect::padding). Only listed values can do it:
// no generator ends a value with a space, and a pattern puts its spaces in every value alike.
// Refused rather than drawn again, so that every form of a recipe holds the same rows.
fault::Status KeysApartWhenPadded(const recipe::Recipe& rec, const Dialect& d);

// A listed value holding a zero byte, on a database whose text cannot hold one
// (dialect::textHoldsZero): its literal would carry another character in its place, so the
// database would hold a value the other forms do not write. Only listed values can hold one:
// a pattern refuses it, and no generator draws it. A CONFIG refusal at the field's values key,
// naming the value.
fault::Status ValuesHeld(const recipe::Recipe& rec, const Dialect& d);

// For the output form sql only: a dialect is named, then parentsHaveOneKey, namesFit,
// keysApartWhenPadded, valuesHeld and tablesFit, the first failure returned.
fault::Status SQLFits(const recipe::Recipe& rec, const generate::Values* values);

// One open script file.
struct Statements {
  explicit Statements(WriteCloser& f) : file(f), to(f) {}
  WriteCloser& file;
  json::Buffered to;
  std::int64_t written = 0;  // statements of the current table's section
};

// A generated dataset as SQL. Every value is a string literal of the dialect, an absent one
// NULL; a child table's last column names its parent row by the parent's key value. Each script
// is one transaction, from the dialect's begin after its opening statements to its commit at
// the end, so that a load stops with nothing loaded when the database refuses a statement. The
// files, the recipe and the value source must outlive the writer. Failures of writing are
// seen when a file is closed; every other failure is kept and given back by every later call.
class SQL final : public dataset::Sink {
 public:
  SQL(Files& files, const recipe::Recipe& rec, Dialect d, const generate::Values* values);
  ~SQL() override;

  fault::Status Begin(const dataset::Table& planned) override;
  fault::Status End(const dataset::Table& planned) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;

 private:
  struct sqlTable {
    const recipe::Entity* entity = nullptr;
    std::string name;
    std::size_t columns = 0;
    std::string column;  // the parent column; empty for a table without parent
    Statements* into = nullptr;
    std::string insert;  // every INSERT of the table up to its first value
    Keys::recorder rows;
    Keys::reference reference;
    const std::int64_t* parentRows = nullptr;  // rows written of the parent entity
    std::int64_t* ownRows = nullptr;           // rows written of this entity
  };

  fault::Status fail(fault::Error error);
  // Whether every CREATE TABLE of a script comes before its transaction (dialect::ddlCommits).
  bool createsFirst() const;
  std::string createOf(const recipe::Entity& entity, const std::vector<std::string>& columns) const;
  // A script file with its opening statements, the CREATE TABLE of each entity given, and the
  // statement that begins its transaction.
  fault::Result<Statements*> open(const std::string& name,
                                  std::span<const recipe::Entity* const> created);
  fault::Result<Statements*> openShared();
  fault::Result<Statements*> fileFor(const dataset::Table& planned, const recipe::Entity& entity);
  // Commits the script's transaction and closes the file.
  fault::Status close(Statements& script);

  Files& files_;
  const recipe::Recipe& rec_;
  Dialect dialect_;
  const generate::Values* values_;
  Keys keys_;
  std::unique_ptr<Statements> shared_;
  std::unique_ptr<Statements> own_;  // the table's file with file_per_entity
  bool inTable_ = false;
  sqlTable current_;
  std::map<std::string, std::int64_t, std::less<>> counted_;  // rows written per entity
  std::string statement_;  // the INSERT being formed, reused from row to row
  fault::Status failed_;
};

// SQL for a recipe, in this order: its encoding checked; RUNTIME when it creates tables and no
// value source is given to type them; SQLFits; then the dialect's record and fresh keys.
fault::Result<std::unique_ptr<SQL>> NewSQL(Files& files, const recipe::Recipe& rec,
                                           const generate::Values* values);

}  // namespace rvane::format
