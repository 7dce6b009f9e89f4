// What the Polish identifier schemes cost per generated value, beside one seed draw measured
// in the same binary: each scheme should cost about its own number of draws (PESEL five, or
// two with an agreed date, NIP three, REGON one, identity card two) and little more.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "adapter/provider/pl/id_card.h"
#include "adapter/provider/pl/nip.h"
#include "adapter/provider/pl/pesel.h"
#include "adapter/provider/pl/regon.h"
#include "domain/provider/ask.h"
#include "domain/seed/draws.h"

namespace {

using rvane::provider::Scheme;
using rvane::provider::Ask;

// A typical value: the identifier field of a person, with its purpose.
const std::string kEntity = "person";
const std::string kField = "national_id";
const std::string kPurpose = "value";

// One draw at a coordinate of the same shape as the schemes' (purpose with a suffix), a new
// row each time as in a real run.
void PlIntN(benchmark::State& state) {
  const rvane::seed::Draws draws("demo");
  const std::string purpose = kPurpose + ":pesel-serial";
  std::int64_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(draws.IntN(
        {.Entity = kEntity, .Row = row++, .Field = kField, .Purpose = purpose}, 1000));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlIntN);

void generate(benchmark::State& state, const Scheme& scheme,
              const rvane::provider::Agreement& agreed) {
  Ask ask{.Draws = rvane::seed::Draws("demo"),
                  .At = {.Entity = kEntity, .Row = 0, .Field = kField, .Purpose = kPurpose},
                  .Agrees = agreed};
  for (auto _ : state) {
    ++ask.At.Row;
    auto value = scheme.Generate(ask);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

void PlPESELGenerate(benchmark::State& state) { generate(state, rvane::pl::PESEL(), {}); }
BENCHMARK(PlPESELGenerate);

// The row's birth date and gender agreed: two draws, two agreement look-ups and the reading of
// the gender.
void PlPESELGenerateAgreed(benchmark::State& state) {
  generate(state, rvane::pl::PESEL(),
           rvane::provider::NewAgreement({{"birth_date", "1985-07-14"}, {"gender", "female"}}));
}
BENCHMARK(PlPESELGenerateAgreed);

void PlNIPGenerate(benchmark::State& state) { generate(state, rvane::pl::NIP(), {}); }
BENCHMARK(PlNIPGenerate);

void PlREGONGenerate(benchmark::State& state) { generate(state, rvane::pl::REGON(), {}); }
BENCHMARK(PlREGONGenerate);

void PlIDCardGenerate(benchmark::State& state) { generate(state, rvane::pl::IDCard(), {}); }
BENCHMARK(PlIDCardGenerate);

}  // namespace
