#pragma once
// A note for the reader of a benchmark's output: Debian's Google Benchmark library is built
// without NDEBUG, so every run prints that the "Library was built as DEBUG", which reads as if
// the project's own build were. Where the library says so, this says whose build that is and
// what this one is, on standard error before the run.

namespace rvane::bench {

void NoteDebugLibrary();

}  // namespace rvane::bench
