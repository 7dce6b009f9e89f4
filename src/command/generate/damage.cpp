#include "command/generate/damage.h"

#include <algorithm>
#include <map>
#include <set>

#include "adapter/format/choose.h"
#include "adapter/format/dialect.h"
#include "adapter/format/typing.h"
#include "adapter/provider/toolkit/dates.h"
#include "adapter/values/schema.h"
#include "app/damage/selector.h"
#include "domain/provider/show.h"
#include "domain/recipe/capabilities.h"
#include "shared/text.h"
#include "shared/utf8.h"
#include "version/version.h"

namespace rvane::command::generate {

namespace {

// The tables CREATE TABLE makes: a damaged value their column types, lengths or checks do not
// admit would stop the database's load at that row.
//
// What each database refuses differs: sqlite keeps a text in a column typed as a number or a
// date and does not hold a text to its varchar length, but it does enforce the CHECK
// constraints, and a text compares above every number, so it fails an upper bound. A unique or
// key column refuses a second row with the same value, which damage that writes one fixed text
// (an empty value, "n/a") would make, so such a value is taken only once per column.
class typedTables final : public rvane::damage::Typed {
 public:
  typedTables(const recipe::Recipe& recipe, const values::Maker& values)
      : keepsText_(recipe.Output.Dialect && format::DialectOf(*recipe.Output.Dialect).keepsTextInTypedColumns) {
    for (const recipe::Entity& entity : recipe.Entities) {
      std::vector<std::string> names;
      for (const recipe::Field& field : entity.Fields) names.push_back(field.Name);
      // The shape CREATE TABLE is written from, so the key and unique marks are the table's.
      tables_.push_back({entity.Name, format::ShapeOfTable(recipe, entity, names, values).columns});
    }
  }

  fault::Status Takes(std::string_view entity, std::string_view column, std::string_view value) const override {
    const format::SqlColumn* c = find(entity, column);
    if (c == nullptr) return fault::Ok();
    switch (c->shape.Kind) {
      case rvane::generate::ShapeKind::kInteger:
      case rvane::generate::ShapeKind::kDecimal:
        if (!format::PlainNumber(value) && (!keepsText_ || !c->largest.empty())) {
          return fault::Error::Plain(
              keepsText_ ? provider::Quote(value) + " is not a number, and the column's check holds it to a largest one"
                         : provider::Quote(value) + " is not a number and the column is typed as one");
        }
        break;
      case rvane::generate::ShapeKind::kDate:
        if (!keepsText_ && !toolkit::StrictDate(value))
          return fault::Error::Plain(provider::Quote(value) +
                                     " is not a date and the column is typed as one");
        break;
      default:
        break;
    }
    const auto length = static_cast<std::int64_t>(shared::CountRunes(value));
    if (!keepsText_ && c->limited && length > c->length) {
      return fault::Error::Plain("the column holds at most " + shared::Decimal(c->length) +
                                 " characters and the value has " + shared::Decimal(length));
    }
    if (!c->values.empty() && std::find(c->values.begin(), c->values.end(), value) == c->values.end())
      return fault::Error::Plain("the column's check takes only its listed values");
    if (c->key || c->unique) {
      auto& taken = written_[std::string(entity) + '\n' + c->name];
      if (!taken.insert(std::string(value)).second)
        return fault::Error::Plain("the column takes each value once, and another row of it already holds " +
                                   provider::Quote(value));
    }
    return fault::Ok();
  }

 private:
  struct table {
    std::string entity;
    std::vector<format::SqlColumn> columns;
  };
  const format::SqlColumn* find(std::string_view entity, std::string_view column) const {
    for (const table& t : tables_) {
      if (t.entity != entity) continue;
      for (const format::SqlColumn& c : t.columns)
        if (c.name == column) return &c;
    }
    return nullptr;
  }
  std::vector<table> tables_;
  bool keepsText_;
  // The damaged values written into each unique or key column ("entity\ncolumn"), so that none
  // is written twice.
  mutable std::map<std::string, std::set<std::string>> written_;
};

bool typedOutput(const recipe::Recipe& recipe) {
  return recipe.Output.WrittenForm() == dataset::Form::kSQL && recipe.Output.CreateTables;
}

}  // namespace

struct Damaging::parts {
  const recipe::Recipe& recipe;
  const catalog::Catalog& described;  // the built-in one, kept for the life of the program
  values::Schema view;
  std::unique_ptr<typedTables> typed;
  std::optional<command::damage::Writers> writers;

