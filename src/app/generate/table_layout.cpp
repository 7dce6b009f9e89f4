/*
 * Works out, once and before the first row, what every row of the table will ask for. The rules
 * become steps over column indexes, the key becomes a set of parts, and each column is marked for
 * how its draws are ordered, repeated and remembered. The later passes read what the earlier ones
 * leave in columns_, steps_ and key_, so the order of calls in start matters.
 */
#include "app/generate/table_run.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "app/generate/prepare.h"
#include "app/generate/rules.h"

namespace rvane::generate {
namespace {

// The references of a table's rows: every one RefOf gives is below it. None past the rows a
// 64-bit reference can name.
std::uint64_t refsOf(std::int64_t rows) {
  const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(rows, 0));
  // Comparing with the quotient keeps the product from overflowing and below kNoRef. Were there 8
  // tries, 10 rows would give 80, one above the last reference, 9 * 8 + 7 = 79.
  return count < TakenSet::kNoRef / kUniqueTries ? count * kUniqueTries : 0;
}

// Tells the set the span of an integer field's bounds, the numbers its values will be.
void expectBounds(TakenSet& set, const recipe::Field& field) {
  if (field.Type.Kind != recipe::FieldType::kInteger || !field.Generator.empty() || field.Values) return;
  std::int64_t low = 0;
  std::int64_t high = 0;
  const auto number = [](const std::string& text, std::int64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12x" stops early and an empty text fails, and either
    // leaves the set without a hint.
    return ec == std::errc() && end == text.data() + text.size();
  };
  if (!number(field.MinValue, low) || !number(field.MaxValue, high) || low > high) return;
  // Subtracted as unsigned, since the distance between two signed bounds may not fit a signed
  // number. Bounds -5 and 10 give a span of 15, so 16 numbers.
  const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  // The full 64-bit range has one number more than the type can count, and span + 1 would wrap to
  // 0.
  if (span == std::numeric_limits<std::uint64_t>::max()) return;
  set.expectNumbers(low, span + 1);
}

}  // namespace

fault::Status TableRun::start() {
  const std::vector<recipe::Rule> effective = Rules(entity_, values_);
  fault::Result<std::vector<recipe::Rule>> ordered = InAgreementOrder(entity_, effective, values_);
  if (!ordered.ok()) return std::move(ordered).error();
  prepareColumns(BoundFields(*ordered));
  // Steps take their roles from the prepared columns, and placeRoles needs the others that
  // setApartOtherRoles fills in.
  makeSteps(*ordered);
  setApartOtherRoles();
  placeRoles();
  makeKey();
  // The three marks read each column's part, so they come after makeKey.
  markRedrawn();
  markDeferred();
  markRecallable();
  built_.resize(columns_.size());
  origins_.resize(columns_.size());
  absent_.resize(columns_.size());
  drawn_.resize(columns_.size());
  return fault::Ok();
}

// Gives the first field of that name, or kNone for a name the entity lacks; the callers skip
// those.
std::size_t TableRun::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < entity_.Fields.size(); ++i) {
    if (entity_.Fields[i].Name == name) return i;
  }
  return kNone;
}

