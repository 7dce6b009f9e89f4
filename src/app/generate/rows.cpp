#include "app/generate/rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "app/generate/joined_key.h"
#include "app/generate/prepare.h"
#include "app/generate/rules.h"
#include "app/generate/taken.h"
#include "domain/provider/agreement.h"
#include "domain/seed/share.h"
#include "domain/seed/draws.h"
#include "fault/bug.h"
#include "fault/error.h"
#include "shared/hash.h"
#include "shared/text.h"

namespace rvane::generate {

namespace {

using shared::Decimal;
using fault::Error;
using fault::Kind;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr std::string_view kFirstPurpose = "value";

// "value:key#" and the attempt, for the attempts after the first.
const std::array<std::string, kUniqueTries>& keyPurposes() {
  static const std::array<std::string, kUniqueTries> kPurposes = [] {
    std::array<std::string, kUniqueTries> made;
    for (int attempt = 1; attempt < kUniqueTries; ++attempt) made[attempt] = "value:key#" + Decimal(attempt);
    return made;
  }();
  return kPurposes;
}

// The reference a set holds a value by: the row and the attempt that drew it (the attempt at
// the unique value, or at the row for a key).
std::uint64_t refOf(std::int64_t r, int attempt) {
  return static_cast<std::uint64_t>(r) * kUniqueTries + static_cast<std::uint64_t>(attempt);
}

// The references of a table's rows: every one refOf gives is below it. None past the rows a
// 64-bit reference can name.
std::uint64_t refsOf(std::int64_t rows) {
  const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(rows, 0));
  return count < takenSet::kNoRef / kUniqueTries ? count * kUniqueTries : 0;
}

// One value of a key text: its length in bytes, ":" and the value.
void appendKeyPart(std::string& out, std::string_view value) {
  shared::AppendDecimal(out, static_cast<std::int64_t>(value.size()));
  out += ':';
  out += value;
}

// A domain that says it has values but cannot name them is of no use to a walk.
std::optional<Domain> usable(std::optional<Domain> domain) {
  if (domain && domain->Size > 0 && !domain->At) return std::nullopt;
  return domain;
}

// Tells the set the span of an integer field's bounds, the numbers its values will be.
void expectBounds(takenSet& set, const recipe::Field& field) {
  if (field.Type != "integer" || !field.Generator.empty() || field.Values) return;
  std::int64_t low = 0;
  std::int64_t high = 0;
  const auto number = [](const std::string& text, std::int64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
  };
  if (!number(field.MinValue, low) || !number(field.MaxValue, high) || low > high) return;
  const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  if (span == std::numeric_limits<std::uint64_t>::max()) return;
  set.expectNumbers(low, span + 1);
}

// One field of the table being written, with everything a row asks of it worked out once.
struct column {
  const recipe::Field* field = nullptr;
  ValueSpec request;  // the field's request; each draw sets its coordinate and agreement
  // Where the request's draws keep what they hash ahead for the next rows (request.At views
  // it), on the heap so that it stays where it is when the columns move.
  std::unique_ptr<seed::Kept> kept;
  bool blank = false;
  bool bound = false;
  std::size_t part = kNone;           // its place in the key set's parts, when it is one
  std::optional<seed::Share> empty;  // the rows its empty share leaves empty
  std::optional<std::string> role;   // the role it plays in its row
  bool asked = false;                // the domain below was asked for
  std::optional<Domain> domain;
  takenSet seen;  // a unique field's values held by the rows so far
  // The request a value is drawn again with, for a set that holds it by reference: the same
  // as request, with a coordinate and agreement of its own, so that drawing again in the
  // middle of a row changes nothing the row is drawing.
  ValueSpec again;
  std::size_t last = kNone;  // the last step with this column as its subject: the one it keeps
  // The unique values are held by reference: each is a function of the row and the attempt
  // alone, since the field's agreement, if any, reads only plain columns.
  bool recallable = false;
  // The field is drawn again on a further attempt at a row: it is a key part, or agrees with
  // a field that is. Any other field would draw what it drew before, so it keeps its value.
  bool redrawn = false;
  // A unique field no other field reads and no key holds, drawn at its place in the row and
  // told from the values taken only once the other free fields are drawn, so that the look-up
  // of its value, which misses the cache in a large table, overlaps their work. Its values
  // depend on nothing else the row draws, and the other fields on nothing of it, so the order
  // changes no value.
  bool deferred = false;
};

// A rule in agreement order, by column.
struct step {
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
struct keySet {
  std::vector<std::size_t> parts;  // columns, in key order
  bool distinct = false;           // the parts' values together must be new
  bool joined = false;             // the joined text must be new
  std::vector<std::size_t> at;     // the key's columns in key order, for the joined text
  // The parts' key texts: a key of one part by its value, one of several by keyOf's text.
  takenSet taken;
  takenSet joinedTaken;
  // The keys are held by reference: the parts' values are a function of the row and the
  // attempt alone (see column::recallable).
  bool recallable = false;
  bool counted = false;
  bool countable = false;
  std::vector<Domain> domains;
  std::int64_t size = 0;
  std::optional<walker> walk;
};

class tableRun {
 public:
  tableRun(const dataset::Table& table, const recipe::Entity& entity, const Values& values,
           const seed::Draws& draws, bool parent)
      : table_(table), entity_(entity), values_(values), source_(draws), parent_(parent) {}

