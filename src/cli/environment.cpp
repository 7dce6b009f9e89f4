/*
 * The process's arguments, output descriptors and colour facts are gathered into one Environment.
 */
#include "cli/environment.h"

#include <csignal>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace rvane::cli {

namespace {

bool isCharacterDevice(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return S_ISCHR(st.st_mode);
}

// fstat fails on a closed descriptor, which is how a missing standard error is told from an open
// one.
bool streamOpen(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0;
}

}  // namespace

Environment FromProcess(int argc, char** argv) {
  // Static because the returned Environment keeps pointers to both sinks after this function ends.
  static json::FdSink out(STDOUT_FILENO);
  static json::FdSink err(STDERR_FILENO);

  Environment env;
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  for (int i = 1; i < argc; ++i) env.Args.emplace_back(argv[i]);
  env.Stdout = &out;
  env.Stderr = streamOpen(STDERR_FILENO) ? &err : nullptr;
  env.StderrIsTerminal = isCharacterDevice(STDERR_FILENO);
  const char* noColor = std::getenv("NO_COLOR");
  env.NoColorRequested = noColor != nullptr && noColor[0] != '\0';
  return env;
}

}  // namespace rvane::cli
