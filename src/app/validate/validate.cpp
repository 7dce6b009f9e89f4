#include "app/validate/validate.h"

#include <algorithm>

#include "app/generate/prepare.h"
#include "domain/provider/show.h"
#include "shared/prose.h"

namespace rvane::validate {

namespace {

void unknownGenerators(const recipe::Recipe& r, const Generators& generators, std::vector<recipe::Problem>& out) {
  for (const recipe::Entity& entity : r.Entities) {
    for (const recipe::Field& field : entity.Fields) {
      if (field.Generator.empty()) continue;
      // This path is also the key Run looks up in the decoder's lines, as in
      // "entities.person.fields.code", so a change to its form would lose the line number.
      const std::string where = "entities." + entity.Name + ".fields." + field.Name;
      if (!generators.Known(field.Generator)) {
        // In the words a run refuses the field with.
        const fault::Error refused = generate::UnknownGenerator(where, field.Generator, generators.Names());
        out.push_back({where, refused.Unwrap()->Text(), refused.Allowed(), refused.Instead(), 0});
        // An unknown generator gets this one problem only; the locale is asked about only for a
        // known one.
        continue;
      }
      const fault::Status can = generators.CanProduce(field.Generator, r.Locale);
      if (!can.ok()) {
        out.push_back({where, can.error().Text(), "",
                       "generate this recipe for a locale this build carries, or drop the field", 0});
      }
    }
  }
}

// Reports at most one collision per entity, since the entity names a single column.
void collidingParentColumns(const recipe::Recipe& r, std::vector<recipe::Problem>& out) {
  for (const recipe::Entity& entity : r.Entities) {
    const auto name = entity.ParentColumnCollision();
    if (!name) continue;
    out.push_back({"entities." + entity.Name + ".fields." + *name,
                   "this entity belongs to " + provider::Quote(*name) + " and also has a field of " +
                       "that name, so the relation and the field would need the same column",
                   "", "rename the field. The column carrying the relation takes the name of the entity it points at", 0});
  }
}

// The damage run's own checks of the policy, so that each problem is told once, in the words a
// run would refuse it with.
void unusablePolicy(const recipe::Recipe& r, const Generators* generators, const Catalog& catalog,
                    std::vector<recipe::Problem>& out) {
  // Owns the view for the whole call, as the reference below may point into it. Without
  // generators, or when they give no view, the policy is judged over the recipe itself.
  const std::unique_ptr<recipe::SchemaView> seen = generators != nullptr ? generators->ViewOf(r) : nullptr;
  const recipe::SchemaView& view = seen ? *seen : static_cast<const recipe::SchemaView&>(r);
  for (recipe::Problem& p : catalog.PolicyProblems(r.Policy, view)) out.push_back(std::move(p));
}

// One note per layer, however often the policy names it: the repeat is a problem of its own.
void whatThePolicyWillNotDo(const recipe::Recipe& r, const Catalog& catalog, std::vector<recipe::Unchecked>& out) {
  const std::vector<std::string>& layers = r.Policy.Layers;
  for (auto at = layers.begin(); at != layers.end(); ++at) {
    const std::string& layer = *at;
    // Searches only the entries before this one, and gets at back when none matches. With layers
    // a, b, a the third finds the first and is skipped.
    if (std::find(layers.begin(), at, layer) != at) continue;
    const std::int64_t n = catalog.Unimplemented(layer);
    if (n <= 0) continue;
    out.push_back({"policy.layers",
                   (n == 1 ? std::string("one kind of damage") : std::to_string(n) + " kinds of damage") + " in " + layer,
                   "described in the catalog and not implemented in this build yet, so the manifest will record every "
                   "one as not applied"});
  }
}

}  // namespace

// Only adds an "s", so the word must have a regular plural. Zero takes the plural as well: "0
// problems".
std::string Plural(std::int64_t count, std::string_view word) {
  if (count == 1) return "1 " + std::string(word);
  return std::to_string(count) + " " + std::string(word) + "s";
}

Checked Run(const Decoder& decode, const RecipeFile& file, const Generators* generators, const Catalog* catalog) {
  Decoded decoded = decode(file.Data);
  Checked out;
  Report& report = out.Report;
  report.Name = file.Name;
  // The decoder's problems are moved in first, so they stay ahead of those the checks below
  // append.
  report.Problems = std::move(decoded.Problems);
  report.Unchecked = std::move(decoded.Unchecked);
  report.Entities = static_cast<std::int64_t>(decoded.Recipe.Entities.size());
  for (const recipe::Entity& entity : decoded.Recipe.Entities) {
    report.Fields += static_cast<std::int64_t>(entity.Fields.size());
  }
  if (generators != nullptr) unknownGenerators(decoded.Recipe, *generators, report.Problems);
  collidingParentColumns(decoded.Recipe, report.Problems);
  // A policy that names no layers has that problem from the reader; its other settings are
  // judged all the same, so that every problem is told at once.
  const bool asks = decoded.Recipe.Policy.Asks();
  if (catalog != nullptr) unusablePolicy(decoded.Recipe, generators, *catalog, report.Problems);
  // Runs after the last check that can add a problem, so that later ones get a line too. A line
  // already set is kept, and a path the decoder has no line for stays at 0.
  for (recipe::Problem& p : report.Problems) {
    if (p.Line != 0) continue;
    const auto found = decoded.Lines.find(p.Where);
    if (found != decoded.Lines.end()) p.Line = found->second;
  }
  // These notes go to Unchecked, which the failure below does not count, so a recipe with notes
  // alone is still usable.
  if (catalog != nullptr && asks) whatThePolicyWillNotDo(decoded.Recipe, *catalog, report.Unchecked);
  if (!report.Problems.empty()) {
    out.Failure = fault::Error::New(fault::Kind::kConfig, Plural(static_cast<std::int64_t>(report.Problems.size()), "problem") +
                                                             " in " + file.Name);
  }
  return out;
}

}  // namespace rvane::validate
