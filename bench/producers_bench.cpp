// The cost of the composed and typed producers per value, beside one seed draw: the producers
// are a handful of draws each, so a value costing much more than its draws points at overhead.
// Built with -DRVANE_BENCH=ON as producers_bench.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "adapter/values/composed.h"
#include "adapter/values/domains.h"
#include "adapter/values/typed.h"
#include "domain/provider/agreement.h"

namespace {

using namespace rvane;

const seed::Draws kDemo("demo");

generate::ValueSpec requestAt(std::string_view field) {
  generate::ValueSpec spec;
  spec.At = seed::Coordinate{"customer", 0, field, "value"};
  spec.Unit = recipe::kCharacters;
  return spec;
}

void BM_OneDraw(benchmark::State& state) {
  seed::Coordinate at{"customer", 0, "email", "value:shape"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(kDemo.IntN(at, 5));
    ++at.Row;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneDraw);

// A producer that gives its value, or one that writes it into a string in place of what the
// string held, as the row's strings are written, one string kept from row to row.
template <auto produce>
void runProducer(benchmark::State& state, generate::ValueSpec spec) {
  std::string out;
  for (auto _ : state) {
    if constexpr (std::is_invocable_v<decltype(produce), const seed::Draws&, const generate::ValueSpec&, std::string&>) {
      fault::Status done = produce(kDemo, spec, out);
      benchmark::DoNotOptimize(done);
      benchmark::DoNotOptimize(out.data());
    } else {
      fault::Result<std::string> value = produce(kDemo, spec);
      benchmark::DoNotOptimize(value);
    }
    ++spec.At.Row;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_BirthDate(benchmark::State& state) { runProducer<values::BirthDate>(state, requestAt("born")); }
BENCHMARK(BM_BirthDate);

void BM_Password(benchmark::State& state) { runProducer<values::Password>(state, requestAt("password")); }
BENCHMARK(BM_Password);

void BM_Sku(benchmark::State& state) { runProducer<values::Sku>(state, requestAt("code")); }
BENCHMARK(BM_Sku);

void BM_Integer(benchmark::State& state) {
  generate::ValueSpec spec = requestAt("quantity");
  spec.Type = recipe::ReadType("integer");
  spec.MinValue = "-50";
  spec.MaxValue = "5000";
  runProducer<values::FromType>(state, spec);
}
BENCHMARK(BM_Integer);

void BM_Decimal(benchmark::State& state) {
  generate::ValueSpec spec = requestAt("price");
  spec.Type = recipe::ReadType("decimal");
  runProducer<values::FromType>(state, spec);
}
BENCHMARK(BM_Decimal);

void BM_Uuid(benchmark::State& state) {
  generate::ValueSpec spec = requestAt("id");
  spec.Type = recipe::ReadType("uuid");
  runProducer<values::FromType>(state, spec);
}
BENCHMARK(BM_Uuid);

// An address from agreed names (the row has first and last name fields): ASCII and Polish.
void emailFrom(benchmark::State& state, std::string given, std::string surname) {
  generate::ValueSpec spec = requestAt("email");
  spec.Agrees = provider::NewAgreement({{"given_name", given}, {"surname", surname}});
  const values::NameEntries none = [](const generate::ValueSpec&) -> fault::Result<corpus::Held> {
    return corpus::Held(std::make_shared<const corpus::List>(corpus::List{"unused"}));
  };
  std::string out;
  for (auto _ : state) {
    fault::Status done = values::Email(kDemo, spec, none, none, out);
    benchmark::DoNotOptimize(done);
    benchmark::DoNotOptimize(out.data());
    ++spec.At.Row;
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_EmailAscii(benchmark::State& state) { emailFrom(state, "Michael", "Anderson"); }
BENCHMARK(BM_EmailAscii);
void BM_EmailPolish(benchmark::State& state) { emailFrom(state, "Łucja", "Nowak-Żak"); }
BENCHMARK(BM_EmailPolish);

// An address whose names are picked from lists (no name fields in the row).
void BM_EmailPicked(benchmark::State& state) {
  generate::ValueSpec spec = requestAt("email");
  const auto given = std::make_shared<const corpus::List>(corpus::List{"Anna", "Zoë", "Michael", "Jürgen"});
  const auto surnames = std::make_shared<const corpus::List>(corpus::List{"Kowalski", "O'Brien", "Smith"});
  const values::NameEntries givenList = [&](const generate::ValueSpec&) -> fault::Result<corpus::Held> { return corpus::Held(given); };
  const values::NameEntries surnameList = [&](const generate::ValueSpec&) -> fault::Result<corpus::Held> { return corpus::Held(surnames); };
  std::string out;
  for (auto _ : state) {
    fault::Status done = values::Email(kDemo, spec, givenList, surnameList, out);
    benchmark::DoNotOptimize(done);
    benchmark::DoNotOptimize(out.data());
    ++spec.At.Row;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmailPicked);

void BM_AsciiNameAscii(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(values::AsciiName("Anderson"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AsciiNameAscii);

void BM_AsciiNameUnicode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(values::AsciiName("Nowak-Żak"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AsciiNameUnicode);

// Position lookups of the walk: a pattern, the birth dates and a bounded integer.
void BM_DomainAt(benchmark::State& state) {
  const generate::Domain sku = *values::PatternDomain("sku:" + std::string(values::kPatternFallback), values::kPatternFallback);
  const generate::Domain births = values::BirthDates(requestAt("born"));
  std::int64_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sku.At(i % sku.Size));
    benchmark::DoNotOptimize(births.At(i % births.Size));
    i += 7919;
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DomainAt);

}  // namespace
