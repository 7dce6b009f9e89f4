#pragma once
// The validate use case: a recipe as the reader decoded it, checked against what this build can
// generate and damage, summed up in a report that says whether a run may use it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/recipe/recipe.h"
#include "domain/recipe/schema_view.h"
#include "fault/result.h"

namespace rvane::validate {

// A recipe file: how messages name it (the path it was read from) and its bytes.
struct RecipeFile {
  std::string Name;
  std::string Data;
};

// What the recipe reader gives: the same four parts as its Result.
struct Decoded {
  recipe::Recipe Recipe;
  std::vector<recipe::Problem> Problems;
  std::vector<recipe::Unchecked> Unchecked;
  std::map<std::string, std::int64_t, std::less<>> Lines;
};

using Decoder = std::function<Decoded(std::string_view data)>;

// The value generators, as far as validation asks them (met by the value source).
class Generators {
 public:
  virtual ~Generators() = default;
  // Whether the generator can serve the locale; a refusal's text is the reason as a sentence.
  virtual fault::Status CanProduce(std::string_view generator, std::string_view locale) const = 0;
  virtual bool Known(std::string_view generator) const = 0;
  // Every generator name, in the order to show them.
  virtual std::vector<std::string> Names() const = 0;
  // The recipe's tables as a run sees them, each field typed by its generator: the view a run
  // checks its damage policy against. The view holds its own copy of the recipe.
  virtual std::unique_ptr<recipe::SchemaView> ViewOf(const recipe::Recipe& recipe) const = 0;
};

// The corruption catalog, as far as validation asks it (met by the mutator coverage).
class Catalog {
 public:
  virtual ~Catalog() = default;
  // Every problem of the damage policy over the tables of the view, in the words and the order
  // a damage run refuses the policy with, so that validation never passes a policy a run refuses.
  virtual std::vector<recipe::Problem> PolicyProblems(const recipe::Policy& policy,
                                                      const recipe::SchemaView& view) const = 0;
  // How many catalog entries of the layer this build cannot apply.
  virtual std::int64_t Unimplemented(std::string_view layer) const = 0;
};

struct Report {
  std::string Name;
  std::vector<recipe::Problem> Problems;
  std::vector<recipe::Unchecked> Unchecked;
  std::int64_t Entities = 0;
  std::int64_t Fields = 0;  // over all entities

  bool Usable() const { return Problems.empty(); }
};

// The report, and the CONFIG failure ("3 problems in shop.yaml") when it holds any problem.
struct Checked {
  validate::Report Report;
  fault::Status Failure;
};

// Decodes the source and adds what the generators and the catalog say; either may be absent
// (null), and then its checks are left out. The policy is checked over the generators' view of
// the recipe, or over the recipe itself when there are no generators.
Checked Run(const Decoder& decode, const RecipeFile& file, const Generators* generators, const Catalog* catalog);

// "1 problem", "3 problems".
std::string Plural(std::int64_t count, std::string_view word);

}  // namespace rvane::validate
