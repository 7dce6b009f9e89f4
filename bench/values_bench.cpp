// What a value costs through the value source, for every generator, beside one bare seed draw
// measured in the same run. A value should cost about its generator's own seed draws: the
// dispatch, the list look-up, the fitting and the agreement around them should add little. The
// table printed after the run gives each generator's cost over (its draws x one draw); the aim
// is no ratio above 1.5.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "adapter/values/maker.h"
#include "domain/provider/agreement.h"
#include "domain/seed/draws.h"
#include "library_note.h"

namespace {

using rvane::generate::ValueSpec;
using rvane::values::Maker;

const std::string kEntity = "customer";
const std::string kPurpose = "value";

// The seed draws one value takes, as each generator is built: the schemes' suffixed draws, the
// composed values' own (an e-mail address draws its number half the time; a password of 12 to
// 16 characters draws 2 x its length), one pick for a list, one digest for a UUID.
struct Case {
  const char* label;
  const char* generator;
  const char* locale;
  double draws;
  std::map<std::string, std::string> agreed;
  std::int64_t maxLength;  // -1 for none
};

const std::vector<Case>& cases() {
  static const std::vector<Case> kAll = {
      {"aba", "aba", "en-US", 2, {}, -1},
      {"bic", "bic", "en-US", 3, {}, -1},
      {"birth_date", "birth_date", "en-US", 3, {}, -1},
      {"card", "card", "en-US", 1, {}, -1},
      {"city", "city", "en-US", 1, {}, -1},
      {"currency", "currency", "en-US", 1, {}, -1},
      {"ean", "ean", "en-US", 1, {}, -1},
      {"email", "email", "en-US", 5.5, {}, -1},
      {"first_name", "first_name", "en-US", 1, {}, -1},
      {"gender", "gender", "en-US", 1, {}, -1},
      {"iban", "iban", "en-US", 2, {}, -1},
      {"imei", "imei", "en-US", 1, {}, -1},
      {"isbn", "isbn", "en-US", 1, {}, -1},
      {"last_name", "last_name", "en-US", 1, {}, -1},
      {"nip", "nip", "en-US", 3, {}, -1},
      {"password", "password", "en-US", 28, {}, -1},
      {"pesel", "pesel", "en-US", 5, {}, -1},
      {"pl_id_card", "pl_id_card", "en-US", 2, {}, -1},
      {"postal_code", "postal_code", "en-US", 1, {}, -1},
      {"region", "region", "en-US", 1, {}, -1},
      {"regon", "regon", "en-US", 1, {}, -1},
      {"sku", "sku", "en-US", 8, {}, -1},
      {"ssn", "ssn", "en-US", 2, {}, -1},
      {"uuid", "uuid", "en-US", 1, {}, -1},
      {"vin", "vin", "en-US", 4, {}, -1},
      // The same generators as a row asks them: with what the row agrees on, a length limit
      // (the fitted list from the shared cache) and the Polish forms.
      {"first_name/gender", "first_name", "en-US", 1, {{"gender", "female"}}, -1},
      {"first_name/max_length", "first_name", "en-US", 1, {}, 6},
      {"last_name/pl-female", "last_name", "pl-PL", 1, {{"gender", "kobieta"}}, -1},
      {"region/city", "region", "en-US", 1, {{"city", "Springfield"}}, -1},
      {"postal_code/place", "postal_code", "en-US", 1, {{"city", "Springfield"}, {"region", "IL"}}, -1},
      {"pesel/agreed", "pesel", "pl-PL", 2, {{"birth_date", "1985-07-14"}, {"gender", "female"}}, -1},
      {"email/agreed", "email", "pl-PL", 3.5, {{"given_name", "Łucja"}, {"surname", "Nowak"}}, -1},
  };
  return kAll;
}

// One bare draw at a coordinate of the same shape (a field name and a purpose with a suffix),
// a new row each time as in a run.
void ValuesIntN(benchmark::State& state) {
  const rvane::seed::Draws seed("demo");
  const std::string field = "first_name";
  const std::string purpose = kPurpose + ":given";
  std::int64_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        seed.IntN({.Entity = kEntity, .Row = row++, .Field = field, .Purpose = purpose}, 1000));
  }
  state.SetItemsProcessed(state.iterations());
}

void produce(benchmark::State& state, const Case& c) {
  const Maker maker = Maker::New(c.locale, "demo");
  const std::string field = c.generator;
  ValueSpec spec;
  spec.Generator = c.generator;
  spec.At = {.Entity = kEntity, .Row = 0, .Field = field, .Purpose = kPurpose};
  spec.Agrees = rvane::provider::NewAgreement(c.agreed);
  spec.Unit = rvane::recipe::LengthUnit("characters");
  if (c.maxLength >= 0) {
    spec.HasMaxLength = true;
    spec.MaxLength = c.maxLength;
  }
  for (auto _ : state) {
    ++spec.At.Row;
    auto value = maker.Produce(spec);
    if (!value.ok()) {
      state.SkipWithError(value.error().Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["draws"] = c.draws;
}

// Collects the time per value of every run and prints the ratios once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      nanos_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto base = nanos_.find("ValuesIntN");
    if (base == nanos_.end() || base->second <= 0) return;
    std::printf("\none IntN: %.1f ns\n%-28s %10s %7s %7s\n", base->second, "generator", "ns/value",
                "draws", "ratio");
    for (const Case& c : cases()) {
      const auto it = nanos_.find(std::string("Produce/") + c.label);
      if (it == nanos_.end()) continue;
      std::printf("%-28s %10.1f %7.1f %7.2f\n", c.label, it->second, c.draws,
                  it->second / (c.draws * base->second));
    }
  }

 private:
  std::map<std::string, double> nanos_;
};

}  // namespace

int main(int argc, char** argv) {
  rvane::bench::NoteDebugLibrary();
  benchmark::RegisterBenchmark("ValuesIntN", ValuesIntN);
  for (const Case& c : cases()) {
    benchmark::RegisterBenchmark((std::string("Produce/") + c.label).c_str(),
                                 [&c](benchmark::State& state) { produce(state, c); });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