  fault::Status start() {
    const std::vector<recipe::Rule> effective = Rules(entity_, values_);
    fault::Result<std::vector<recipe::Rule>> ordered = inAgreementOrder(entity_, effective, values_);
    if (!ordered.ok()) return std::move(ordered).error();
    prepareColumns(BoundFields(*ordered));
    makeSteps(*ordered);
    setApartOtherRoles();
    placeRoles();
    makeKey();
    markRedrawn();
    markDeferred();
    markRecallable();
    built_.resize(columns_.size());
    origins_.resize(columns_.size());
    absent_.resize(columns_.size());
    drawn_.resize(columns_.size());
    return fault::Ok();
  }

  // The values of row r, in field order, into the record.
  fault::Status row(std::int64_t r, dataset::Record& record) {
    bool kept = false;
    for (int attempt = 0; attempt < kUniqueTries; ++attempt) {
      if (fault::Status built = build(r, attempt, false); !built.ok()) return built;
      if (!key_ || claim(key_->recallable ? refOf(r, attempt) : takenSet::kNoRef)) {
        kept = true;
        break;
      }
      release();
    }
    if (!kept) {
      if (fault::Status walked = walkKey(r); !walked.ok()) return walked;
      if (fault::Status built = build(r, kUniqueTries, true); !built.ok()) return built;
      if (!claim(takenSet::kNoRef)) {
        return Error::New(Kind::kRuntime, "entities." + entity_.Name +
                                             ": the key the walk found free at row " + Decimal(r + 1) +
                                             " was taken when the row was built");
      }
    }
    pending_.clear();  // the row keeps its unique values
    record.Values.swap(built_);
    built_.resize(columns_.size());
    if (std::find(absent_.begin(), absent_.end(), true) != absent_.end()) {
      record.Absent.assign(absent_.begin(), absent_.end());
    } else {
      record.Absent.clear();
    }
    return fault::Ok();
  }

 private:
  std::size_t indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < entity_.Fields.size(); ++i) {
      if (entity_.Fields[i].Name == name) return i;
    }
    return kNone;
  }

  // Each column's field, request (prepared once), blank and empty share, role, and whether a
  // rule binds it.
  void prepareColumns(const std::set<std::string, std::less<>>& bound) {
    columns_.resize(entity_.Fields.size());
    for (std::size_t i = 0; i < entity_.Fields.size(); ++i) {
      const recipe::Field& field = entity_.Fields[i];
      column& c = columns_[i];
      c.field = &field;
      c.seen = takenSet(table_.Rows, [this, i](std::uint64_t ref) { return uniqueAgain(i, ref); },
                        refsOf(table_.Rows));
      if (field.Unique) expectBounds(c.seen, field);
      c.request = FieldSpec(field);
      // The entity and field of every draw of the column; a draw sets its row and purpose.
      c.request.At.Entity = entity_.Name;
      values_.Prepare(c.request);
      c.again = c.request;  // drawn at rows gone by, so through the shared slots
      c.kept = std::make_unique<seed::Kept>();
      c.request.At.Ahead = c.kept.get();
      c.blank = leftBlank(field, values_);
      c.bound = bound.contains(field.Name);
      if (field.HasEmptyShare && field.EmptyShare > 0 && !field.Required) {
        c.empty =
            source_.Share(seed::Coordinate{entity_.Name, 0, field.Name, "empty:block"}, field.EmptyShare);
      }
      if (!field.Generator.empty()) c.role = values_.RoleOf(field.Generator);
    }
  }

