#pragma once
namespace rvane::cli { int Main(int argc, char** argv); }
