// The source reader of a corrupt run over a generated file of about 100 MB and 11 columns: the
// survey alone (Open), and the survey followed by the reading pass, as the copy loop drives it.
// Bytes per second count the file once per pass.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "adapter/sourcecsv/file.h"
#include "adapter/store/disk.h"

namespace {

using rvane::sourcecsv::File;

// The file, written once per process: numbers, names, some quoted values with a delimiter or
// a doubled quote inside, non-ASCII text and an empty field, CRLF line ends.
struct Source {
  std::string path;
  std::int64_t bytes = 0;

  Source() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rvane-sourcecsv-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern + "/customers.csv";
    std::ofstream out(path, std::ios::binary);
    out << "id,first_name,last_name,email,city,postal_code,iban,amount,created_at,note,status\r\n";
    std::string line;
    for (std::int64_t row = 1; bytes < 100'000'000; ++row) {
      line.clear();
      const std::string n = std::to_string(row);
      line += n + ",Zofia,Wiśniewska-" + n + ",zofia." + n + "@example.com,";
      line += (row % 3 == 0) ? "\"Kraków, Małopolska\"" : "Gdańsk";
      line += ",30-" + std::to_string(100 + row % 900) + ",PL61109010140000071219812874,";
      line += std::to_string(row * 37 % 100000) + "." + std::to_string(row % 100);
      line += ",2024-03-" + std::to_string(10 + row % 18) + "T12:34:56Z,";
      line += (row % 5 == 0) ? "\"said \"\"hello\"\" twice\"" : "";
      line += ",active\r\n";
      out << line;
      bytes += static_cast<std::int64_t>(line.size());
    }
  }
  ~Source() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }
};

const Source& source() {
  static const Source kMade;
  return kMade;
}

void BM_Survey(benchmark::State& state) {
  const Source& s = source();
  for (auto _ : state) {
    auto opened = File::Open(s.path, U',', rvane::generate::NeverStops(), rvane::store::TheSystem());
    if (!opened.ok()) state.SkipWithError(opened.error().Text().c_str());
    benchmark::DoNotOptimize(opened);
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_Survey)->Unit(benchmark::kMillisecond);

void BM_SurveyAndRead(benchmark::State& state) {
  const Source& s = source();
  for (auto _ : state) {
    auto opened = File::Open(s.path, U',', rvane::generate::NeverStops(), rvane::store::TheSystem());
    if (!opened.ok()) {
      state.SkipWithError(opened.error().Text().c_str());
      break;
    }
    rvane::dataset::Record record;
    std::int64_t records = 0;
    for (;;) {
      auto next = (*opened)->Next(record);
      if (!next.ok()) {
        state.SkipWithError(next.error().Text().c_str());
        break;
      }
      if (!*next) break;
      ++records;
    }
    benchmark::DoNotOptimize(records);
  }
  // Two passes over the file.
  state.SetBytesProcessed(state.iterations() * s.bytes * 2);
}
BENCHMARK(BM_SurveyAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
