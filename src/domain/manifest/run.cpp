#include "domain/manifest/run.h"

#include <algorithm>
#include <string_view>

#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::manifest {

namespace {

struct Required {
  std::string_view member;
  std::string_view consequence;
  std::string Run::*value;
};

constexpr Required required[] = {
    {"generated_at", "nothing says when this ran", &Run::GeneratedAt},
    {"seed", "the run cannot be reproduced", &Run::Seed},
    {"locale", "nothing explains which mutators were even available", &Run::Locale},
    {"catalog_version", "nothing says which catalog these identifiers came from",
     &Run::CatalogVersion},
};

void members(const Run& run, std::vector<std::string>& out) {
  for (const Required& r : required)
    if (shared::Blank(run.*r.value))
      out.push_back("the envelope has no " + std::string(r.member) + ", so " +
                    std::string(r.consequence));
}

void counts(const Run& run, std::vector<std::string>& out) {
  if (run.RowsTotal < 0 || run.RowsMutated < 0)
    out.push_back("the envelope counts a negative number of rows");
  if (run.RowsTotal < run.RowsMutated)
    out.push_back("the envelope says " + shared::Decimal(run.RowsMutated) + " of " +
                  shared::Decimal(run.RowsTotal) + " rows were mutated");
}

void entities(const Run& run, std::vector<std::string>& out) {
  if (run.Entities.empty()) return;
  // Rows are taken off what is left rather than summed, so no list of counts, however large,
  // can overflow into a total that happens to match.
  std::int64_t left = run.RowsTotal;
  bool overrun = false;
  std::set<std::string_view> seen;
  for (const Entity& e : run.Entities) {
    if (shared::Blank(e.Name))
      out.push_back("the envelope lists an entity with no name");
    else if (!seen.insert(e.Name).second)
      out.push_back("the envelope lists the entity " + provider::Show(e.Name) + " twice");
    if (e.Rows < 0)
      out.push_back("the envelope counts a negative number of rows of " + provider::Show(e.Name));
    else if (e.Rows > left)
      overrun = true;
    else
      left -= e.Rows;
  }
  if (overrun || left != 0)
    out.push_back("the rows the envelope lists for its entities do not add up to the " +
                  shared::Decimal(run.RowsTotal) + " rows it counts in the dataset");
}

void inference(const Inference& in, std::vector<std::string>& out) {
  if (shared::Blank(in.Method))
    out.push_back(
        "the envelope infers a schema without saying how, so nobody reading it can tell one way "
        "of looking from another");
  if (in.Columns.empty())
    out.push_back("the envelope infers a schema and names no column it decided anything about");
  for (const InferredColumn& c : in.Columns) {
    if (shared::Blank(c.Field))
      out.push_back("an inferred column has no name, so nothing says which column was looked at");
    else if (shared::Blank(c.Basis))
      out.push_back("the inference about " + c.Field +
                    " carries no basis, so it is a conclusion nobody can argue with");
  }
  for (const InferredRelation& r : in.Relations) {
    if (shared::Blank(r.Field) || shared::Blank(r.With))
      out.push_back("an inferred relation does not name both of the columns it holds between");
    else if (shared::Blank(r.Kind))
      out.push_back("the relation between " + r.Field + " and " + r.With +
                    " does not say what agrees");
    else if (shared::Blank(r.Basis))
      out.push_back("the relation between " + r.Field + " and " + r.With +
                    " carries no basis, so it is a conclusion nobody can argue with");
  }
  if (in.NotInferred.empty())
    out.push_back(
        "the envelope infers a schema without saying what it does not infer, which would read "
        "as a complete account of the file");
  const auto described = static_cast<std::int64_t>(in.Columns.size());
  if (in.ColumnsTotal <= 0)
    out.push_back(
        "the envelope infers a schema without saying how many columns the file has, so nothing "
        "tells an account of the whole file from an account of the part of it this build "
        "describes");
  else if (in.ColumnsTotal < described)
    out.push_back("the envelope says the file has " + shared::Decimal(in.ColumnsTotal) +
                  " columns and describes " + shared::Decimal(described) +
                  " of them, which is more than there are");
  if (in.EmptyLinesLeftOut < 0)
    out.push_back("the envelope says " + shared::Decimal(in.EmptyLinesLeftOut) +
                  " empty lines were left out of the file, and a count of lines is not below zero");
}

}  // namespace

std::vector<std::string> Run::Problems() const {
  std::vector<std::string> out;
  members(*this, out);
  counts(*this, out);
  entities(*this, out);
  if (Inference) inference(*Inference, out);
  return out;
}

std::vector<std::string> Run::Unlisted(const std::set<std::string>& named) const {
  std::vector<std::string> out;
  if (Entities.empty()) return out;
  std::set<std::string_view> listed;
  for (const Entity& e : Entities) listed.insert(e.Name);
  for (const std::string& name : named) {
    if (name.empty()) {
      if (Entities.size() > 1)
        out.push_back(
            "an entry stands in a row without naming its entity, and the envelope lists " +
            shared::Decimal(static_cast<std::int64_t>(Entities.size())));
    } else if (!listed.contains(name)) {
      out.push_back("an entry stands in the entity " + provider::Show(name) +
                    ", which the envelope does not list");
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace rvane::manifest
