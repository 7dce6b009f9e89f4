#include "app/generate/prepare.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "app/generate/rules.h"
#include "domain/dataset/ownership.h"
#include "domain/provider/show.h"
#include "domain/seed/draws.h"
#include "fault/error.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::generate {

namespace {

using shared::Decimal;
using fault::Error;
using fault::Kind;
using Bound = std::set<std::string, std::less<>>;
// The refusals of one check, in the order it meets them; empty when it passes.
using Refused = std::vector<fault::Error>;

// The bound of the order keys a repair visits parent rows in.
constexpr std::int64_t kOrderKeys = std::int64_t{1} << 31;

std::string fieldPath(const recipe::Entity& entity, const recipe::Field& field) {
  return "entities." + entity.Name + ".fields." + field.Name;
}

}  // namespace

fault::Error UnknownGenerator(const std::string& where, std::string_view generator,
                              const std::vector<std::string>& names) {
  return Error::Wrap(Kind::kConfig, Error::Plain("this build has no generator called " + provider::Quote(generator)),
                     where)
      .Allowing(shared::Joined(names))
      .DoInstead(shared::MeantOr(generator, names,
                                 "pick one of the names above, or drop the generator and give the field a type"));
}

// Passes over the entities in recipe order, each placing every entity whose parent is placed.
// An entity whose parent is not in the recipe is never placed.
fault::Result<std::vector<const recipe::Entity*>> InDependencyOrder(const recipe::Recipe& recipe) {
  for (const recipe::Entity& entity : recipe.Entities) {
    if (entity.Parents.size() > 1) {
      std::vector<std::string> parents;
      for (const recipe::Parent& p : entity.Parents) parents.push_back(p.Entity);
      return Error::Wrap(Kind::kConfig,
                         Error::Plain(entity.Name + " belongs to " + shared::Listed(parents) +
                                      ", and this build produces one relation per entity"),
                         "entities." + entity.Name + ".belongs_to")
          .DoInstead("keep one parent under belongs_to. A field for the other one's key may be declared as a "
                     "plain field, and its values will not join that entity's rows");
    }
  }
  std::vector<const recipe::Entity*> order;
  std::vector<bool> placed(recipe.Entities.size(), false);
  std::set<std::string_view> placedNames;
  while (order.size() < recipe.Entities.size()) {
    bool progressed = false;
    for (std::size_t i = 0; i < recipe.Entities.size(); ++i) {
      if (placed[i]) continue;
      const recipe::Entity& entity = recipe.Entities[i];
      const bool ready = std::all_of(
          entity.Parents.begin(), entity.Parents.end(),
          [&](const recipe::Parent& p) { return placedNames.contains(std::string_view(p.Entity)); });
      if (!ready) continue;
      placed[i] = true;
      placedNames.insert(entity.Name);
      order.push_back(&entity);
      progressed = true;
    }
    if (!progressed) {
      return Error::New(
          Kind::kConfig,
          "the relations form a loop, so no entity can be produced before the one it belongs to");
    }
  }
  return order;
}

namespace {

fault::Status checkListed(const recipe::Entity& entity, const recipe::Field& field, const Values& values) {
  const ValueSpec spec = CheckSpec(entity.Name, field);
  const std::vector<std::string>& listed = *field.Values;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const fault::Status accepted = values.Accepts(spec, listed[i]);
    if (accepted.ok()) continue;
    return Error::Wrap(Kind::kConfig, Error::Plain(accepted.error().Text()),
                       fieldPath(entity, field) + ".values[" + Decimal(static_cast<std::int64_t>(i)) + "]")
        .DoInstead("change the entry, or the type or max_length it has to fit");
  }
  return fault::Ok();
}

