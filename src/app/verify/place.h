#pragma once
// Placing a response record on the dataset, a row at a time: every answer set on one row of
// one table, or the record refused with every reason it cannot be placed at once. Of the rows
// only what the comparison reads later is kept: whether each row of the dataset was answered
// (a cell of four bytes per row, made as the answers reach it), the whole first answer on a
// row an applied entry damaged, and the codes of the rows refused that nothing was done to.
// So what placing costs follows the manifest, not the length of the record.
//
// An Answers refers to the Promised and the dataset it was made for, which must outlive it;
// the rows handed to Add need not outlive the call.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/manifest/tables.h"
#include "app/verify/promised.h"
#include "app/verify/report.h"
#include "domain/response/record.h"
#include "domain/response/storage.h"
#include "fault/result.h"
#include "shared/open_table.h"
#include "shared/prose.h"

namespace rvane::verify {

class Answers {
 public:
  Answers(const Promised& promised, const manifest::Tables& data);
  ~Answers();
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;

  // One row, in the record's order.
  void Add(const response::Row& row);
  // Forgets every row added.
  void Restart();

  // The record's own problems (response::Checks), the rows answered twice included.
  std::vector<std::string> Problems(std::string_view specVersion) const;
  // The placing: a CONFIG failure naming every reason the record does not fit, or nothing.
  fault::Status Placed() const;

  // The table an entry stands in, as the comparison places it; manifest::Tables::kNone for none.
  std::size_t TableOf(const Entry& entry) const;
  // The first answer for the row of table t numbered number, kept only for a row an applied
  // entry damaged; null for any other row and for a row nobody answered.
  const response::Row* Find(std::size_t t, std::int64_t number) const;
  // The rows of table t answered, and the numbers of 1..total nobody answered, as runs.
  std::int64_t Answered(std::size_t t) const { return tables_[t].answered; }
  std::int64_t Answered() const;
  std::vector<Span> Gaps(std::size_t t, std::int64_t total) const;
  // The rows of table t refused that no applied entry damaged, as runs, and their count.
  std::vector<Span> RefusedClean(std::size_t t, std::int64_t& refused) const;
  // ". The application answered E_X for 5 of them, ..." of those rows, or nothing.
  std::string CodesOfRefusedClean(std::size_t t, std::int64_t refused) const;

  std::int64_t Rows() const { return rows_; }
  bool AnyStored() const { return anyStored_; }
  bool AnyWarnings() const { return anyWarnings_; }

 private:
  // How often each code was given for the rows of a table refused with nothing done to them.
  struct codes {
    std::map<std::string_view, std::int64_t> counts;
    std::pair<const std::string_view, std::int64_t>* last = nullptr;
  };
  // The cells of up to 1024 rows, no more than the table has: 0 for a row not answered, else
  // its first answer's entity, and whether it was refused with nothing done to it.
  static constexpr std::int64_t kPageRows = 1024;
  using page = std::unique_ptr<std::uint32_t[]>;
  struct table {
    std::int64_t pageRows = kPageRows;
    std::map<std::int64_t, page> pages;
    std::int64_t lastPage = -1;
    std::uint32_t* last = nullptr;
    std::int64_t answered = 0;
    std::vector<std::int64_t> damaged;  // the rows applied entries damaged, ascending
    std::vector<response::Row> kept;  // their first answers, by the index in damaged
    std::vector<char> has;  // whether kept holds one
    std::size_t hint = 0;  // where the last look-up in damaged ended
    codes refused;
  };
  // A row that stands in no table, kept so that its answering twice can still be told.
  struct outside {
    std::uint32_t entity;
    std::int64_t number;
    std::size_t at;
  };

  std::uint32_t intern(std::string_view entity);
  std::uint32_t* cell(table& tab, std::int64_t number);
  std::size_t damagedAt(const table& tab, std::int64_t number, std::size_t hint) const;
  void keep(table& tab, std::size_t at, const response::Row& row);
  void unlisted(const response::Row& row);
  // Each answered number of the table, ascending, with its cell.
  void eachCell(const table& tab, const std::function<void(std::int64_t, std::uint32_t)>& each) const;

  const Promised& promised_;
  const manifest::Tables& data_;
  std::vector<table> tables_;
  std::unique_ptr<response::Storage> texts_;
  // Every entity text the rows name, kept in texts_, by its number (names_; 0 is the empty
  // text), and found by its hash (ids_, a tagged number), so that a record of many tables in
  // any order costs each row a look-up or two.
  shared::OpenTable ids_;
  std::vector<std::string_view> names_;
  std::string_view lastText_;
  std::uint32_t lastId_ = 0;
  std::string_view lastName_;
  std::size_t lastTable_ = manifest::Tables::kNone;

  response::Checks checks_;
  std::vector<outside> outside_;
  // The rows of a table answered again under the same entity, in file order: they are told
  // beside the rows in no table answered twice, by their places, as a whole reading tells them.
  std::vector<outside> twice_;
  std::int64_t rows_ = 0;
  bool anyStored_ = false;
  bool anyWarnings_ = false;

  // The placing's reasons, as they are met.
  struct reasons;
  std::unique_ptr<reasons> why_;
  shared::Grouped grouped_;
  std::set<std::string_view> named_;  // the entities the rows name, for a table without a name
  std::set<std::string_view> others_;  // the unlisted entities past the first few
  std::vector<std::int64_t> othersRows_;
  bool aboutEntities_ = false;
  bool aboutNumbers_ = false;
};

}  // namespace rvane::verify
