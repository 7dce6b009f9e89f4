#pragma once
// The run of validate: a recipe's bytes read once, every problem in them gathered, then the
// planner asked whether a run of it could be carried out and what it would write, in the order
// generate judges them, so that both commands end a recipe with the same failure. It prints
// nothing and touches no disk.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/generate/plan.h"
#include "app/validate/validate.h"
#include "domain/catalog/catalog.h"
#include "fault/error.h"
#include "fault/result.h"

namespace rvane::command::validate {

// The planner's answer for a recipe: for one that reads correctly, what a run would write or
// every refusal it would meet; for one that does not, the refusals of its fields alone.
struct WhatARunWouldDo {
  std::int64_t tables = 0;
  std::int64_t rows = 0;  // of all tables together
  std::vector<rvane::generate::Note> notes;
  std::vector<rvane::generate::Implied> implied;
  // Where each key of the recipe stands, so that a note is told at the line of its key.
  std::map<std::string, std::int64_t, std::less<>> lines;
  // The refusals of planning told as problems of the recipe, the one a run meets first first:
  // a CONFIG one, or more than one of any kind.
  std::vector<fault::Error> wrong;
  // The one refusal, of another kind than CONFIG, of a recipe that reads correctly: a run of it
  // would stop there.
  std::optional<fault::Error> cannot;
};

// What validate found in one recipe: the report of its problems, the planner's answer, and the
// failure the command ends with once it has said them, success for a recipe without problems.
struct Outcome {
  rvane::validate::Report report;
  WhatARunWouldDo answer;
  fault::Status failure = fault::Ok();
};

// Checks the recipe of those bytes, read from path, its damage policy against described, the
// catalog of the run. A refusal leaves nothing to report.
fault::Result<Outcome> Check(const std::string& path, const std::string& bytes, const catalog::Catalog& described);

}  // namespace rvane::command::validate