  // One step per rule in agreement order: its subject, its partners and the roles they play,
  // with the columns playing each role.
  void makeSteps(const std::vector<recipe::Rule>& ordered) {
    for (const recipe::Rule& rule : ordered) {
      const std::size_t subject = indexOf(rule.Field);
      if (subject == kNone) continue;
      step s;
      s.subject = subject;
      const std::string& generator = entity_.Fields[subject].Generator;
      for (const std::string& name : rule.With) {
        const std::size_t partner = indexOf(name);
        if (partner == kNone) continue;
        s.partners.push_back(
            {partner, !generator.empty() && readsValueOf(entity_, values_, generator, name)});
        const std::optional<std::string>& role = columns_[partner].role;
        if (role && std::find(s.roles.begin(), s.roles.end(), *role) == s.roles.end()) s.roles.push_back(*role);
      }
      for (const std::string& role : s.roles) {
        std::vector<std::size_t>& players = s.players.emplace_back();
        for (const step::partner& p : s.partners) {
          if (columns_[p.column].role == role) players.push_back(p.column);
        }
      }
      steps_.push_back(std::move(s));
    }
  }

  // The roles other steps of the same subject agree on and a step does not.
  void setApartOtherRoles() {
    for (step& s : steps_) {
      for (const step& other : steps_) {
        if (other.subject != s.subject) continue;
        for (const std::string& role : other.roles) {
          const bool own = std::find(s.roles.begin(), s.roles.end(), role) != s.roles.end();
          if (!own && std::find(s.others.begin(), s.others.end(), role) == s.others.end()) s.others.push_back(role);
        }
      }
    }
  }

  // Where each step's roles are held in its subject's agreement.
  void placeRoles() {
    for (step& s : steps_) {
      provider::Agreement& agreement = columns_[s.subject].request.Agrees;
      for (const std::string& role : s.roles) s.places.push_back(agreement.Place(role));
      for (const std::string& role : s.others) s.otherPlaces.push_back(agreement.Place(role));
    }
  }

  // The unique columns drawn after the rest of the row: neither bound, a key part, left blank
  // nor a partner of a rule.
  void markDeferred() {
    for (column& c : columns_) c.deferred = c.field->Unique && !c.bound && c.part == kNone && !c.blank;
    for (const step& s : steps_) {
      for (const step::partner& p : s.partners) columns_[p.column].deferred = false;
    }
  }

  void makeKey() {
    keySet key;
    for (const recipe::Field* part : keyParts(entity_, values_)) {
      key.parts.push_back(static_cast<std::size_t>(part - entity_.Fields.data()));
    }
    key.distinct = !key.parts.empty();
    key.taken = takenSet(table_.Rows, [this](std::uint64_t ref) { return keyAgain(ref); }, refsOf(table_.Rows));
    key.joinedTaken =
        takenSet(table_.Rows, [this](std::uint64_t ref) { return joinedAgain(ref); }, refsOf(table_.Rows));
    if (parent_ && !entity_.PrimaryKey.empty()) {
      for (const std::string& name : entity_.PrimaryKey) {
        if (const std::size_t at = indexOf(name); at != kNone) key.at.push_back(at);
      }
      // A key of one field joins to that field's value alone, which the parts already keep
      // distinct, and so does a unique field that is never left empty.
      bool covered = false;
      if (key.at.size() == 1) {
        const column& only = columns_[key.at.front()];
        covered = key.distinct || (only.field->Unique && !only.blank && !only.empty);
      }
      key.joined = !covered;
      if (key.joined && !key.distinct) {
        for (const std::size_t at : key.at) {
          if (!columns_[at].blank && std::find(key.parts.begin(), key.parts.end(), at) == key.parts.end()) {
            key.parts.push_back(at);
          }
        }
      }
    }
    if (!key.distinct && !key.joined) return;
    if (key.distinct && key.parts.size() == 1) expectBounds(key.taken, *columns_[key.parts.front()].field);
    for (std::size_t p = 0; p < key.parts.size(); ++p) columns_[key.parts[p]].part = p;
    key_ = std::move(key);
  }

