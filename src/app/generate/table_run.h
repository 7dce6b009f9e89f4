#pragma once
// One table's run, as Run drives it (rows.cpp): its columns, rules and key worked out once
// (table_layout.cpp), then row after row drawn in field and agreement order (table_row.cpp),
// unique values kept distinct by redraws and a walk (table_unique.cpp), keys kept distinct
// the same way and their texts drawn again (table_key.cpp), and the value a column drew at a
// row drawn again when a set of values taken asks for it (table_recall.cpp). It belongs to
// this folder.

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

#include "app/generate/rows.h"
#include "app/generate/taken.h"
#include "app/generate/values.h"
#include "app/generate/walker.h"
#include "domain/dataset/sink.h"
#include "domain/provider/agreement.h"
#include "domain/recipe/recipe.h"
#include "domain/seed/draws.h"
#include "domain/seed/share.h"
#include "fault/result.h"

namespace rvane::generate {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);
inline constexpr std::string_view kFirstPurpose = "value";

// The reference a set holds a value by: the row and the attempt that drew it (the attempt at
// the unique value, or at the row for a key).
inline std::uint64_t RefOf(std::int64_t r, int attempt) {
  return static_cast<std::uint64_t>(r) * kUniqueTries + static_cast<std::uint64_t>(attempt);
}

// A domain that says it has values but cannot name them is of no use to a walk.
inline std::optional<Domain> UsableDomain(std::optional<Domain> domain) {
  if (domain && domain->Size > 0 && !domain->At) return std::nullopt;
  return domain;
}

// One field of the table being written, with everything a row asks of it worked out once.
// What every row reads of a column comes first, so that a row finds it in one line of the
// cache: a column is read once a row, and its other members lie far apart.
struct Column {
  const recipe::Field* field = nullptr;
  bool unique = false;  // the field's Unique, read for every value
  bool blank = false;
  bool bound = false;
  // The field is drawn again on a further attempt at a row: it is a key part, or agrees with
  // a field that is. Any other field would draw what it drew before, so it keeps its value.
  bool redrawn = false;
  // A unique field no other field reads and no key holds, drawn at its place in the row and
  // told from the values taken only once the other free fields are drawn, so that the look-up
  // of its value, which misses the cache in a large table, overlaps their work. Its values
  // depend on nothing else the row draws, and the other fields on nothing of it, so the order
  // changes no value.
  bool deferred = false;
  // The unique values are held by reference: each is a function of the row and the attempt
  // alone, since the field's agreement, if any, reads only plain columns.
  bool recallable = false;
  std::size_t part = kNone;           // its place in the key set's parts, when it is one
  // The rows its empty share leaves empty, null when it has none: apart, so that a row finds
  // whether there is one in the line above.
  std::unique_ptr<seed::Share> empty;
  ValueSpec request;  // the field's request; each draw sets its coordinate and agreement
  // Where the request's draws keep what they hash ahead for the next rows (request.At views
  // it), on the heap so that it stays where it is when the columns move.
  std::unique_ptr<seed::Kept> kept;
  std::optional<std::string> role;   // the role it plays in its row
  bool asked = false;                // the domain below was asked for
  std::optional<Domain> domain;
  TakenSet seen;  // a unique field's values held by the rows so far
  // The request a value is drawn again with, for a set that holds it by reference: the same
  // as request, with a coordinate and agreement of its own, so that drawing again in the
  // middle of a row changes nothing the row is drawing.
  ValueSpec again;
  std::size_t last = kNone;  // the last step with this column as its subject: the one it keeps
};

// A rule in agreement order, by column.
struct Step {
  std::size_t subject = 0;
  struct partner {
    std::size_t column = 0;
    bool read = false;  // the subject's generator reads its value
  };
  std::vector<partner> partners;
  // The roles the partners play, each once: the subject's agreement holds exactly these, those
  // that have a value in the row.
  std::vector<std::string> roles;
  // Roles that other rules of the same subject agree on and this one does not: removed before
  // this rule draws, so each rule's draw sees only its own partners.
  std::vector<std::string> others;
  // For each of roles, the columns of the partners playing it, in partner order: found once, so
  // that a row compares no role names.
  std::vector<std::vector<std::size_t>> players;
  // Where roles and others are held in the subject's agreement, found once for the same reason.
  std::vector<std::size_t> places;
  std::vector<std::size_t> otherPlaces;
};

// What keeps the keys of a table distinct: the parts' values taken together, and, for a table
// other rows name as their parent, the key joined as child rows show it, since two keys that
// join to the same text would leave a child row naming two parents.
struct KeySet {
  std::vector<std::size_t> parts;  // columns, in key order
  bool distinct = false;           // the parts' values together must be new
  bool joined = false;             // the joined text must be new
  std::vector<std::size_t> at;     // the key's columns in key order, for the joined text
  // The parts' key texts: a key of one part by its value, one of several by keyOf's text.
  TakenSet taken;
  TakenSet joinedTaken;
  // The keys are held by reference: the parts' values are a function of the row and the
  // attempt alone (see Column::recallable).
  bool recallable = false;
  bool counted = false;
  bool countable = false;
  std::vector<Domain> domains;
  std::int64_t size = 0;
  std::optional<Walker> walk;
};

class TableRun {
 public:
  TableRun(const dataset::Table& table, const recipe::Entity& entity, const Values& values,
           const seed::Draws& draws, bool parent)
      : table_(table), entity_(entity), values_(values), draws_(draws), parent_(parent) {}

  fault::Status start();
  // The values of row r, in field order, into the record.
  fault::Status row(std::int64_t r, dataset::Record& record);