fault::Status checkTyped(const recipe::Entity& entity, const recipe::Field& field, const Values& values,
                         std::vector<Note>& notes) {
  const std::string where = fieldPath(entity, field);
  if (field.HasMaxLength || field.Bounded()) {
    fault::Status fits = values.TypeFits(CheckSpec(entity.Name, field));
    if (!fits.ok()) {
      const std::string instead = fault::InsteadOf(fits.error());
      return Error::Wrap(Kind::kConfig, std::move(fits).error(), where).DoInstead(instead);
    }
  }
  if (!values.ProducesType(field.Type)) {
    const std::string_view type = recipe::Text(field.Type);
    std::string what = "this build produces no value for a field declared only as " + provider::Show(type) +
                       ", so the column will be empty";
    // A type spelled as the tool reads it, such as string, is no misspelling of another.
    const std::vector<std::string> declared = values.DeclaredTypes();
    const bool read = std::find(declared.begin(), declared.end(), type) != declared.end();
    if (const std::optional<std::string> meant = read ? std::nullopt : shared::Meant(type, declared)) {
      what += ". Did you mean " + *meant + "?";
    }
    notes.push_back(Note{where, std::move(what)});
  }
  return fault::Ok();
}

// A limit no value of the generator fits is the recipe's to mend, told before any row is
// drawn rather than by the first value that comes out too long.
fault::Status generatorFits(const recipe::Entity& entity, const recipe::Field& field, const Values& values) {
  fault::Status fits = values.GeneratorFits(CheckSpec(entity.Name, field));
  if (fits.ok()) return fits;
  const std::string instead = fault::InsteadOf(fits.error());
  return Error::Wrap(Kind::kConfig, std::move(fits).error(), fieldPath(entity, field)).DoInstead(instead);
}

// Each field by what decides its values: its listed values, else its expression, else its
// generator, else its type alone.
// Every field is judged, so that each refusal is told.
Refused checkGenerators(const recipe::Entity& entity, const Values& values, std::string_view locale,
                        std::vector<Note>& notes) {
  Refused refused;
  for (const recipe::Field& field : entity.Fields) {
    fault::Status checked = fault::Ok();
    if (field.Values) {
      checked = checkListed(entity, field, values);
    } else if (!field.Expression.empty()) {
      notes.push_back(Note{fieldPath(entity, field),
                           "expressions are not evaluated by this build, so the column will be empty"});
    } else if (!field.Generator.empty()) {
      if (!values.Known(field.Generator)) {
        refused.push_back(UnknownGenerator(fieldPath(entity, field), field.Generator, values.Names()));
        continue;
      }
      const fault::Status can = values.CanProduce(field.Generator, locale);
      if (!can.ok()) {
        refused.push_back(Error::Wrap(Kind::kConfig, Error::Plain(can.error().Text()), fieldPath(entity, field)));
        continue;
      }
      if (field.HasMaxLength) checked = generatorFits(entity, field, values);
    } else {
      checked = checkTyped(entity, field, values, notes);
    }
    if (!checked.ok()) refused.push_back(std::move(checked).error());
  }
  return refused;
}

fault::Status checkKey(const recipe::Entity& entity, std::int64_t rows, const Bound& bound,
                       const Values& values) {
  // A part this build never fills would stand empty in every row's key: the key it declares
  // could not hold, and a database given the table refuses its first row.
  for (const std::string& name : entity.PrimaryKey) {
    const recipe::Field* field = entity.Field(name);
    if (field == nullptr || !LeftBlank(*field, values)) continue;
    return Error::New(Kind::kConfig, "entities." + entity.Name + ".primary_key: " + name +
                                        " is part of the key, and this build leaves it empty in every row, so "
                                        "no row would have its whole key")
        .DoInstead("take " + name + " out of primary_key, or give it a generator, values or a type this build "
                   "fills");
  }
  const std::vector<const recipe::Field*> parts = KeyParts(entity, values);
  if (parts.empty()) return fault::Ok();
  // keys never passes rows: a part that would carry it past rows ends the check, since the
  // key can already make more keys than the table needs. So the product cannot overflow.
  std::int64_t keys = 1;
  for (const recipe::Field* part : parts) {
    if (bound.contains(part->Name)) return fault::Ok();
    const std::optional<Domain> domain = values.DomainOf(CheckSpec(entity.Name, *part));
    if (!domain) return fault::Ok();
    const std::int64_t size = std::max<std::int64_t>(domain->Size, 0);
    if (keys > rows / std::max<std::int64_t>(size, 1)) return fault::Ok();
    keys *= size;
  }
  if (keys >= rows) return fault::Ok();
  return Error::New(Kind::kData, "entities." + entity.Name + ".primary_key: the fields of the key can make " +
                                    Decimal(keys) + " different keys, and the table has " + Decimal(rows) +
                                    " rows")
      .DoInstead("lower the count, add a field to the key, or widen what its fields draw from");
}

