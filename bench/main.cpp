// The main of every benchmark binary that has none of its own: Google Benchmark's, after the
// note on the library's build (library_note.h).
#include <benchmark/benchmark.h>

#include "library_note.h"

int main(int argc, char** argv) {
  rvane::bench::NoteDebugLibrary();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
