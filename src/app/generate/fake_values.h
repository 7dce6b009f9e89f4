#pragma once
// A value source for the tests of this folder: generators with the roles they play and read,
// set up in a few lines, and plain answers for everything the consistency rules never ask.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/generate/values.h"

namespace rvane::generate {

class FakeValues final : public Values {
 public:
  // The generator plays role (empty for none) and reads the roles in reads, in that order.
  FakeValues& Generator(std::string name, std::string role, std::vector<std::string> reads = {}) {
    if (!role.empty()) plays_[name] = std::move(role);
    reads_[std::move(name)] = std::move(reads);
    return *this;
  }

  std::pair<bool, std::string> Accepts(const Request&, std::string_view) const override { return {true, ""}; }
  std::pair<bool, std::string> CanProduce(std::string_view, std::string_view) const override {
    return {true, ""};
  }
  std::optional<Domain> DomainOf(const Request&) const override { return std::nullopt; }
  bool Known(std::string_view generator) const override { return reads_.contains(generator); }
  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    for (const auto& [name, _] : reads_) names.push_back(name);
    return names;
  }
  fault::Result<std::string> Produce(const Request& request) const override { return request.Generator; }
  bool ProducesType(std::string_view) const override { return true; }
  std::optional<std::string> RoleOf(std::string_view generator) const override {
    auto found = plays_.find(generator);
    if (found == plays_.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::string> RolesRead(std::string_view generator) const override {
    auto found = reads_.find(generator);
    if (found == reads_.end()) return {};
    return found->second;
  }
  Shape ShapeOf(const Request&) const override { return {}; }
  fault::Status TypeFits(const Request&) const override { return fault::Ok(); }
  std::optional<std::string> TypeOf(std::string_view) const override { return std::nullopt; }

 private:
  std::map<std::string, std::string, std::less<>> plays_;
  std::map<std::string, std::vector<std::string>, std::less<>> reads_;
};

}  // namespace rvane::generate
