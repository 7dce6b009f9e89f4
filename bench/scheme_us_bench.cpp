// What each US scheme's Generate costs beside the one seed draw it is built on. A scheme's time
// should stay close to its own number of draws (the "draws" counter) times the time of IntN:
// the digits around the draws, and for Postal the look-up of the agreed place, should add little.
// Beside them, what every run that draws a place pays once at start-up: the postal register built
// from the columns compiled into the build, and, for scale, from the list's lines.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "adapter/provider/corpus/corpus.h"
#include "adapter/provider/us/aba.h"
#include "adapter/provider/us/postal.h"
#include "adapter/provider/us/register.h"
#include "adapter/provider/us/ssn.h"
#include "domain/provider/ask.h"
#include "domain/seed/draws.h"

namespace {

using rvane::provider::Scheme;
using rvane::provider::Ask;

// A typical value: a column of a customer table, with a purpose as the value source gives it.
const rvane::seed::Draws kSource("demo");
constexpr rvane::seed::Coordinate kAt{"customer", 0, "identifier", "value"};

void usIntN(benchmark::State& state) {
  rvane::seed::Coordinate at = kAt;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kSource.IntN(at, 1'000'000));
    ++at.Row;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(usIntN);

// Generate of one scheme over consecutive rows; draws is the number of seed draws a value takes.
void usGenerate(benchmark::State& state, const Scheme* scheme, int draws,
                std::map<std::string, std::string> agreed) {
  (void)rvane::us::Registry();  // built at start-up in the program, not in the timed loop
  Ask ask{kSource, kAt, rvane::provider::NewAgreement(agreed)};
  for (auto _ : state) {
    auto value = scheme->Generate(ask);
    benchmark::DoNotOptimize(value);
    ++ask.At.Row;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["draws"] = draws;
}

const rvane::us::SSN kSSN;
const rvane::us::ABA kABA;
const rvane::us::Postal kPostal;

BENCHMARK_CAPTURE(usGenerate, SSN, &kSSN, 2, {});
BENCHMARK_CAPTURE(usGenerate, ABA, &kABA, 2, {});
BENCHMARK_CAPTURE(usGenerate, PostalAnyCode, &kPostal, 1, {});
BENCHMARK_CAPTURE(usGenerate, PostalCityAndRegion, &kPostal, 1,
                  {{"city", "Springfield"}, {"region", "MA"}});
BENCHMARK_CAPTURE(usGenerate, PostalRegion, &kPostal, 1, {{"region", "TX"}});

void usRegisterCompiled(benchmark::State& state) {
  std::size_t entries = 0;
  for (auto _ : state) {
    std::optional<rvane::us::PostalRegistry> built = rvane::us::PostalRegistry::Compiled();
    if (!built) {
      state.SkipWithError("this build has no compiled postal register");
      return;
    }
    entries = built->Codes().size();
    benchmark::DoNotOptimize(built);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries));
}
BENCHMARK(usRegisterCompiled)->Unit(benchmark::kMillisecond);

// The lines are read once, as the word lists keep them; only the register is built each time.
void usRegisterFromLines(benchmark::State& state) {
  const rvane::corpus::Found list = rvane::corpus::Load("en-US", "postal-places");
  for (auto _ : state) {
    auto built = rvane::us::PostalRegistry::From(*list.Entries);
    benchmark::DoNotOptimize(built);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.Entries->size()));
}
BENCHMARK(usRegisterFromLines)->Unit(benchmark::kMillisecond);

}  // namespace
