#pragma once
// The rows of a record read as it arrives, handed to the verify comparison's placing: the one
// taker of Read that verify and its fuzz target share. It refers to the Answers, which must
// outlive it.

#include <string>
#include <string_view>
#include <vector>

#include "adapter/responsejson/load.h"
#include "app/verify/place.h"

namespace rvane::responsejson {

class Placing : public Rows {
 public:
  explicit Placing(verify::Answers& answers) : answers_(answers) {}

  void Take(const response::Row& row) override;
  std::vector<std::string> Problems(std::string_view specVersion) const override;
  void Restart() override;

 private:
  verify::Answers& answers_;
};

}  // namespace rvane::responsejson
