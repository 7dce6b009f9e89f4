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
  // its first answer's entity, and whether it was refused with nothing done to it. Page p holds
  // the rows numbered p * pageRows + 1 on, so a table of up to 1024 rows has one page.
  static constexpr std::int64_t kPageRows = 1024;
  // What a table keeps is a few words, and what it may lack is made when it is needed: a
  // dataset may have hundreds of thousands of tables of a row or two.
  struct table {
    std::int64_t pageRows = kPageRows;
    std::int64_t lastPage = -1;
    std::uint32_t* last = nullptr;  // the cells of lastPage, the only page until a second is made
    std::int64_t answered = 0;
    // Every page of a table that has more than one, by number.
    std::unique_ptr<std::map<std::int64_t, std::uint32_t*>> pages;
    // The rows applied entries damaged, damaged_[from, to), ascending; hint is where the last
    // look-up among them ended.
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t hint = 0;
    std::unique_ptr<codes> refused;
  };
  // A row that stands in no table, kept so that its answering twice can still be told.
  struct outside {
    std::uint32_t entity;
    std::int64_t number;
    std::size_t at;
  };

  std::uint32_t intern(std::string_view entity);
  std::string_view nameOf(std::uint32_t id) const;
  std::uint32_t* cell(table& tab, std::int64_t number);
  std::size_t damagedAt(const table& tab, std::int64_t number, std::size_t hint) const;
  void keep(std::size_t at, const response::Row& row);
  void unlisted(const response::Row& row);
  // Each answered number of the table, ascending, with its cell.
  void eachCell(const table& tab, const std::function<void(std::int64_t, std::uint32_t)>& each) const;

  const Promised& promised_;
  const manifest::Tables& data_;
  std::vector<table> tables_;
  // The rows damaged of every table, each table's in a run of its own, with their first
  // answers (kept_) and whether one was given (has_), by the same index.
  std::vector<std::int64_t> damaged_;
  std::vector<response::Row> kept_;
  std::vector<char> has_;
  std::unique_ptr<response::Storage> texts_;
  std::unique_ptr<response::Storage> cells_;  // the tables' pages
  // Every entity text the rows name by a number: 0 for the empty text, 1 + t for the name of
  // table t, found by the tables' own look-up, and after those the names no table has, kept in
  // texts_ (names_) and found by their hash (ids_, a tagged place in names_). So a row of a
  // record of many tables in any order costs one look-up.
  shared::OpenTable ids_;
  std::vector<std::string_view> names_;
  std::string_view lastText_;
  std::uint32_t lastId_ = 0;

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
