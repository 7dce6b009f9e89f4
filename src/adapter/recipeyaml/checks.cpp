// The cross checks of the reader: what one declaration of a recipe says about another.

#include <re2/re2.h>

#include <algorithm>

#include "adapter/recipeyaml/reader.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::recipeyaml {

namespace {

// A share of zero that is written out counts as no empty rows, so it does not clash with required,
// unique or a primary key.
bool emptyInSomeRows(const recipe::Field& f) { return f.HasEmptyShare && f.EmptyShare > 0; }

// Every ${name} of an expression, trimmed, blank ones dropped, repeats kept.
std::vector<std::string> referencesIn(std::string_view expression) {
  // The name ends at the first closing brace, so "${p.id}-${x}" gives p.id and x. Being static,
  // the pattern is compiled once, on the first call.
  static const RE2 kReference("\\$\\{([^}]*)\\}");
  std::vector<std::string> out;
  re2::StringPiece input(expression.data(), expression.size());
  re2::StringPiece group;
  // Each match moves input past itself, which is what ends the loop; only this view advances and
  // the expression stays as it is.
  while (RE2::FindAndConsume(&input, kReference, &group)) {
    const std::string_view name = shared::TrimmedASCII(std::string_view(group.data(), group.size()));
    if (!name.empty()) out.emplace_back(name);
  }
  return out;
}

}  // namespace

// The checks do not stop at the first problem, so one field can be reported several times. The
// path names the field, and a key is added to it where a single key is to blame.
void Reader::checkField(const recipe::Field& field, const std::string& path) {
  if (field.Required && emptyInSomeRows(field)) {
    report(path, "the field is required and is also asked to be empty in some rows",
           "either required: true or a share under empty, not both",
           "drop required if some rows should be empty, or drop empty if none should be");
  }
  if (field.Unique && emptyInSomeRows(field)) {
    report(path, "the field is asked to be unique and is also asked to be empty in some rows",
           "either unique: true or a share under empty, not both",
           "drop unique if some rows should be empty, or drop empty if every value has to differ");
  }
  if (!field.LengthUnit.Empty() && !field.HasMaxLength) {
    report(path + ".counted_in", "the field says how to count a length it does not declare", {},
           "add max_length, or remove counted_in");
  }
  // Where the value comes from: exactly one of a list, a type, a generator and an expression.
  if (field.Values.has_value()) {
    // A type next to values is allowed and passes unreported; only a generator or an expression
    // competes with the list.
    if (!field.Generator.empty() || !field.Expression.empty()) {
      report(path + ".values", "the field draws from the list under values and also names a generator or an expression",
             "values on its own, or values with a type", "keep the one you meant");
    }
  } else {
    // Counts the sources named when there is no list. A field with type: text and generator: email
    // gives 2 and is reported as saying it twice; all three give 3 and the same report.
    const int named = (field.Type.Kind == recipe::FieldType::kNone ? 0 : 1) + (field.Generator.empty() ? 0 : 1) + (field.Expression.empty() ? 0 : 1);
    if (named == 0) {
      report(path, "the field does not say where its value comes from", "type, generator, expression, values",
             "give the field one of them");
    } else if (named > 1) {
      report(path, "the field says twice where its value comes from", "exactly one of type, generator, expression",
             "keep the one you meant");
    }
  }
  // Bounds are for a number drawn from the type, not for a value that comes from elsewhere.
  if (field.Bounded()) {
    // Stays empty when the type alone describes the field, and then nothing is reported. The order
    // of the tests matters when several sources are named: the list wins over the generator, and
    // the generator over the expression.
    std::string source;
    if (field.Values.has_value()) {
      source = "the list under values";
    } else if (!field.Generator.empty()) {
      source = "the generator " + field.Generator;
    } else if (!field.Expression.empty()) {
      source = "an expression";
    }
    if (!source.empty()) {
      // One report covers both bounds. It points at min_value when that is given, otherwise at
      // max_value.
      report(path + (field.MinValue.empty() ? ".max_value" : ".min_value"),
             "min_value and max_value bound a number drawn from the type of the field, and this field takes its value "
             "from " + source,
             "a field described by type: integer or type: decimal", "remove the bound, or describe the field by its type alone");
    }
  }
}

void Reader::checkRules(const recipe::Entity& entity, const std::vector<std::string>& rulePaths) {
  const std::string allowed = shared::Joined(entity.FieldNames());
  // rulePaths[i] has to be the path of Consistency[i], since the two lists are walked side by
  // side. The loop ends with the shorter one, so a rule without a path is not checked.
  for (std::size_t i = 0; i < entity.Consistency.size() && i < rulePaths.size(); ++i) {
    const recipe::Rule& rule = entity.Consistency[i];
    auto check = [&](const std::string& name) {
      if (entity.Field(name) == nullptr) {
        report(rulePaths[i], "the entity has no field " + name, allowed,
               shared::MeantOr(name, entity.FieldNames(), "check the spelling"));
      }
    };
    check(rule.Field);
    for (const std::string& name : rule.With) check(name);
  }
}