  // Whether column p holds, when the step at before draws, a value that is a function of its
  // row alone: it is not unique, no key attempt draws it again, and no rule binds it, or every
  // rule that does comes earlier and its last agrees only with such columns. A column bound
  // by a later step would not have been drawn yet, so it is never taken for one.
  bool plainBefore(std::size_t p, std::size_t before) const {
    const column& c = columns_[p];
    if (c.field->Unique || c.part != kNone) return false;
    return !c.bound || (c.last != kNone && c.last < before && agreesWithPlain(p));
  }

  // Whether a column's draw is a function of its row and purpose alone: no rule binds it, or
  // the last that does (the one whose value it keeps) agrees only with plain columns.
  bool agreesWithPlain(std::size_t i) const {
    const column& c = columns_[i];
    if (!c.bound) return true;
    if (c.last == kNone) return false;
    for (const std::vector<std::size_t>& players : steps_[c.last].players) {
      for (const std::size_t p : players) {
        if (!plainBefore(p, c.last)) return false;
      }
    }
    return true;
  }

  // Which sets hold their values by reference: those of unique fields outside the key, and the
  // key's when no part is unique, whose values a walk did not choose.
  void markRecallable() {
    for (std::size_t k = 0; k < steps_.size(); ++k) columns_[steps_[k].subject].last = k;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      column& c = columns_[i];
      c.recallable = c.field->Unique && c.part == kNone && agreesWithPlain(i);
    }
    if (!key_) return;
    keySet& key = *key_;
    key.recallable = true;
    for (const std::size_t p : key.parts) {
      if (columns_[p].field->Unique || !agreesWithPlain(p)) key.recallable = false;
    }
    // A key field outside the parts joins as its built value, which only a blank field keeps
    // from row to row.
    for (const std::size_t at : key.at) {
      if (columns_[at].part == kNone && !columns_[at].blank) key.recallable = false;
    }
  }

  // The value column i drew at row r with the purpose, drawn again: the same coordinate, and
  // the agreement its last rule set, from the plain columns of the row drawn again too. Only
  // for a column agreesWithPlain allows.
  std::string drawnAgain(std::size_t i, std::int64_t r, std::string_view purpose) {
    column& c = columns_[i];
    if (c.blank || (c.empty && c.empty->Takes(r))) return {};
    if (c.last != kNone) {
      const step& s = steps_[c.last];
      provider::Agreement& agreement = c.again.Agrees;
      for (const std::string& role : s.others) agreement.Set(role, std::nullopt);
      for (std::size_t k = 0; k < s.roles.size(); ++k) {
        std::optional<std::string> value;
        for (const std::size_t p : s.players[k]) {
          if (std::string played = drawnAgain(p, r, kFirstPurpose); !played.empty()) value = std::move(played);
        }
        agreement.Set(s.roles[k], value ? std::optional<std::string_view>(*value) : std::nullopt);
      }
    }
    c.again.At.Row = r;
    c.again.At.Purpose = purpose;
    fault::Result<std::string> value = values_.Produce(c.again);
    if (!value.ok()) {
      throw fault::Bug("entities." + entity_.Name + "." + c.field->Name + ": row " + Decimal(r + 1) +
                       " was drawn again and failed where it had succeeded: " + value.error().Text());
    }
    return std::move(value).value();
  }

  // A unique value held by reference, drawn again.
  std::string uniqueAgain(std::size_t i, std::uint64_t ref) {
    const auto r = static_cast<std::int64_t>(ref / kUniqueTries);
    const auto attempt = static_cast<int>(ref % kUniqueTries);
    if (attempt == 0) return drawnAgain(i, r, kFirstPurpose);
    std::string purpose(kFirstPurpose);
    purpose += ":unique#";
    shared::AppendDecimal(purpose, attempt);
    return drawnAgain(i, r, purpose);
  }

  // The purpose of a key part's draw on an attempt at the row.
  static std::string_view keyPurpose(int attempt) {
    return attempt > 0 ? std::string_view(keyPurposes()[attempt]) : kFirstPurpose;
  }

  // A key text held by reference, drawn again.
  std::string keyAgain(std::uint64_t ref) {
    const keySet& key = *key_;
    const auto r = static_cast<std::int64_t>(ref / kUniqueTries);
    const std::string_view purpose = keyPurpose(static_cast<int>(ref % kUniqueTries));
    if (key.parts.size() == 1) return drawnAgain(key.parts.front(), r, purpose);
    std::string text;
    for (const std::size_t p : key.parts) appendKeyPart(text, drawnAgain(p, r, purpose));
    return text;
  }

  // A joined key text held by reference, drawn again.
  std::string joinedAgain(std::uint64_t ref) {
    const keySet& key = *key_;
    const auto r = static_cast<std::int64_t>(ref / kUniqueTries);
    const std::string_view purpose = keyPurpose(static_cast<int>(ref % kUniqueTries));
    std::string text;
    for (const std::size_t at : key.at) {
      JoinKeyPart(text, 0, columns_[at].part != kNone ? drawnAgain(at, r, purpose) : std::string());
    }
    return text;
  }

  // A further attempt at a row draws the key parts anew, and so every field that agrees with
  // one of them, directly or through another field; the rest would draw again what they drew.
  void markRedrawn() {
    for (column& c : columns_) c.redrawn = c.part != kNone;
    for (bool changed = true; changed;) {
      changed = false;
      for (const step& s : steps_) {
        if (columns_[s.subject].redrawn) continue;
        for (const step::partner& p : s.partners) {
          if (!columns_[p.column].redrawn) continue;
          columns_[s.subject].redrawn = true;
          changed = true;
          break;
        }
      }
    }
  }

  // One attempt at the row: the free fields in field order, then the bound ones in agreement
  // order. Attempt 0 draws every field; a later one (kUniqueTries for the one after the key
  // walk) only those marked redrawn, the others keeping their values and claims. With forced,
  // the key parts take the values the key walk found.
  fault::Status build(std::int64_t r, int attempt, bool forced) {
    const bool again = attempt > 0;
    const int drawAttempt = forced ? 0 : attempt;
    std::fill(drawn_.begin(), drawn_.end(), false);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].bound) continue;
      if (again && !columns_[i].redrawn) {
        drawn_[i] = true;
        continue;
      }
      if (forced && columns_[i].part != kNone) {
        built_[i] = forced_[columns_[i].part];
        origins_[i] = {};
        absent_[i] = false;
        drawn_[i] = true;
        continue;
      }
      fault::Status drawn = columns_[i].deferred ? firstDraw(i, r) : oneValue(i, r, drawAttempt);
      if (!drawn.ok()) {
        if (fault::Status settled = settle(r); !settled.ok()) return settled;  // an earlier field's
        return drawn;
      }
    }
    if (fault::Status settled = settle(r); !settled.ok()) return settled;
    for (const step& s : steps_) {
      if (again && !columns_[s.subject].redrawn) {
        drawn_[s.subject] = true;
        continue;
      }
      // A subject of two rules keeps its later value, so the earlier one gives back what it
      // claimed: it stays free for other rows, and a walk never passes it as taken.
      if (columns_[s.subject].field->Unique && drawn_[s.subject]) unclaim(s.subject);
      if (fault::Status agreed = agreeFor(s); !agreed.ok()) return agreed;
      if (fault::Status drawn = oneValue(s.subject, r, drawAttempt); !drawn.ok()) return drawn;
    }
    return fault::Ok();
  }

  // Sets the subject's agreement to the values its partners hold in the row: for each role,
  // the last partner playing it that has a value. The agreement is kept from row to row, so
  // its texts are reused rather than made anew.
  fault::Status agreeFor(const step& s) {
    provider::Agreement& agreement = columns_[s.subject].request.Agrees;
    for (const std::size_t place : s.otherPlaces) agreement.ClearAt(place);
    if (s.roles.empty()) return fault::Ok();
    for (const step::partner& p : s.partners) {
      if (!drawn_[p.column] && columns_[p.column].bound && p.read) {
        return Error::New(Kind::kRuntime,
                          "entities." + entity_.Name + ": " + columns_[s.subject].field->Name +
                              " was about to be drawn before " + columns_[p.column].field->Name +
                              ", whose value it reads, so the rules of this table were not "
                              "put in order");
      }
    }
    for (std::size_t k = 0; k < s.roles.size(); ++k) {
      std::size_t played = kNone;  // the last partner playing the role that has a value
      for (const std::size_t column : s.players[k]) {
        if (drawn_[column] && !built_[column].empty()) played = column;
      }
      if (played == kNone) {
        agreement.ClearAt(s.places[k]);
      } else {
        agreement.SetAt(s.places[k], built_[played], origins_[played]);
      }
    }
    return fault::Ok();
  }

  // Draws one field into the row; the request's agreement is already set.
  fault::Status oneValue(std::size_t i, std::int64_t r, int attempt) {
    column& c = columns_[i];
    drawn_[i] = true;
    const std::string_view purpose = c.part != kNone ? keyPurpose(attempt) : kFirstPurpose;
    c.request.At.Row = r;
    c.request.At.Purpose = purpose;
    if (c.blank || (c.empty && c.empty->Takes(r))) {
      built_[i].clear();
      origins_[i] = {};
      absent_[i] = true;
      return fault::Ok();
    }
    absent_[i] = false;
    if (c.field->Unique) {
      fault::Result<std::string> value = uniqueValue(i, r);
      if (!value.ok()) return std::move(value).error();
      built_[i] = std::move(value).value();
      origins_[i] = {};
    } else if (fault::Status made = values_.ProduceInto(c.request, built_[i], origins_[i]); !made.ok()) {
      return made;
    }
    // The key is looked up once the whole row is built; a key of one part can be fetched now.
    if (c.part != kNone && key_->parts.size() == 1) key_->taken.prefetch(built_[i]);
    return fault::Ok();
  }

  // The first draw of a deferred field: its value as oneValue would draw it before asking
  // whether it is taken, which settle does.
  fault::Status firstDraw(std::size_t i, std::int64_t r) {
    column& c = columns_[i];
    drawn_[i] = true;
    c.request.At.Row = r;
    c.request.At.Purpose = kFirstPurpose;
    if (c.empty && c.empty->Takes(r)) {
      built_[i].clear();
      origins_[i] = {};
      absent_[i] = true;
      return fault::Ok();
    }
    absent_[i] = false;
    if (fault::Status made = values_.ProduceInto(c.request, built_[i], origins_[i]); !made.ok()) return made;
    c.seen.prefetch(built_[i]);
    deferred_.push_back(i);
    return fault::Ok();
  }

  // Finishes the deferred fields in field order, from their first draws.
  fault::Status settle(std::int64_t r) {
    for (const std::size_t i : deferred_) {
      fault::Result<std::string> value = uniqueValue(i, r, &built_[i]);
      if (!value.ok()) {
        deferred_.clear();
        return std::move(value).error();
      }
      built_[i] = std::move(value).value();
      origins_[i] = {};  // it may be a later draw than the one picked
    }
    deferred_.clear();
    return fault::Ok();
  }

  // The field's value, new among its values taken; first, when given, is the value of the first
  // draw already made.
  fault::Result<std::string> uniqueValue(std::size_t i, std::int64_t r, std::string* first = nullptr) {
    column& c = columns_[i];
    const std::string_view purpose = c.request.At.Purpose;
    for (int attempt = 0; attempt < kUniqueTries; ++attempt) {
      if (attempt > 0) {
        purpose_.assign(purpose);
        purpose_ += ":unique#";
        shared::AppendDecimal(purpose_, attempt);
        c.request.At.Purpose = purpose_;
      }
      fault::Result<std::string> value =
          attempt == 0 && first != nullptr ? fault::Result<std::string>(std::move(*first)) : values_.Produce(c.request);
      if (!value.ok()) return value;
      if (c.seen.insert(value.value(), c.recallable ? refOf(r, attempt) : takenSet::kNoRef)) {
        pending_.push_back(i);
        return value;
      }
    }
    walkPurpose_.assign(purpose);
    walkPurpose_ += ":unique#walk";
    c.request.At.Purpose = walkPurpose_;
    return walkUnique(i, r);
  }

  fault::Result<std::string> walkUnique(std::size_t i, std::int64_t r) {
    column& c = columns_[i];
    const std::string where = "entities." + entity_.Name + ".fields." + c.field->Name;
    const Domain* domain = domainOf(i);
    if (domain == nullptr) {
      return Error::New(Kind::kData,
                        where + " is unique and " + Decimal(kUniqueTries) +
                            " draws in a row landed on a value already used, at row " + Decimal(r + 1) +
                            " of " + Decimal(table_.Rows) +
                            ". This build does not count how many values the field can take, so it "
                            "cannot tell whether any are left")
          .DoInstead("lower the count, drop unique, or draw the field from a list under values");
    }
    std::string name = c.field->Name;
    name += '\0';
    name += domain->Key;
    auto found = walkers_.find(name);
    if (found == walkers_.end()) {
      found = walkers_.emplace(std::move(name), walker(domain->Size)).first;
    } else if (found->second.size() != domain->Size) {
      found->second = walker(domain->Size);
    }
    const std::int64_t size = std::max<std::int64_t>(domain->Size, 0);
    const std::int64_t start = size > 0 ? source_.IntN(c.request.At, size) : 0;
    std::string candidate;
    const std::optional<std::int64_t> free = found->second.next(start, [&](std::int64_t position) {
      candidate = domain->At(position);
      return !c.seen.contains(candidate);
    });
    if (!free) {
      return Error::New(Kind::kData, where + " is unique and every one of the " + Decimal(size) +
                                        " values it can take in this row is already used, at row " +
                                        Decimal(r + 1) + " of " + Decimal(table_.Rows))
          .DoInstead("lower the count, drop unique, or widen what the field draws from");
    }
    c.seen.insert(candidate);
    pending_.push_back(i);
    return candidate;
  }

  // The field's domain: a bound field without listed values asks every time, since its
  // values follow the row's agreement; any other field asks once for the table.
  const Domain* domainOf(std::size_t i) {
    column& c = columns_[i];
    if (c.bound && !c.field->Values) {
      fresh_ = usable(values_.DomainOf(c.request));
      return fresh_ ? &*fresh_ : nullptr;
    }
    if (!c.asked) {
      c.domain = usable(values_.DomainOf(c.request));
      c.asked = true;
    }
    return c.domain ? &*c.domain : nullptr;
  }

  // A claim of the row's is its column's value as built_ holds it: a column claims at most
  // once in an attempt (a second rule gives the first claim back before it draws).
  void unclaim(std::size_t i) {
    const auto it = std::find(pending_.begin(), pending_.end(), i);
    if (it == pending_.end()) return;
    columns_[i].seen.erase(built_[i]);
    pending_.erase(it);
  }

  // Gives back the unique values the refused attempt claimed in the fields the next attempt
  // draws again; the others will hold the same values then.
  void release() {
    auto kept = pending_.begin();
    for (const std::size_t i : pending_) {
      if (columns_[i].redrawn) {
        columns_[i].seen.erase(built_[i]);
      } else {
        *kept++ = i;
      }
    }
    pending_.erase(kept, pending_.end());
  }

  // Takes the built row's key, or refuses it when an earlier row has it; the key's sets hold
  // it by ref, or by its text for takenSet::kNoRef.
  bool claim(std::uint64_t ref) {
    keySet& key = *key_;
    if (key.distinct) {
      text_.clear();
      if (key.parts.size() == 1) {
        text_ = built_[key.parts.front()];
      } else {
        for (const std::size_t p : key.parts) appendKeyPart(text_, built_[p]);
      }
      if (!key.joined) return key.taken.insert(text_, ref);
      if (key.taken.contains(text_)) return false;
    }
    if (key.joined) {
      joinedText_.clear();
      JoinedKey(joinedText_, key.at, built_);
      if (key.joinedTaken.contains(joinedText_)) return false;
    }
    if (key.distinct) key.taken.insert(text_, ref);
    if (key.joined) key.joinedTaken.insert(joinedText_, ref);
    return true;
  }

  // Whether the key parts can be walked: every part free of agreements, with a counted domain,
  // and all combinations countable in 64 bits.
  void count() {
    keySet& key = *key_;
    key.counted = true;
    if (!key.distinct) return;
    std::int64_t size = 1;
    for (const std::size_t p : key.parts) {
      if (columns_[p].bound) return;
      std::optional<Domain> domain = usable(values_.DomainOf(CheckSpec(entity_.Name, *columns_[p].field)));
      if (!domain || domain->Size <= 0 || size > kMaxInt / domain->Size) return;
      size *= domain->Size;
      key.domains.push_back(std::move(*domain));
    }
    key.size = size;
    key.countable = true;
    key.walk.emplace(size);
  }

  // The values of the parts at a position of the key space: mixed-radix digits, the last part
  // changing fastest.
  void valuesAt(std::int64_t place) {
    keySet& key = *key_;
    forced_.resize(key.parts.size());
    for (std::size_t k = key.parts.size(); k-- > 0;) {
      const std::int64_t size = key.domains[k].Size;
      forced_[k] = key.domains[k].At(place % size);
      place /= size;
    }
  }

  fault::Status walkKey(std::int64_t r) {
    keySet& key = *key_;
    if (!key.counted) count();
    const std::string where = "entities." + entity_.Name + ".primary_key";
    if (!key.countable) {
      return Error::New(Kind::kData,
                        where + ": " + Decimal(kUniqueTries) +
                            " attempts in a row built a key an earlier row already has, at row " +
                            Decimal(r + 1) + " of " + Decimal(table_.Rows) +
                            ". This build does not count how many keys the fields can make, so it "
                            "cannot tell whether any are left")
          .DoInstead("lower the count, or add a field to the key");
    }
    const std::int64_t start =
        source_.IntN(seed::Coordinate{entity_.Name, r, "", "value:key#walk"}, key.size);
    const std::optional<std::int64_t> free = key.walk->next(start, [&](std::int64_t position) {
      valuesAt(position);
      text_.clear();
      if (forced_.size() == 1) {
        text_ = forced_.front();
      } else {
        keyOf(text_, forced_);
      }
      if (key.taken.contains(text_)) return false;
      if (!key.joined) return true;
      joinedText_.clear();
      for (const std::size_t at : key.at) {
        const std::size_t part = columns_[at].part;
        JoinKeyPart(joinedText_, 0,
                    part != kNone ? std::string_view(forced_[part]) : std::string_view(built_[at]));
      }
      return !key.joinedTaken.contains(joinedText_);
    });
    if (!free) {
      return Error::New(Kind::kData, where + ": every one of the " + Decimal(key.size) +
                                        " keys the fields can make is already used, at row " +
                                        Decimal(r + 1) + " of " + Decimal(table_.Rows))
          .DoInstead("lower the count, or add a field to the key");
    }
    valuesAt(*free);
    return fault::Ok();
  }

  const dataset::Table& table_;
  const recipe::Entity& entity_;
  const Values& values_;
  const seed::Draws& source_;
  const bool parent_;  // other rows name this table's rows as their parent

  std::vector<column> columns_;
  std::vector<step> steps_;
  std::optional<keySet> key_;
  std::map<std::string, walker, std::less<>> walkers_;            // by field name, a zero byte and domain key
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

