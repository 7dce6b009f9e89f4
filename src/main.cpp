// Process entry only: everything else lives in the command line.
#include "cli/environment.h"

int main(int argc, char** argv) {
  rvane::cli::Environment environment = rvane::cli::FromProcess(argc, argv);
  return rvane::cli::Run(environment);
}
