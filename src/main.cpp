// Process entry only: everything else lives in the tool's dispatch and the commands below it.
#include "cli/environment.h"
#include "tool/dispatch.h"

int main(int argc, char** argv) {
  rvane::cli::Environment environment = rvane::cli::FromProcess(argc, argv);
  return rvane::tool::Run(environment);
}
