// Process entry only: everything else lives in the command line.
#include "cli/run.h"

int main(int argc, char** argv) { return rvane::cli::Main(argc, argv); }