// Every field that can take values asks for its domain: one that can take none explains itself
// through the value source's own failure, and a unique field needs as many values as rows.
Refused checkDomains(const recipe::Entity& entity, std::int64_t rows, const Bound& bound, const Values& values) {
  Refused refused;
  if (rows <= 0) return refused;
  for (const recipe::Field& field : entity.Fields) {
    if (bound.contains(field.Name) || LeftBlank(field, values)) continue;
    if (field.HasEmptyShare && field.EmptyShare >= 100 && !field.Required) continue;
    const ValueSpec spec = CheckSpec(entity.Name, field);
    const std::optional<Domain> domain = values.DomainOf(spec);
    if (!domain) continue;
    if (domain->Size <= 0) {
      fault::Result<std::string> produced = values.Produce(spec);
      if (!produced.ok()) {
        refused.push_back(std::move(produced).error());
        continue;
      }
    }
    if (field.Unique && domain->Size < rows) {
      refused.push_back(Error::New(Kind::kData, fieldPath(entity, field) + " is unique and can take " +
                                        Decimal(std::max<std::int64_t>(domain->Size, 0)) +
                                        " different values, and the table has " + Decimal(rows) + " rows")
          .DoInstead("lower the count, drop unique, or widen what the field draws from"));
    }
  }
  if (fault::Status key = checkKey(entity, rows, bound, values); !key.ok()) refused.push_back(std::move(key).error());
  return refused;
}

// A unique field whose limit shortens what its generator makes, in a way the value source does
// not count, may run out of values part of the way through a run, which then stops: the plan
// says so beforehand, with the field, the rows and what to change.
void notesOfUncounted(const recipe::Entity& entity, std::int64_t rows, const Bound& bound, const Values& values,
                      std::vector<Note>& notes) {
  if (rows <= 1) return;
  for (const recipe::Field& field : entity.Fields) {
    if (!field.Unique || bound.contains(field.Name) || LeftBlank(field, values)) continue;
    const ValueSpec spec = CheckSpec(entity.Name, field);
    if (!values.LimitShortens(spec) || values.DomainOf(spec)) continue;
    notes.push_back(Note{fieldPath(entity, field),
                         "a run may stop part of the way: the field is unique, max_length " +
                             Decimal(field.MaxLength) + " cuts the values " + field.Generator +
                             " makes short, and this build does not count how many different ones remain, so "
                             "it cannot tell whether there are enough for " + Decimal(rows) +
                             " rows. Raise max_length, lower the count, or drop unique"});
  }
}

// Notes on written rules whose partner cannot reach the subject's value.
void notesFor(const recipe::Entity& entity, const Values& values, std::vector<Note>& notes) {
  for (const recipe::Rule& rule : entity.Consistency) {
    const recipe::Field* subject = entity.Field(rule.Field);
    const std::string where = "entities." + entity.Name + ".consistency." + rule.Field;
    for (const std::string& name : rule.With) {
      const recipe::Field* partner = entity.Field(name);
      if (partner == nullptr) continue;
      std::optional<std::string> role;
      if (!partner->Generator.empty()) role = values.RoleOf(partner->Generator);
      if (!role) {
        notes.push_back(Note{where, rule.Field + " is asked to agree with " + name + ", and " + name +
                                        " plays no role an identifier can read, so the two are generated "
                                        "independently"});
        continue;
      }
      if (subject == nullptr || subject->Generator.empty()) continue;
      const std::vector<std::string> read = values.RolesRead(subject->Generator);
      if (std::find(read.begin(), read.end(), *role) != read.end()) continue;
      notes.push_back(Note{where, rule.Field + " is asked to agree with " + name + ", and " +
                                      subject->Generator + " takes no account of " + *role +
                                      ", so the two are generated independently"});
    }
  }
}