  parts(const recipe::Recipe& r, const catalog::Catalog& c, const values::Maker& values)
      : recipe(r), described(c), view(values::SchemaOf(r, values)) {
    if (typedOutput(r)) typed = std::make_unique<typedTables>(r, values);
  }
};

Damaging::Damaging(std::unique_ptr<parts> p) : p_(std::move(p)) {}
Damaging::Damaging(Damaging&&) noexcept = default;
Damaging& Damaging::operator=(Damaging&&) noexcept = default;
Damaging::~Damaging() = default;

dataset::Sink& Damaging::Writer() { return p_->writers->Writer(); }

command::damage::Counts Damaging::Counts() const { return p_->writers->Counts(); }

fault::Status PolicyUsable(const recipe::Recipe& recipe, const values::Maker& values,
                           const catalog::Catalog& described) {
  if (!recipe.Policy.Asks()) return fault::Ok();
  const values::Schema view = values::SchemaOf(recipe, values);
  const std::vector<recipe::Problem> problems = rvane::damage::PolicyProblems(recipe.Policy, described, view);
  if (problems.empty()) return fault::Ok();
  // At the key of the policy it is about, so that the command places it at the key's line as
  // validate does.
  const recipe::Problem& first = problems.front();
  if (first.Where.empty()) return rvane::damage::Refusal(first);
  return fault::Error::Wrap(fault::Kind::kConfig, fault::Error::Plain(first.What), first.Where)
      .Allowing(first.Allowed)
      .DoInstead(first.Hint);
}

capability::Set CanDo(const recipe::Recipe& recipe, const values::Maker& values, const recipe::SchemaView& view) {
  return capability::NewSet(format::CapabilitiesOf(recipe.Output.WrittenForm()))
      .With(recipe::CapabilitiesOf(view))
      .With(values::CapabilitiesOf(recipe, values));
}

std::optional<command::damage::Landing> LandingOf(const recipe::Recipe& recipe, const values::Maker& values,
                                                  const catalog::Catalog& described) {
  if (!recipe.Policy.Asks()) return std::nullopt;
  const values::Schema view = values::SchemaOf(recipe, values);
  return command::damage::LandingOf(recipe.Policy, described, CanDo(recipe, values, view), view);
}

std::int64_t WidestCount(const recipe::Recipe& recipe) {
  std::int64_t widest = 1;
  for (const recipe::Entity& e : recipe.Entities)
    if (e.HasCount && e.Count > widest) widest = e.Count;
  return widest;
}

fault::Result<std::optional<Damaging>> WithDamage(const recipe::Recipe& recipe, const values::Maker& values,
                                                  const catalog::Catalog& described, dataset::Sink& next, format::Files& manifests,
                                                  std::optional<manifestexport::Form> form) {
  if (!recipe.Policy.Asks()) return std::optional<Damaging>();
  auto p = std::make_unique<Damaging::parts>(recipe, described, values);
  command::damage::Inputs inputs;
  inputs.Files = &manifests;
  inputs.Next = &next;
  inputs.Described = &p->described;
  inputs.Schema = &p->view;
  inputs.Policy = recipe.Policy;
  inputs.Seed = recipe.Seed;
  inputs.Can = CanDo(recipe, values, p->view);
  inputs.Schemes = &values;
  inputs.Form = form;
  inputs.WidestRows = WidestCount(recipe);
  inputs.Typed = p->typed.get();
  auto writers = command::damage::Start(inputs);
  if (!writers.ok()) return std::move(writers).error();
  p->writers.emplace(std::move(writers).value());
  return std::optional<Damaging>(Damaging(std::move(p)));
}

fault::Status Damaging::Close(const rvane::generate::Plan& plan, std::chrono::system_clock::time_point start) {
  manifest::Run envelope;
  envelope.GeneratedAt = command::damage::Stamp(start);
  envelope.Seed = p_->recipe.Seed;
  envelope.Locale = p_->recipe.Locale;
  envelope.CatalogVersion = std::string(version::Current().Catalog);
  envelope.Recipe = p_->recipe.Name;
  envelope.Tag = p_->recipe.Tag;
  envelope.RowsTotal = plan.TotalRows();
  envelope.RowsMutated = p_->writers->RowsMutated();
  for (const dataset::Table& t : plan.Entities) envelope.Entities.push_back({t.Entity, t.Rows});
  return p_->writers->Finish(envelope);
}

}  // namespace rvane::command::generate
