#include "library_note.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

namespace rvane::bench {

void NoteDebugLibrary() {
  // The library's own context block is the only place it tells how it was built.
  std::ostringstream context;
  benchmark::BenchmarkReporter::PrintBasicContext(&context, benchmark::BenchmarkReporter::Context());
  if (context.str().find("built as DEBUG") == std::string::npos) return;
  std::cerr << "note: the warning below that the library was built as DEBUG is about the system's Google Benchmark "
               "library, whose build only times the runs; the code measured here is this project's "
            << RVANE_BENCH_BUILD << " build\n";
}

}  // namespace rvane::bench
