// What each international scheme's Generate costs beside the one seed draw it is built on. A
// scheme's time should stay close to its own number of draws (the "draws" counter) times the
// time of IntN: the formatting and check characters around the draws should add little.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "adapter/provider/intl/bic.h"
#include "adapter/provider/intl/card.h"
#include "adapter/provider/intl/ean.h"
#include "adapter/provider/intl/iban.h"
#include "adapter/provider/intl/imei.h"
#include "adapter/provider/intl/isbn.h"
#include "adapter/provider/intl/uuid.h"
#include "adapter/provider/intl/vin.h"
#include "domain/provider/ask.h"
#include "domain/seed/draws.h"

namespace {

using rvane::provider::Scheme;
using rvane::provider::Ask;

// A typical value: a column of a customer table, with a purpose as the value source gives it.
const rvane::seed::Draws kSource("demo");
constexpr rvane::seed::Coordinate kAt{"customer", 0, "identifier", "value"};

void intlIntN(benchmark::State& state) {
  rvane::seed::Coordinate at = kAt;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kSource.IntN(at, 1'000'000'000));
    ++at.Row;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(intlIntN);

// Generate of one scheme over consecutive rows; draws is the number of seed draws (IntN or
// Bytes) a value takes, to set the time beside intlIntN.
void intlGenerate(benchmark::State& state, const Scheme* scheme, int draws) {
  Ask ask{kSource, kAt, {}};
  for (auto _ : state) {
    auto value = scheme->Generate(ask);
    benchmark::DoNotOptimize(value);
    ++ask.At.Row;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["draws"] = draws;
}

const rvane::intl::EAN kEAN;
const rvane::intl::ISBN kISBN;
const rvane::intl::IMEI kIMEI;
const rvane::intl::VIN kVIN;
const rvane::intl::IBAN kIBAN;
const rvane::intl::BIC kBIC("PL");
const rvane::intl::Card kCard;
const rvane::intl::UUID kUUID;

BENCHMARK_CAPTURE(intlGenerate, ean, &kEAN, 1);
BENCHMARK_CAPTURE(intlGenerate, isbn, &kISBN, 1);
BENCHMARK_CAPTURE(intlGenerate, imei, &kIMEI, 1);
BENCHMARK_CAPTURE(intlGenerate, vin, &kVIN, 4);
BENCHMARK_CAPTURE(intlGenerate, iban, &kIBAN, 2);
BENCHMARK_CAPTURE(intlGenerate, bic, &kBIC, 3);
BENCHMARK_CAPTURE(intlGenerate, card, &kCard, 1);
BENCHMARK_CAPTURE(intlGenerate, uuid, &kUUID, 1);

}  // namespace
