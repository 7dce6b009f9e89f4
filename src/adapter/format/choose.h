#pragma once
// Which writer a recipe's output form takes, the checks of the output settings that can be made
// before anything is written, and what each form offers the corruption catalog.

#include <memory>
#include <string_view>
#include <vector>

#include "adapter/format/files.h"
#include "app/generate/halt.h"
#include "app/generate/values.h"
#include "domain/capability/name.h"
#include "domain/dataset/sink.h"
#include "domain/dataset/vocabulary.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"

namespace rvane::format {

// The writer of the form the recipe's output writes. A writer's own refusal is passed on
// unchanged. The files, the recipe, the value source and the stop check must outlive the writer.
fault::Result<std::unique_ptr<dataset::Sink>> For(Files& files, const recipe::Recipe& rec,
                                                     const generate::Values& values,
                                                     const generate::Halt& stop);

// NestingCollision, then SQLFits; the first failure. The planned tables are not known here:
// the run asks NestedFits of its plan as well.
fault::Status Fits(const recipe::Recipe& rec, const generate::Values& values);

// csv offers format.csv, json format.json, sql nothing.
std::vector<capability::Name> CapabilitiesOf(dataset::Form form);

}  // namespace rvane::format
