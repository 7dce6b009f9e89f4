#pragma once
// What the writers remember of parent rows so that a child row can name its parent: the key
// text of each row of a keyed parent, or only how many rows a parent without a key has.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/dataset/table.h"
#include "domain/recipe/recipe.h"
#include "fault/error.h"
#include "fault/result.h"

namespace rvane::format {

// The mark of a refusal by keys::record: two rows of a parent whose key texts are the same,
// so that a child row naming that text would name two parents. A producer that redraws
// colliding keys tests a failure for it.
extern const fault::Sentinel kErrKeyCollision;  // "two parent rows have the same key text"

// The key text of one row: the value of each key column in order (a column with no value in
// the row adds nothing), a "-" before each one only when the text so far is not empty. So A
// and 7 give A-7, an empty first part and 7 give 7, A and an empty second part give A-. The
// text is appended to out; at holds the column position of each key field, or npos.
void Identify(std::string& out, const std::vector<std::size_t>& at,
              const std::vector<std::string>& values);

// The column position of each primary-key field of the entity in the table, in declared
// order; npos for a key field the table has no column for.
std::vector<std::size_t> KeyColumns(const recipe::Entity& entity, const dataset::Table& planned);

class Keys {
 public:
  // What keys hold of one parent entity.
  class rows {
   public:
    rows() = default;
    rows(const rows&) = delete;
    rows& operator=(const rows&) = delete;

    // How many of the entity's rows were recorded.
    std::int64_t counted() const { return counted_; }
    // Whether a key text is kept for every row.
    bool keyed() const { return keyed_; }
    // The key text of a recorded row of a keyed entity.
    std::string_view text(std::size_t row) const;

   private:
    friend class Keys;
    // Orders row numbers by their key texts, so one set finds a text among the kept ones.
    struct byText {
      using is_transparent = void;
      const rows* of;
      bool operator()(std::size_t a, std::size_t b) const { return of->text(a) < of->text(b); }
      bool operator()(std::size_t a, std::string_view b) const { return of->text(a) < b; }
      bool operator()(std::string_view a, std::size_t b) const { return a < of->text(b); }
    };

    bool keyed_ = false;
    std::int64_t counted_ = 0;
    std::string texts_;               // every key text, one after another
    std::vector<std::size_t> ends_;   // one past the end of each row's text in texts_
    std::set<std::size_t, byText> seen_{byText{this}};
  };

  // What a writer prepares at the start of a table to record its rows: nothing is recorded
  // when the table's entity is no parent.
  struct recorder {
    rows* into = nullptr;
    std::string entity;
    std::vector<std::size_t> at;  // the key columns; empty for an entity without a key
  };

  // What a writer prepares at the start of a child table to name the rows of its parent.
  class reference {
   public:
    reference() = default;
    explicit reference(const rows* of) : of_(of) {}
    // The reference a child row carries to row number row (from 0, in write order) of the
    // parent: empty when row is below 0 or not below the rows counted; otherwise the row's
    // key text when the parent keeps keys, or else the row in decimal. The text stays valid
    // until the next call or the next record of the parent.
    std::string_view of(std::int64_t row);
    // Whether the reference is to these rows.
    bool names(const rows* these) const { return of_ != nullptr && of_ == these; }

   private:
    const rows* of_ = nullptr;
    char digits_[24] = {};
  };

  // The first parent named by each entity that names one is a parent; nothing is
  // counted yet.
  explicit Keys(const recipe::Recipe& rec);
  Keys(Keys&&) noexcept = default;
  Keys& operator=(Keys&&) noexcept = default;

  // Whether some entity names this one as its first parent.
  bool isParent(std::string_view entity) const { return parents_.count(entity) != 0; }

  recorder recording(const recipe::Entity& entity, const dataset::Table& planned);
  reference referencing(std::string_view parent) const;

  // Counts one row of a parent entity and keeps its key text when the entity has a key. A
  // key text that an earlier row of the entity already has is refused with RUNTIME, marked
  // kErrKeyCollision, and the row is not counted.
  fault::Status record(recorder& table, const std::vector<std::string>& values);
  // The same, preparing the recorder on the way: for writers that record rarely.
  fault::Status record(const recipe::Entity& entity, const dataset::Table& planned,
                       const std::vector<std::string>& values);
  // The reference of referencing(entity).of(row), as a text of its own.
  std::string of(std::string_view entity, std::int64_t row) const;

 private:
  // Nodes of a map stay where they are, so recorders and references keep pointing at them.
  std::map<std::string, rows, std::less<>> parents_;
  std::string scratch_;  // the key text being formed, reused from row to row
};

}  // namespace rvane::format