// A row, or a failure in words when memory runs out: what keeps unique fields and keys
// distinct grows with every row, and a table can ask for more rows than memory holds.
fault::Status rowOf(tableRun& run, const dataset::Table& table, std::int64_t r, dataset::Record& record) {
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
  auto run = std::make_unique<tableRun>(table, entity, values, draws, parent);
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

// The most positions held in one array: four bytes each, half a gigabyte of address space at
// most, of which only the pages walks reach are ever made.
constexpr std::int64_t kMostDense = std::int64_t{1} << 27;

walker::jumps::jumps(std::int64_t size) : size_(size) {
  if (size > 0 && size <= kMostDense) {
    auto* made = static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(size), sizeof(std::uint32_t)));
    if (made == nullptr) throw std::bad_alloc();
    dense_.reset(made);
  }
}

shared::OpenTable::Spot walker::jumps::spotOf(std::int64_t at, std::uint64_t hash) const {
  return found_.Find(hash, [&](std::uint64_t word) {
    return shared::SameTag(word, hash) && sparse_[shared::TaggedValue(word)].at == at;
  });
}

std::optional<std::int64_t> walker::jumps::find(std::int64_t at) const {
  if (dense_) {
    const std::uint32_t to = dense_.get()[at];
    if (to == 0) return std::nullopt;
    return std::int64_t{to} - 1;
  }
  const std::uint64_t hash = shared::Mix(static_cast<std::uint64_t>(at));
  const shared::OpenTable::Spot spot = spotOf(at, hash);
  if (!spot.held) return std::nullopt;
  return sparse_[shared::TaggedValue(found_.At(spot.at))].to;
}

void walker::jumps::set(std::int64_t at, std::int64_t to) {
  if (dense_) {
    dense_.get()[at] = static_cast<std::uint32_t>(to + 1);
    return;
  }
  const std::uint64_t hash = shared::Mix(static_cast<std::uint64_t>(at));
  const shared::OpenTable::Spot spot = spotOf(at, hash);
  if (spot.held) {
    sparse_[shared::TaggedValue(found_.At(spot.at))].to = to;
    return;
  }
  sparse_.push_back({at, to});
  found_.Put(spot, hash, shared::Tagged(hash, sparse_.size() - 1), [&](std::uint64_t word) {
    return shared::Mix(static_cast<std::uint64_t>(sparse_[shared::TaggedValue(word)].at));
  });
}

void keyOf(std::string& out, const std::vector<std::string>& values) {
  for (const std::string& value : values) appendKeyPart(out, value);
}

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