 private:
  std::size_t indexOf(std::string_view name) const;

  // Each column's field, request (prepared once), blank and empty share, role, and whether a
  // rule binds it.
  void prepareColumns(const std::set<std::string, std::less<>>& bound);

  // One step per rule in agreement order: its subject, its partners and the roles they play,
  // with the columns playing each role.
  void makeSteps(const std::vector<recipe::Rule>& ordered);

  // The roles other steps of the same subject agree on and a step does not.
  void setApartOtherRoles();

  // Where each step's roles are held in its subject's agreement.
  void placeRoles();

  // The unique columns drawn after the rest of the row: neither bound, a key part, left blank
  // nor a partner of a rule.
  void markDeferred();

  void makeKey();

  // Whether column p holds, when the step at before draws, a value that is a function of its
  // row alone: it is not unique, no key attempt draws it again, and no rule binds it, or every
  // rule that does comes earlier and its last agrees only with such columns. A column bound
  // by a later step would not have been drawn yet, so it is never taken for one.
  bool plainBefore(std::size_t p, std::size_t before) const;

  // Whether a column's draw is a function of its row and purpose alone: no rule binds it, or
  // the last that does (the one whose value it keeps) agrees only with plain columns.
  bool agreesWithPlain(std::size_t i) const;

  // Which sets hold their values by reference: those of unique fields outside the key, and the
  // key's when no part is unique, whose values a walk did not choose.
  void markRecallable();

  // The value column i drew at row r with the purpose, drawn again: the same coordinate, and
  // the agreement its last rule set, from the plain columns of the row drawn again too. Only
  // for a column agreesWithPlain allows.
  std::string drawnAgain(std::size_t i, std::int64_t r, std::string_view purpose);

  // A unique value held by reference, drawn again.
  std::string uniqueAgain(std::size_t i, std::uint64_t ref);

  // The purpose of a key part's draw on an attempt at the row.
  static std::string_view keyPurpose(int attempt);

  // A key text held by reference, drawn again.
  std::string keyAgain(std::uint64_t ref);

  // A joined key text held by reference, drawn again.
  std::string joinedAgain(std::uint64_t ref);

  // A further attempt at a row draws the key parts anew, and so every field that agrees with
  // one of them, directly or through another field; the rest would draw again what they drew.
  void markRedrawn();

  // One attempt at the row: the free fields in field order, then the bound ones in agreement
  // order. Attempt 0 draws every field; a later one (kUniqueTries for the one after the key
  // walk) only those marked redrawn, the others keeping their values and claims. With forced,
  // the key parts take the values the key walk found.
  fault::Status build(std::int64_t r, int attempt, bool forced);

  // Sets the subject's agreement to the values its partners hold in the row: for each role,
  // the last partner playing it that has a value. The agreement is kept from row to row, so
  // its texts are reused rather than made anew.
  fault::Status agreeFor(const Step& s);

  // Draws one field into the row; the request's agreement is already set.
  fault::Status oneValue(std::size_t i, std::int64_t r, int attempt);

  // The first draw of a deferred field: its value as oneValue would draw it before asking
  // whether it is taken, which settle does.
  fault::Status firstDraw(std::size_t i, std::int64_t r);

  // Finishes the deferred fields in field order, from their first draws.
  fault::Status settle(std::int64_t r);

  // The field's value, new among its values taken; first, when given, is the value of the first
  // draw already made.
  fault::Result<std::string> uniqueValue(std::size_t i, std::int64_t r, std::string* first = nullptr);

  fault::Result<std::string> walkUnique(std::size_t i, std::int64_t r);

  // The field's domain: a bound field without listed values asks every time, since its
  // values follow the row's agreement; any other field asks once for the table.
  const Domain* domainOf(std::size_t i);

  // A claim of the row's is its column's value as built_ holds it: a column claims at most
  // once in an attempt (a second rule gives the first claim back before it draws).
  void unclaim(std::size_t i);

  // Gives back the unique values the refused attempt claimed in the fields the next attempt
  // draws again; the others will hold the same values then.
  void release();

  // Takes the built row's key, or refuses it when an earlier row has it; the key's sets hold
  // it by ref, or by its text for takenSet::kNoRef.
  bool claim(std::uint64_t ref);

  // Whether the key parts can be walked: every part free of agreements, with a counted domain,
  // and all combinations countable in 64 bits.
  void count();

  // The values of the parts at a position of the key space: mixed-radix digits, the last part
  // changing fastest.
  void valuesAt(std::int64_t place);

  fault::Status walkKey(std::int64_t r);

  const dataset::Table& table_;
  const recipe::Entity& entity_;
  const Values& values_;
  const seed::Draws& draws_;
  const bool parent_;  // other rows name this table's rows as their parent

  std::vector<Column> columns_;
  std::vector<Step> steps_;
  std::optional<KeySet> key_;
  std::map<std::string, Walker, std::less<>> walkers_;            // by field name, a zero byte and domain key
  std::vector<std::size_t> pending_;   // the columns whose values the row claimed
  std::vector<std::size_t> deferred_;  // deferred columns drawn and not yet told from the taken
  std::optional<Domain> fresh_;

  // The row being built, by column, and where each value was picked from, for the agreements
  // of the fields that follow.
  std::vector<std::string> built_;
  std::vector<provider::Origin> origins_;
  // Bytes rather than bits: they are set and read for every value.
  std::vector<char> absent_;
  std::vector<char> drawn_;
  std::vector<std::string> forced_;  // the key parts' values the walk found

  std::string purpose_;
  std::string walkPurpose_;
  std::string text_;
  std::string joinedText_;
};

}  // namespace rvane::generate
