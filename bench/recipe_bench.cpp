// Decode of a 250 kB recipe of many entities and fields, beside PyYAML's C loader merely loading
// the same file (timed in the same run, in a child process, interpreter start-up left out).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "adapter/recipeyaml/decode.h"

namespace {

// A recipe as people write them: entities with a dozen fields each, children of earlier
// entities, rules, lists of values, generator settings and expressions. Deterministic.
std::string realisticRecipe(std::size_t target) {
  std::string out =
      "# A generated shop of many tables, for timing the recipe reader.\n"
      "version: \"0.1\"\nseed: \"bench-2024\"\nlocale: en-US\nname: bench\ntag: timing\nentities:\n";
  const char* types[] = {"text", "integer", "decimal", "date", "boolean"};
  for (int e = 0; out.size() < target; ++e) {
    std::string block;
    const std::string name = "table_" + std::to_string(e);
    block += "  " + name + ":\n";
    block += "    count: " + std::to_string(100 + e * 7) + "\n";
    block += "    primary_key: id\n";
    // The parent's index e / 2 is below e, so a table refers only to one already written, and
    // table_0 has no parent. Table 7 belongs to table_3 with the range 0-3, from 1 + 7 % 5.
    if (e > 0) block += "    belongs_to:\n      table_" + std::to_string(e / 2) + ": 0-" + std::to_string(1 + e % 5) + "\n";
    block += "    consistency:\n      - shipped matches: [placed]\n      - code derived_from: id\n";
    block += "    fields:\n";
    block += "      id:\n        type: integer\n        unique: true\n        required: true\n";
    block += "      placed:\n        type: date\n      shipped:\n        type: date\n";
    block += "      code:\n        generator: ean13\n        unique: true\n        max_length: 13\n        counted_in: bytes\n";
    block += "      email:\n        generator: email\n        domain: example.com\n        max_length: 60\n        empty: 5%\n";
    block += "      status:\n        values: [new, paid, shipped, returned, \"on hold\"]\n";
    block += "      total:\n        type: decimal\n        min_value: 0\n        max_value: 99999.99\n";
    block += "      note:\n        expression: \"order ${id} placed ${placed}\"\n        max_length: 200\n";
    for (int f = 0; f < 6; ++f) {
      // Types shift by one from table to table: in table 3, extra_4 gets types[2], decimal. With
      // six fields over five types, extra_5 repeats the type of extra_0.
      block += "      extra_" + std::to_string(f) + ": {type: " + types[(e + f) % 5] + ", required: " +
               (f % 2 == 0 ? "true" : "false") + "}\n";
    }
    // A block is added whole or not at all, so the text never ends in half a table; the closing
    // sections come on top and may carry the result slightly past target.
    if (out.size() + block.size() > target) break;
    out += block;
  }
  out += "output:\n  format: sql\n  dialect: postgresql\n  create_tables: true\n"
         "policy:\n  layers: [L1, L2]\n  rows: 5%\n  per_row: any\n";
  return out;
}

const std::string& recipeText() {
  // Built on first use and kept, so the decoder and PyYAML are timed on the same text.
  static const std::string kText = realisticRecipe(250000);
  return kText;
}

// Seconds per load of PyYAML's C loader over the file, the fastest of several rounds.
double pyyamlSeconds() {
  // Measured once per process: the library may call a benchmark function several times, and both
  // benchmarks here read this figure.
  static const double kSeconds = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "rvane_recipe_bench.yaml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(path, std::ios::binary) << recipeText();
    const std::string command =
        "/usr/bin/python3 -c \"import sys, time, yaml\n"
        "data = open(sys.argv[1], encoding='utf-8').read()\n"
        "best = 1e9\n"
        "for _ in range(15):\n"
        "    t = time.perf_counter(); yaml.load(data, Loader=yaml.CSafeLoader); best = min(best, time.perf_counter() - t)\n"
        "print(best)\" " + path.string();
    FILE* pipe = popen(command.c_str(), "r");
    // Stays 0 when the pipe cannot be opened or nothing is printed, and text that is no number
    // also reads as 0; both callers take 0 as no measurement.
    double got = 0;
    if (pipe != nullptr) {
      char line[64] = {};
      if (std::fgets(line, sizeof line, pipe) != nullptr) got = std::strtod(line, nullptr);
      pclose(pipe);
    }
    std::filesystem::remove(path);
    return got;
  }();
  return kSeconds;
}

void BM_Decode(benchmark::State& state) {
  const std::string& text = recipeText();
  // One untimed decode first, so that a generated recipe with problems is reported instead of its
  // error path being timed.
  if (!rvane::recipeyaml::Decode(text).Valid()) {
    state.SkipWithError("the generated recipe has problems");
    return;
  }
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    rvane::recipeyaml::Decoding r = rvane::recipeyaml::Decode(text);
    benchmark::DoNotOptimize(r);
  }
  const double each =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["recipe_kB"] = static_cast<double>(text.size()) / 1024.0;
  state.counters["decode_ms"] = each * 1e3;
  // Asked for after the loop, so the child process started by a first call stays out of the decode
  // time.
  const double py = pyyamlSeconds();
  state.counters["pyyaml_load_ms"] = py * 1e3;
  // Left out when PyYAML gave no time, as a ratio of 0 would mislead. With 0.030 s per load
  // against 0.002 s per decode it reads 15.
  if (py > 0) state.counters["times_faster"] = py / each;
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_PyYAMLCSafeLoad(benchmark::State& state) {
  const double py = pyyamlSeconds();
  if (py <= 0) {
    state.SkipWithError("PyYAML's C loader could not be run");
    return;
  }
  for (auto _ : state) state.SetIterationTime(py);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * recipeText().size()));
}
// The loop loads nothing and only hands over the stored seconds. Manual time makes the report use
// them instead of the time of the near-empty loop, and a small fixed count is enough because each
// iteration gives the same figure.
BENCHMARK(BM_PyYAMLCSafeLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