// Plans the tables of one recipe, in build order, keeping the running total of rows.
class planner {
 public:
  planner(const recipe::Recipe& recipe, const Values& values, const Halt& stop)
      : values_(values), stop_(stop), draws_(recipe.Seed), locale_(recipe.Locale) {}

  // The refusals of the entity, empty when it is planned. A refused entity is left out of the
  // plan, and so is every entity that belongs to it and cannot know how many parent rows it
  // has: it is not told of a parent it never had.
  Refused entity(const recipe::Entity& entity, Plan& plan) {
    if (fault::Status stopped = stop_.Stopped(); !stopped.ok()) return only(std::move(stopped));
    for (const recipe::Parent& parent : entity.Parents) {
      if (!refused_.contains(parent.Entity)) continue;
      refused_.insert(entity.Name);
      return {};
    }
    Refused refused = checkGenerators(entity, values_, locale_, plan.Notes);
    if (!refused.empty()) return leftOut(entity, std::move(refused));
    const Kept kept = Keep(entity, values_);
    if (auto ordered = InAgreementOrder(entity, kept.Rules, values_); !ordered.ok()) {
      return leftOut(entity, only(std::move(ordered).error()));
    }
    const Bound bound = BoundFields(kept.Rules);
    dataset::Table table;
    refused = planEntity(entity, bound, table);
    if (!refused.empty()) return leftOut(entity, std::move(refused));
    notesFor(entity, values_, plan.Notes);
    notesOfUncounted(entity, table.Rows, bound, values_, plan.Notes);
    for (Note& note : Unsure(entity, values_)) plan.Notes.push_back(std::move(note));
    for (const recipe::Rule& rule : kept.Added) plan.Implied.push_back(Implied{entity.Name, rule});
    running_ += table.Rows;
    rowsOf_[entity.Name] = table.Rows;
    plan.Entities.push_back(std::move(table));
    return {};
  }

 private:
  // The checks of a table's row count: the total over the recipe, then the distinct values its
  // fields and key need.
  Refused checkRows(const recipe::Entity& entity, std::int64_t rows, const Bound& bound) const {
    if (rows > 0 && kMaxInt - rows < running_) {
      return only(Error::New(
          Kind::kConfig,
          "the rows of every table in this recipe add up to more than the " + Decimal(kMaxInt) +
              " this build can count, and " + entity.Name +
              " is the table that goes past it. A count is not refused on its own here, so this "
              "is about the total. Lower the counts, or split the recipe into runs that each ask "
              "for fewer rows"));
    }
    return checkDomains(entity, rows, bound, values_);
  }

  // A refused table whose row count is its own (it belongs to no other) still has that many
  // rows for the tables that belong to it to be judged against; any other is left out with
  // them.
  Refused leftOut(const recipe::Entity& entity, Refused refused) {
    const std::int64_t rows = entity.HasCount ? entity.Count : 0;
    if (entity.Parents.empty() && rows >= 0) {
      rowsOf_[entity.Name] = rows;
    } else {
      refused_.insert(entity.Name);
    }
    return refused;
  }

  static Refused only(fault::Error refusal) { return Refused{std::move(refusal)}; }
  static Refused only(fault::Status status) {
    if (status.ok()) return {};
    return Refused{std::move(status).error()};
  }