void Reader::checkPrimaryKey(const recipe::Entity& entity, const std::string& path) {
  // A primary key is optional, so an entity without one has nothing to check.
  if (entity.PrimaryKey.empty()) return;
  const std::string at = path + ".primary_key";
  const std::string allowed = shared::Joined(entity.FieldNames());
  for (std::size_t i = 0; i < entity.PrimaryKey.size(); ++i) {
    const std::string& name = entity.PrimaryKey[i];
    const recipe::Field* field = entity.Field(name);
    if (field == nullptr) {
      report(at, "the entity has no field " + name, allowed, shared::MeantOr(name, entity.FieldNames(), "check the spelling"));
      // A missing field has no empty share to look at, and the null pointer must not reach
      // emptyInSomeRows.
      continue;
    }
    // Searches only the names before this one, so the first mention is accepted and each later one
    // reported. In [a, b, a] the third name is looked up among a and b and found.
    if (std::find(entity.PrimaryKey.begin(), entity.PrimaryKey.begin() + static_cast<std::ptrdiff_t>(i), name) !=
        entity.PrimaryKey.begin() + static_cast<std::ptrdiff_t>(i)) {
      report(at, "the key names " + name + " twice", {}, "name each field once, or name the second field you meant");
    }
    // Runs for every mention, so a repeated name that may be empty gets this report each time.
    if (emptyInSomeRows(*field)) {
      report(at, "the key includes " + name + ", which is asked to be empty in some rows", {},
             "drop empty from " + name + ", or take it out of the key");
    }
  }
}

// Parents are looked up by name across the whole recipe, so the entities have to be read before
// this is called; one may refer to another declared further down.
void Reader::checkReferences(const recipe::Recipe& recipe) {
  const std::string entityNames = shared::Joined(recipe.EntityNames());
  for (const recipe::Entity& entity : recipe.Entities) {
    const std::string path = "entities." + entity.Name;
    for (const recipe::Parent& parent : entity.Parents) {
      // This is the one place where an undeclared parent is reported. References through it are
      // passed over below, so the mistake does not come back for each expression.
      if (recipe.Entity(parent.Entity) == nullptr) {
        report(path + ".belongs_to." + parent.Entity, "the recipe has no such entity", entityNames,
               shared::MeantOr(parent.Entity, recipe.EntityNames(), "check the spelling or declare it"));
      }
    }
    for (const recipe::Field& field : entity.Fields) {
      if (field.Expression.empty()) continue;
      const std::string at = path + ".fields." + field.Name + ".expression";
      for (const std::string& reference : referencesIn(field.Expression)) {
        // A name without a dot is sought in the entity itself. With one, the first dot divides it:
        // p.id asks for the field id of the parent p.
        const std::size_t dot = reference.find('.');
        if (dot == std::string::npos) {
          if (entity.Field(reference) == nullptr) {
            // A note instead of a report, because a value supplied by the tool would be correct
            // here and this check cannot recognise one.
            note(at, "the reference to " + reference,
                 "it is not a field of this entity, so it is either a value the tool supplies or a misspelling, and "
                 "telling those apart needs the generators");
          }
          continue;
        }
        const std::string named = reference.substr(0, dot);
        const std::string fieldName = reference.substr(dot + 1);
        // Looks at the relations declared under belongs_to and not at all entities, so an entity
        // that exists but is no parent of this one is still refused.
        const bool belongs = std::any_of(entity.Parents.begin(), entity.Parents.end(),
                                         [&](const recipe::Parent& p) { return p.Entity == named; });
        if (!belongs) {
          report(at, entity.Name + " does not belong to " + named, {},
                 "declare the relation under belongs_to or use a field of this entity");
          continue;
        }
        const recipe::Entity* parent = recipe.Entity(named);
        // Both guards keep one mistake from causing a second report: a null parent was reported
        // with belongs_to, and a parent in unreadFields has no field list to rely on. With e: 3 in
        // a recipe, ${e.y} adds nothing to the report about e.
        if (parent != nullptr && !unreadFields.contains(named) && parent->Field(fieldName) == nullptr) {
          report(at, named + " has no field " + fieldName, shared::Joined(parent->FieldNames()), "check the spelling");
        }
      }
    }
  }
}

}  // namespace rvane::recipeyaml
