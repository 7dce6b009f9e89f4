#pragma once
// A value source for the tests of this folder: generators with the roles they play and read,
// set up in a few lines, and plain answers for everything the consistency rules never ask.
// Planning and row tests give generators values, domains and refusals of their own, and read
// back what was drawn.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/generate/values.h"
#include "domain/seed/draws.h"

namespace rvane::generate {

class FakeValues final : public Values {
 public:
  using Producer = std::function<fault::Result<std::string>(const ValueSpec&)>;
  using DomainAnswer = std::function<std::optional<Domain>(const ValueSpec&)>;

  // One Produce call as it was asked.
  struct Drawn {
    std::string Entity;
    std::int64_t Row = 0;
    std::string Field;
    std::string Purpose;
    provider::Agreement Agrees;
  };

  // The generator plays role (empty for none) and reads the roles in reads, in that order.
  FakeValues& Generator(std::string name, std::string role, std::vector<std::string> reads = {}) {
    if (!role.empty()) plays_[name] = std::move(role);
    reads_[std::move(name)] = std::move(reads);
    return *this;
  }

  // Produce of the generator (the empty name: of a field without one) answers with produce.
  FakeValues& Produces(std::string name, Producer produce) {
    if (!name.empty()) reads_.try_emplace(name);
    producers_[std::move(name)] = std::move(produce);
    return *this;
  }
  // DomainOf of the generator answers with count.
  FakeValues& Counts(std::string name, DomainAnswer count) {
    if (!name.empty()) reads_.try_emplace(name);
    counters_[std::move(name)] = std::move(count);
    return *this;
  }
  // The generator picks one of values by a seeded draw on the request's coordinate, and counts
  // them as the domain of that key; a value picked from them has them as its origin, at the
  // first position that holds it. The empty name stands for fields without a generator, which
  // then pick from their own listed values (key "values") instead, with no origin.
  FakeValues& Picks(std::string name, std::string key, std::vector<std::string> values) {
    auto held = std::make_shared<const std::vector<std::string>>(std::move(values));
    lists_[name] = held;
    const seed::Draws seed("fake");
    Produces(name, [held, seed](const ValueSpec& r) -> fault::Result<std::string> {
      const std::vector<std::string>& from = r.Values.empty() ? *held : r.Values;
      if (from.empty()) return fault::Error::New(fault::Kind::kData, "nothing to pick from");
      return from[static_cast<std::size_t>(seed.IntN(r.At, static_cast<std::int64_t>(from.size())))];
    });
    return Counts(std::move(name), [held, key](const ValueSpec& r) -> std::optional<Domain> {
      auto from = r.Values.empty() ? held : std::make_shared<const std::vector<std::string>>(r.Values);
      return Domain{r.Values.empty() ? key : "values", static_cast<std::int64_t>(from->size()),
                    [from](std::int64_t at) { return (*from)[static_cast<std::size_t>(at)]; }};
    });
  }
  // Accepts refuses the listed value with the reason.
  FakeValues& Refuses(std::string value, std::string reason) {
    refused_[std::move(value)] = std::move(reason);
    return *this;
  }
  // CanProduce refuses the generator with the reason.
  FakeValues& CannotServe(std::string name, std::string reason) {
    unserved_[std::move(name)] = std::move(reason);
    return *this;
  }
  // TypeFits refuses the type with the failure.
  FakeValues& DoesNotFit(std::string type, fault::Error refusal) {
    unfit_.emplace(std::move(type), std::move(refusal));
    return *this;
  }
  // GeneratorFits refuses the generator with the failure.
  FakeValues& TooLongFor(std::string generator, fault::Error refusal) {
    overlong_.emplace(std::move(generator), std::move(refusal));
    return *this;
  }
  // ProducesType denies the type.
  FakeValues& ProducesNothingFor(std::string type) {
    unproduced_.push_back(std::move(type));
    return *this;
  }

  // Every Produce call so far, in order, and how many times DomainOf was asked.
  const std::vector<Drawn>& Draws() const { return drawn_; }
  int DomainAsks() const { return domainAsks_; }
  void Forget() const {
    drawn_.clear();
    domainAsks_ = 0;
  }

  fault::Status Accepts(const ValueSpec&, std::string_view value) const override {
    auto found = refused_.find(value);
    if (found == refused_.end()) return fault::Ok();
    return fault::Error::Plain(found->second);
  }
  fault::Status CanProduce(std::string_view generator, std::string_view) const override {
    auto found = unserved_.find(generator);
    if (found == unserved_.end()) return fault::Ok();
    return fault::Error::Plain(found->second);
  }
  std::optional<Domain> DomainOf(const ValueSpec& spec) const override {
    ++domainAsks_;
    auto found = counters_.find(spec.Generator);
    if (found == counters_.end()) return std::nullopt;
    return found->second(spec);
  }
  bool Known(std::string_view generator) const override { return reads_.contains(generator); }
  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    for (const auto& [name, _] : reads_) names.push_back(name);
    return names;
  }
  fault::Status ProduceInto(const ValueSpec& spec, std::string& out, provider::Origin& from) const override {
    from = {};
    drawn_.push_back(Drawn{std::string(spec.At.Entity), spec.At.Row, std::string(spec.At.Field),
                           std::string(spec.At.Purpose), spec.Agrees});
    auto found = producers_.find(spec.Generator);
    if (found == producers_.end()) {
      out = spec.Generator;
      return fault::Ok();
    }
    fault::Result<std::string> made = found->second(spec);
    if (!made.ok()) return std::move(made).error();
    out = std::move(made).value();
    if (const auto list = lists_.find(spec.Generator); list != lists_.end() && spec.Values.empty()) {
      const std::vector<std::string>& held = *list->second;
      from = {&held, static_cast<std::size_t>(std::find(held.begin(), held.end(), out) - held.begin())};
    }
    return fault::Ok();
  }
  bool ProducesType(const recipe::DeclaredType& type) const override {
    for (const std::string& t : unproduced_) {
      if (t == recipe::Text(type)) return false;
    }
    return true;
  }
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
  Shape ShapeOf(const ValueSpec&) const override { return {}; }
  fault::Status TypeFits(const ValueSpec& spec) const override {
    auto found = unfit_.find(recipe::Text(spec.Type));
    if (found == unfit_.end()) return fault::Ok();
    return found->second;
  }
  fault::Status GeneratorFits(const ValueSpec& spec) const override {
    auto found = overlong_.find(spec.Generator);
    if (found == overlong_.end() || !spec.HasMaxLength) return fault::Ok();
    return found->second;
  }
  std::optional<recipe::FieldType> TypeOf(std::string_view) const override { return std::nullopt; }

 private:
  std::map<std::string, std::string, std::less<>> plays_;
  std::map<std::string, std::vector<std::string>, std::less<>> reads_;
  std::map<std::string, Producer, std::less<>> producers_;
  std::map<std::string, std::shared_ptr<const std::vector<std::string>>, std::less<>> lists_;  // of Picks
  std::map<std::string, DomainAnswer, std::less<>> counters_;
  std::map<std::string, std::string, std::less<>> refused_;
  std::map<std::string, std::string, std::less<>> unserved_;
  std::map<std::string, fault::Error, std::less<>> unfit_;
  std::map<std::string, fault::Error, std::less<>> overlong_;
  std::vector<std::string> unproduced_;
  mutable std::vector<Drawn> drawn_;
  mutable int domainAsks_ = 0;
};

}  // namespace rvane::generate