  Refused planEntity(const recipe::Entity& entity, const Bound& bound, dataset::Table& table) {
    table.Entity = entity.Name;
    table.Columns = entity.FieldNames();
    table.Rows = entity.HasCount ? entity.Count : 0;
    if (table.Rows < 0) {
      return only(Error::New(Kind::kConfig, "entities." + entity.Name + ".count is " + Decimal(table.Rows) +
                                               ", and a table cannot have fewer than 0 rows")
                      .DoInstead("write a count of 0 or more"));
    }
    for (const recipe::Parent& parent : entity.Parents) {
      if (entity.Field(parent.Entity) == nullptr) continue;
      return only(Error::New(Kind::kConfig, "entities." + entity.Name + " has a field called " + parent.Entity +
                                               " and also belongs to an entity of that name, so the relation and "
                                               "the field would need the same column")
                      .DoInstead("rename the field"));
    }
    if (entity.Parents.empty()) return checkRows(entity, table.Rows, bound);
    return shareOut(entity, entity.Parents.front(), bound, table);
  }

  // The children of each parent row. Everything that can refuse the table is decided before the
  // one number per parent row is made, so a relation that cannot be met costs no memory.
  Refused shareOut(const recipe::Entity& entity, const recipe::Parent& relation, const Bound& bound,
                   dataset::Table& table) {
    table.Parent = relation.Entity;
    const auto found = rowsOf_.find(relation.Entity);
    const std::int64_t parents = found == rowsOf_.end() ? 0 : found->second;
    if (parents == 0) {
      table.Rows = 0;
      table.Ownership = dataset::Ownership();
      return checkRows(entity, 0, bound);
    }
    if (fault::Status reach = withinReach(entity, relation, parents); !reach.ok()) return only(std::move(reach));

    bool checked = false;
    if (entity.HasCount) {
      // A count the relation cannot meet is judged against the fields all the same: each is
      // a problem of its own.
      Refused refused = only(reachable(entity, relation, parents));
      for (Error& e : checkRows(entity, entity.Count, bound)) refused.push_back(std::move(e));
      if (!refused.empty()) return refused;
      checked = true;
    } else if (!checkRows(entity, relation.Max * parents, bound).empty()) {
      // Some share of children could be refused: the drawn total decides, so it is counted
      // first without keeping the shares.
      std::int64_t total = 0;
      for (std::int64_t i = 0; i < parents; ++i) {
        if (fault::Status stopped = stop_.Stopped(); !stopped.ok()) return only(std::move(stopped));
        total += share(entity, relation, i);
      }
      if (Refused fits = checkRows(entity, total, bound); !fits.empty()) return fits;
      checked = true;
    }

    try {
      std::vector<std::int64_t> shares(static_cast<std::size_t>(parents));
      std::int64_t total = 0;
      for (std::int64_t i = 0; i < parents; ++i) {
        if (fault::Status stopped = stop_.Stopped(); !stopped.ok()) return only(std::move(stopped));
        shares[static_cast<std::size_t>(i)] = share(entity, relation, i);
        total += shares[static_cast<std::size_t>(i)];
      }
      if (entity.HasCount) {
        if (fault::Status met = repair(shares, total, entity, relation); !met.ok()) return only(std::move(met));
        total = entity.Count;
      }
      table.Ownership = dataset::OwnershipOf(shares);
      table.Rows = total;
    } catch (const std::bad_alloc&) {
      return only(Error::New(Kind::kData, entity.Name + " belongs to " + relation.Entity + ", which has " +
                                             Decimal(parents) +
                                             " rows, and there is not enough memory here to share children out "
                                             "between that many parents. Lower the number of rows in " +
                                             relation.Entity));
    }
    if (checked) return {};
    return checkRows(entity, table.Rows, bound);
  }

  std::int64_t share(const recipe::Entity& entity, const recipe::Parent& relation, std::int64_t row) const {
    const std::int64_t span = relation.Max - relation.Min + 1;
    if (span == 1) return relation.Min;  // a bound of 1 always draws 0
    return relation.Min + draws_.IntN(seed::Coordinate{entity.Name, row, "", ":children"}, span);
  }