void TableRun::prepareColumns(const std::set<std::string, std::less<>>& bound) {
  columns_.resize(entity_.Fields.size());
  for (std::size_t i = 0; i < entity_.Fields.size(); ++i) {
    const recipe::Field& field = entity_.Fields[i];
    Column& c = columns_[i];
    c.field = &field;
    c.unique = field.Unique;
    // The callback keeps the column's index and finds the column through this when it is called.
    c.seen = TakenSet(table_.Rows, [this, i](std::uint64_t ref) { return uniqueAgain(i, ref); },
                      refsOf(table_.Rows));
    if (field.Unique) expectBounds(c.seen, field);
    c.request = FieldSpec(field);
    // The entity and field of every draw of the column; a draw sets its row and purpose.
    c.request.At.Entity = entity_.Name;
    values_.Prepare(c.request);
    // Copied after Prepare, so that it is prepared too, and before Ahead is set, so that drawing
    // an old row again does not touch what the request keeps for the rows to come.
    c.again = c.request;  // drawn at rows gone by, so through the shared slots
    c.kept = std::make_unique<seed::Kept>();
    c.request.At.Ahead = c.kept.get();
    c.blank = LeftBlank(field, values_);
    c.bound = bound.contains(field.Name);
    if (field.HasEmptyShare && field.EmptyShare > 0 && !field.Required) {
      c.empty = std::make_unique<seed::Share>(
          draws_.Share(seed::Coordinate{entity_.Name, 0, field.Name, "empty:block"}, field.EmptyShare));
    }
    if (!field.Generator.empty()) c.role = values_.RoleOf(field.Generator);
  }
}

void TableRun::makeSteps(const std::vector<recipe::Rule>& ordered) {
  for (const recipe::Rule& rule : ordered) {
    const std::size_t subject = indexOf(rule.Field);
    if (subject == kNone) continue;
    Step s;
    s.subject = subject;
    const std::string& generator = entity_.Fields[subject].Generator;
    for (const std::string& name : rule.With) {
      const std::size_t partner = indexOf(name);
      if (partner == kNone) continue;
      s.partners.push_back(
          {partner, !generator.empty() && ReadsValueOf(entity_, values_, generator, name)});
      const std::optional<std::string>& role = columns_[partner].role;
      // Roles are listed once, in order of first appearance. Partners a, b and c playing city,
      // country and city give the roles city, country and the players {a, c}, {b}.
      if (role && std::find(s.roles.begin(), s.roles.end(), *role) == s.roles.end()) s.roles.push_back(*role);
    }
    for (const std::string& role : s.roles) {
      std::vector<std::size_t>& players = s.players.emplace_back();
      for (const Step::partner& p : s.partners) {
        if (columns_[p.column].role == role) players.push_back(p.column);
      }
    }
    steps_.push_back(std::move(s));
  }
}

// If one rule of a subject agrees on city and a second on city and country, the first step gets
// country as an other and the second gets none. A step met by itself adds nothing, as all its
// roles are its own.
void TableRun::setApartOtherRoles() {
  for (Step& s : steps_) {
    for (const Step& other : steps_) {
      if (other.subject != s.subject) continue;
      for (const std::string& role : other.roles) {
        const bool own = std::find(s.roles.begin(), s.roles.end(), role) != s.roles.end();
        if (!own && std::find(s.others.begin(), s.others.end(), role) == s.others.end()) s.others.push_back(role);
      }
    }
  }
}

void TableRun::placeRoles() {
  for (Step& s : steps_) {
    // The places belong to the agreement of request; drawnAgain works on the one in again and sets
    // it by role name.
    provider::Agreement& agreement = columns_[s.subject].request.Agrees;
    for (const std::string& role : s.roles) s.places.push_back(agreement.Place(role));
    for (const std::string& role : s.others) s.otherPlaces.push_back(agreement.Place(role));
  }
}

void TableRun::markDeferred() {
  for (Column& c : columns_) c.deferred = c.field->Unique && !c.bound && c.part == kNone && !c.blank;
  for (const Step& s : steps_) {
    for (const Step::partner& p : s.partners) columns_[p.column].deferred = false;
  }
}

