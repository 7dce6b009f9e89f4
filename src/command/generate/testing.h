#pragma once
// What the tests of a generate run share: a recipe read as the command line reads one, the stop
// check of a run nobody stops, a fresh directory, and the bytes of a written file.

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <sstream>
#include <string>

#include "adapter/recipeyaml/decode.h"
#include "adapter/values/maker.h"
#include "app/generate/halt.h"
#include "command/generate/generate.h"
#include "testkit/scratch.h"

namespace rvane::command::generate::testing {

// A recipe read as the command line reads one, with the real value source checking its settings.
inline recipe::Recipe recipeOf(const std::string& yaml) {
  const values::Maker checking = RecipeChecker();
  recipeyaml::Decoding read = recipeyaml::Decode(yaml).ReadBy(checking);
  EXPECT_TRUE(read.Problems.empty()) << read.Problems.front().Where << ": " << read.Problems.front().What;
  read.Recipe.Unchecked = read.Unchecked;
  return read.Recipe;
}

// The real run's stop check, for runs nobody stops.
inline rvane::generate::Halt& going() {
  class never final : public rvane::generate::Halt {
   public:
    fault::Status Stopped() const override { return fault::Ok(); }
  };
  static never check;
  return check;
}

// A fresh directory of its own for one test, removed when the tests end.
inline std::string freshDir() {
  static std::list<rvane::testkit::ScratchDir> made;
  return made.emplace_back("produce_test").Dir();
}

inline std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace rvane::command::generate::testing