  static fault::Status withinReach(const recipe::Entity& entity, const recipe::Parent& relation,
                                   std::int64_t parents) {
    if (parents > kMaxChildRows) {
      return Error::New(
          Kind::kData, entity.Name + " belongs to " + relation.Entity + ", which has " + Decimal(parents) +
                          " rows, and this build shares children out between "
                          "at most " +
                          Decimal(kMaxChildRows) + " parents. Lower the number of rows in " + relation.Entity);
    }
    if (relation.Max > 0 && parents > kMaxChildRows / relation.Max) {
      return Error::New(
          Kind::kData, entity.Name + " belongs to " + relation.Entity + " at up to " + Decimal(relation.Max) +
                          " children each, and " + relation.Entity + " has " + Decimal(parents) +
                          " rows, so this asks for more than the " + Decimal(kMaxChildRows) +
                          " rows this build plans for a table that belongs to another. Lower the "
                          "range or the number of parents");
    }
    // The recipe reader refuses a range that runs backwards or below zero; one that reaches
    // here anyway must not become a draw with no values to draw from.
    if (relation.Min < 0 || relation.Max < relation.Min) {
      return Error::New(Kind::kConfig, "entities." + entity.Name + ".belongs_to." + relation.Entity +
                                          ": the range " + Decimal(relation.Min) + "-" +
                                          Decimal(relation.Max) + " has no number of children in it")
          .DoInstead("write the smaller number first, both 0 or more");
    }
    return fault::Ok();
  }

  // Within reach, the products below stay under kMaxChildRows.
  static fault::Status reachable(const recipe::Entity& entity, const recipe::Parent& relation,
                                 std::int64_t parents) {
    const std::int64_t lowest = relation.Min * parents;
    const std::int64_t highest = relation.Max * parents;
    if (entity.Count >= lowest && entity.Count <= highest) return fault::Ok();
    return Error::New(Kind::kData, entity.Name + " asks for " + Decimal(entity.Count) +
                                      " rows and belongs to " + relation.Entity + ", which has " +
                                      Decimal(parents) + " rows at " + Decimal(relation.Min) + " to " +
                                      Decimal(relation.Max) + " each, so the count has to be between " +
                                      Decimal(lowest) + " and " + Decimal(highest))
        .DoInstead("change the count, or the range of the relation");
  }

  // Moves the shares until they add up to the count, as laps over the parent rows in a drawn
  // order would, each lap moving every share that can still move by one. The whole laps are
  // worked out at once (a share moves by the laps or by what its range leaves it, whichever is
  // less); only the last, partial lap needs the order, and only of the shares it can reach.
  fault::Status repair(std::vector<std::int64_t>& shares, std::int64_t total, const recipe::Entity& entity,
                       const recipe::Parent& relation) {
    if (total == entity.Count) return fault::Ok();
    const bool adding = total < entity.Count;
    const std::int64_t need = adding ? entity.Count - total : total - entity.Count;
    auto room = [&](std::int64_t share) { return adding ? relation.Max - share : share - relation.Min; };

    std::int64_t widest = 0;
    for (const std::int64_t s : shares) widest = std::max(widest, room(s));
    // moved(laps): how much the shares move in that many whole laps; at most kMaxChildRows.
    auto moved = [&](std::int64_t laps) {
      std::int64_t sum = 0;
      for (const std::int64_t s : shares) sum += std::min(laps, room(s));
      return sum;
    };
    std::int64_t low = 0;  // moved(0) = 0 fits; reachable makes moved(widest) at least need
    std::int64_t high = widest;
    while (low < high) {
      if (fault::Status stopped = stop_.Stopped(); !stopped.ok()) return stopped;
      const std::int64_t mid = low + (high - low + 1) / 2;
      if (moved(mid) <= need) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    const std::int64_t laps = low;
    std::int64_t rest = need;
    for (std::int64_t& s : shares) {
      const std::int64_t step = std::min(laps, room(s));
      s += adding ? step : -step;
      rest -= step;
    }
    if (rest == 0) return fault::Ok();

    // The partial lap: the first rest shares, in the drawn order, that can still move. The order
    // sorts parent rows by a drawn key, ties by the smaller row; a key below 2^31 and a row
    // below 2^32 make one number that sorts the same way.
    std::vector<std::uint64_t> order;
    for (std::size_t i = 0; i < shares.size(); ++i) {
      if (room(shares[i]) <= 0) continue;
      if (fault::Status stopped = stop_.Stopped(); !stopped.ok()) return stopped;
      const auto row = static_cast<std::int64_t>(i);
      const auto key = static_cast<std::uint64_t>(
          draws_.IntN(seed::Coordinate{entity.Name, row, "", ":share-order"}, kOrderKeys));
      order.push_back(key << 32 | static_cast<std::uint64_t>(i));
    }
    const auto cut = order.begin() + static_cast<std::ptrdiff_t>(rest);
    std::nth_element(order.begin(), cut - 1, order.end());
    for (auto it = order.begin(); it != cut; ++it) {
      std::int64_t& s = shares[static_cast<std::size_t>(*it & 0xFFFFFFFFu)];
      s += adding ? 1 : -1;
    }
    return fault::Ok();
  }

  const Values& values_;
  const Halt& stop_;
  seed::Draws draws_;
  std::string locale_;                                       // the recipe's, which every generator must serve
  std::map<std::string, std::int64_t, std::less<>> rowsOf_;  // planned rows of each table so far
  std::set<std::string, std::less<>> refused_;               // the tables left out of the plan
  std::int64_t running_ = 0;                                 // rows of the tables planned so far
};

}  // namespace