void TableRun::makeKey() {
  KeySet key;
  for (const recipe::Field* part : KeyParts(entity_, values_)) {
    // The index is the pointer's distance from the first field, so KeyParts has to point into
    // entity_.Fields itself.
    key.parts.push_back(static_cast<std::size_t>(part - entity_.Fields.data()));
  }
  key.distinct = !key.parts.empty();
  // The callbacks read key_, not this local, so they still work once the set is moved there.
  key.taken = TakenSet(table_.Rows, [this](std::uint64_t ref) { return keyAgain(ref); }, refsOf(table_.Rows));
  key.joinedTaken =
      TakenSet(table_.Rows, [this](std::uint64_t ref) { return joinedAgain(ref); }, refsOf(table_.Rows));
  if (parent_ && !entity_.PrimaryKey.empty()) {
    for (const std::string& name : entity_.PrimaryKey) {
      if (const std::size_t at = indexOf(name); at != kNone) key.at.push_back(at);
    }
    // A key of one field joins to that field's value alone, which the parts already keep
    // distinct, and so does a unique field that is never left empty.
    bool covered = false;
    if (key.at.size() == 1) {
      const Column& only = columns_[key.at.front()];
      covered = key.distinct || (only.field->Unique && !only.blank && !only.empty);
    }
    key.joined = !covered;
    // Without parts a new attempt would redraw nothing. The key's fields that are not blank become
    // parts here, while distinct stays false, so only the joined text is checked.
    if (key.joined && !key.distinct) {
      for (const std::size_t at : key.at) {
        if (!columns_[at].blank && std::find(key.parts.begin(), key.parts.end(), at) == key.parts.end()) {
          key.parts.push_back(at);
        }
      }
    }
  }
  // Leaves key_ unset, and row then keeps its first attempt without a claim.
  if (!key.distinct && !key.joined) return;
  // Only a key of one part is stored as the bare number; several parts are stored with their
  // lengths.
  if (key.distinct && key.parts.size() == 1) expectBounds(key.taken, *columns_[key.parts.front()].field);
  for (std::size_t p = 0; p < key.parts.size(); ++p) columns_[key.parts[p]].part = p;
  key_ = std::move(key);
}

bool TableRun::plainBefore(std::size_t p, std::size_t before) const {
  const Column& c = columns_[p];
  if (c.field->Unique || c.part != kNone) return false;
  // Calls agreesWithPlain, which calls back here with c.last as the new limit. The limit shrinks
  // each time, so the recursion ends.
  return !c.bound || (c.last != kNone && c.last < before && agreesWithPlain(p));
}

bool TableRun::agreesWithPlain(std::size_t i) const {
  const Column& c = columns_[i];
  if (!c.bound) return true;
  if (c.last == kNone) return false;
  for (const std::vector<std::size_t>& players : steps_[c.last].players) {
    for (const std::size_t p : players) {
      if (!plainBefore(p, c.last)) return false;
    }
  }
  return true;
}

void TableRun::markRecallable() {
  // A later step overwrites an earlier one, which leaves the last step of each subject.
  // agreesWithPlain reads this, so it is filled for all columns first.
  for (std::size_t k = 0; k < steps_.size(); ++k) columns_[steps_[k].subject].last = k;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    Column& c = columns_[i];
    c.recallable = c.field->Unique && c.part == kNone && agreesWithPlain(i);
  }
  if (!key_) return;
  KeySet& key = *key_;
  key.recallable = true;
  for (const std::size_t p : key.parts) {
    // A unique part's value depends on what other rows had already taken, so row and attempt do
    // not determine it.
    if (columns_[p].field->Unique || !agreesWithPlain(p)) key.recallable = false;
  }
  // A key field outside the parts joins as its built value, which only a blank field keeps
  // from row to row.
  for (const std::size_t at : key.at) {
    if (columns_[at].part == kNone && !columns_[at].blank) key.recallable = false;
  }
}

void TableRun::markRedrawn() {
  for (Column& c : columns_) c.redrawn = c.part != kNone;
  // Repeats until a pass marks nothing, since a step may stand before the one that marks its
  // partner. If b agrees with key part a, and c with b, all three end up marked. Marks are never
  // removed, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (const Step& s : steps_) {
      if (columns_[s.subject].redrawn) continue;
      for (const Step::partner& p : s.partners) {
        if (!columns_[p.column].redrawn) continue;
        columns_[s.subject].redrawn = true;
        changed = true;
        break;
      }
    }
  }
}

}  // namespace rvane::generate
