#include "cli/run.h"
namespace rvane::cli { int Main(int, char**) { return 0; } }