bool LeftBlank(const recipe::Field& field, const Values& values) {
  if (!field.Expression.empty()) return true;
  return field.Generator.empty() && !field.Values && !values.ProducesType(field.Type);
}

std::vector<const recipe::Field*> KeyParts(const recipe::Entity& entity, const Values& values) {
  std::vector<const recipe::Field*> parts;
  for (const std::string& name : entity.PrimaryKey) {
    const recipe::Field* field = entity.Field(name);
    if (field == nullptr || LeftBlank(*field, values)) continue;
    if (field->Unique) return {};
    parts.push_back(field);
  }
  return parts;
}

namespace {

// Plans the recipe; every refusal goes to refused, and with all planning goes on past a refused
// table, else it stops there.
Plan planned(const recipe::Recipe& recipe, const Values& values, const Halt& stop, bool all, Refused& refused) {
  Plan plan;
  plan.Seed = recipe.Seed;
  plan.Locale = recipe.Locale;
  plan.Tag = recipe.Tag;
  fault::Result<std::vector<const recipe::Entity*>> order = InDependencyOrder(recipe);
  if (!order.ok()) {
    refused.push_back(std::move(order).error());
    return plan;
  }
  planner planning(recipe, values, stop);
  for (const recipe::Entity* entity : *order) {
    Refused of = planning.entity(*entity, plan);
    if (of.empty()) continue;
    const bool stopped = fault::KindOf(of.front()) == Kind::kInterrupted ||
                         fault::KindOf(of.front()) == Kind::kTerminated;
    for (Error& e : of) refused.push_back(std::move(e));
    if (!all || stopped) break;
  }
  return plan;
}

}  // namespace

fault::Result<Plan> Prepare(const recipe::Recipe& recipe, const Values& values, const Halt& stop) {
  Refused refused;
  Plan plan = planned(recipe, values, stop, false, refused);
  if (!refused.empty()) return std::move(refused.front());
  return plan;
}

std::vector<fault::Error> Refusals(const recipe::Recipe& recipe, const Values& values) {
  Refused refused;
  (void)planned(recipe, values, NeverStops(), true, refused);
  return refused;
}

std::vector<fault::Error> FieldRefusals(const recipe::Recipe& recipe, const Values& values) {
  Refused refused;
  std::vector<Note> notes;
  for (const recipe::Entity& entity : recipe.Entities) {
    for (Error& e : checkGenerators(entity, values, recipe.Locale, notes)) refused.push_back(std::move(e));
  }
  return refused;
}

}  // namespace rvane::generate
