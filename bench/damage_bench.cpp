// The damage engine per row and per order. A row that is not chosen should cost about one seed
// draw (the rows share); an applied order, averaged over the eighteen mutators, at most a few
// microseconds on one core. Built with -DRVANE_BENCH=ON as damage_bench.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "adapter/catalogyaml/load.h"
#include "adapter/mutators/registry.h"
#include "adapter/values/maker.h"
#include "app/damage/engine.h"
#include "domain/provider/ask.h"

namespace {

using namespace rvane;

const seed::Draws kDemo("demo");

const catalog::Catalog& described() {
  return *catalogyaml::Load();
}

recipe::FieldInfo field(std::string name, std::string type, std::string scheme = {}) {
  recipe::FieldInfo f;
  f.Name = std::move(name);
  f.Type = recipe::ReadType(type);
  f.Scheme = std::move(scheme);
  return f;
}

// A table with a column for every mutator to land on.
class People final : public recipe::SchemaView {
 public:
  People() {
    recipe::FieldInfo name = field("name", "string");
    name.Required = true;
    name.HasMaxLength = true;
    name.MaxLength = 40;
    name.NamePart = "full";
    // Row pairs column i with value i, so this order and the list of values in Fixture's
    // constructor must change together.
    fields_ = {field("count", "integer"), name, field("pesel", "identifier", "PL.pesel"), field("born", "date"),
               field("sex", "string"), field("ssn", "identifier", "US.ssn")};
  }
  std::vector<std::string> EntityNames() const override { return {"person"}; }
  std::vector<recipe::FieldInfo> FieldsOf(std::string_view) const override { return fields_; }
  std::vector<recipe::ParentInfo> ParentsOf(std::string_view) const override { return {}; }
  std::vector<std::string> PrimaryKeyOf(std::string_view) const override { return {}; }
  std::vector<recipe::Rule> RulesOf(std::string_view) const override {
    return {recipe::Rule{"pesel", recipe::RuleKind::kMatches, {"born", "sex"}}};
  }

 private:
  std::vector<recipe::FieldInfo> fields_;
};

// Keeps a reference to the columns, which must outlive the row, and holds its own values, one per
// column in the same order.
class Row final : public damage::Cells {
 public:
  Row(const damage::Columns& columns, std::vector<std::string> values) : columns_(columns), values_(std::move(values)) {}
  // Scans by name and fills the cell from the first match: in the fixture's row "sex" is found at
  // index 4 and takes "male". An unknown column returns false with the cell left as it was. The
  // column pointer handed out points into the Columns object.
  bool Find(std::string_view column, damage::Cell& cell) const override {
    const auto& all = columns_.All();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].Field.Name != column) continue;
      cell.Column = &all[i];
      cell.Value = values_[i];
      cell.At = {"person", 0, all[i].Field.Name, "corrupt"};
      return true;
    }
    return false;
  }

 private:
  const damage::Columns& columns_;
  std::vector<std::string> values_;
};

void BM_OneDraw(benchmark::State& state) {
  seed::Coordinate at{"person", 0, "", "corrupt:block"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(kDemo.IntN(at, 20));
    ++at.Row;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneDraw);

// Rows asked one after another of a 5 % share: nineteen in twenty get nothing.
void BM_RowsOfAFivePercentShare(benchmark::State& state) {
  const People view;
  recipe::Policy policy;
  policy.Layers = {"L2", "L3", "UNI", "REV"};
  policy.Rows = "5%";
  auto selector = damage::NewSelector(policy, described(), view, kDemo);
  std::vector<damage::Order> orders;
  std::int64_t row = 0, ordered = 0;
  for (auto _ : state) {
    selector->Orders("person", row++, 1'000'000'000, orders);
    ordered += static_cast<std::int64_t>(orders.size());
  }
  benchmark::DoNotOptimize(ordered);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowsOfAFivePercentShare);

// Members are built in the order declared, and later ones use earlier ones: columns takes view,
// engine takes library and source, and row calls valueOf, which needs source. A copy's row would
// still refer to the first fixture's columns.
struct Fixture {
  People view;
  damage::Columns columns{view, "person"};
  values::Maker source = values::Maker::New("pl-PL", "demo");
  mutators::Registry library;
  damage::Engine engine{described(), library, &source, capability::NewSet(capability::KnownNames()), kDemo};
  Row row;

  Fixture() : row(columns, {"42", "Zażółć Istanbul", valueOf("PL.pesel"), "1944-05-14", "male", valueOf("US.ssn")}) {}

  // Draws one identifier at a fixed coordinate with nothing agreed, so a PESEL is not told the
  // row's birth date or sex. The scheme must be one that source knows and must generate without
  // agreed values, since both results are dereferenced directly.
  std::string valueOf(std::string_view scheme) const {
    const provider::Scheme* p = source.SchemeNamed(scheme);
    provider::Ask ask{kDemo, {"person", 0, "x", "value"}, provider::NewAgreement({})};
    return *p->Generate(ask);
  }
};

// The column each mutator is aimed at in the fixture's row.
std::string columnFor(std::string_view id) {
  if (id == "L2.type.string_in_numeric") return "count";
  // Has to come before the prefix test below, which would send this id to pesel, since it begins
  // with "L3." too.
  if (id == "L3.range.unassigned") return "ssn";
  if (id.substr(0, 3) == "L3." || id.substr(0, 3) == "L4.") return "pesel";
  return "name";
}

damage::Order orderFor(const std::string& id) {
  damage::Order o;
  o.Mutator = id;
  o.Entity = "person";
  o.Row = 1;
  o.Field = columnFor(id);
  o.ID = "person-1-" + id;
  return o;
}

// One order of every mutator in turn; the time per item is the average over the eighteen.
void BM_ApplyEveryMutator(benchmark::State& state) {
  const Fixture f;
  std::vector<damage::Order> orders;
  for (const std::string& id : mutators::Implemented()) orders.push_back(orderFor(id));
  damage::RowDamage damage;
  std::size_t i = 0;
  std::int64_t applied = 0;
  for (auto _ : state) {
    // Damage recorded for one order must not carry over into the next; the clearing is part of the
    // measured time.
    damage.Clear();
    const damage::Applied a = f.engine.ApplyInRow(orders[i], f.row, damage);
    applied += a.Write ? 1 : 0;
    // Wraps by comparison: with eighteen orders, the nineteenth iteration is back at index 0. The
    // list must not be empty, as orders[i] is read before this test.
    if (++i == orders.size()) i = 0;
  }
  // Share of the iterations whose order wrote something: 9 writes in 18 iterations give 0.5.
  state.counters["applied"] = benchmark::Counter(static_cast<double>(applied) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyEveryMutator);

void applyOne(benchmark::State& state, const std::string& id) {
  const Fixture f;
  const damage::Order order = orderFor(id);
  damage::RowDamage damage;
  bool applied = false;
  for (auto _ : state) {
    damage.Clear();
    applied = f.engine.ApplyInRow(order, f.row, damage).Write;
  }
  // Taken from the last iteration; 0 tells that the time shown is that of an order that wrote
  // nothing.
  state.counters["applied"] = applied ? 1 : 0;
  state.SetItemsProcessed(state.iterations());
}

// The lambda runs during static initialization, before main runs the benchmarks, and gives each
// mutator an entry of its own that can be filtered by name. The int is there to trigger it.
const int kRegistered = [] {
  for (const std::string& id : mutators::Implemented())
    benchmark::RegisterBenchmark(("BM_Apply/" + id).c_str(), applyOne, id);
  return 0;
}();

}  // namespace
