# Helpers that keep every folder's CMakeLists.txt down to a few lines.

# rvane_library(<name> SOURCES <files...> [DEPS <targets...>])
# One static library per source folder, named rvane_<name>; every folder includes from src/.
function(rvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(rvane_${name} STATIC ${ARG_SOURCES})
  target_include_directories(rvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(rvane_${name} PRIVATE ${RVANE_WARNINGS} ${RVANE_COVERAGE})
  target_link_libraries(rvane_${name} PUBLIC ${ARG_DEPS})
endfunction()

# rvane_test(<name> SOURCES <files...> [DEPS <targets...>])
# One GoogleTest binary per folder; each test case is its own CTest entry.
function(rvane_test name)
  if(NOT RVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${RVANE_WARNINGS})
  # In a fuzz build the tests are there to run the libraries under the sanitizers: their own
  # code, unoptimised, compiles three times as fast, and runs as fast as the tests need.
  if(RVANE_FUZZ)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE RVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  add_dependencies(unit ${name})
endfunction()

# rvane_fuzz(<name> SOURCES <files...> [DEPS <targets...>])
# A libFuzzer target, built only with RVANE_FUZZ and then also by the target "fuzz". Its corpus
# sits beside it in fuzz/corpus; scripts/fuzz.sh runs every target from a copy of its corpus.
function(rvane_fuzz name)
  if(NOT RVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${RVANE_WARNINGS} ${RVANE_COVERAGE})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_dependencies(fuzz ${name})
endfunction()

# rvane_embed(<name> NAMESPACE <ns> BASE <dir> FILES <files...>)
# Turns files into byte arrays inside a static library rvane_<name>. The generated header
# <name>.h declares Find(path) and Files() in namespace <ns>; a path is the file's name
# relative to BASE, with forward slashes.
function(rvane_embed name)
  cmake_parse_arguments(ARG "" "NAMESPACE;BASE" "FILES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${name})
  set(relative)
  foreach(file ${ARG_FILES})
    file(RELATIVE_PATH rel ${ARG_BASE} ${file})
    list(APPEND relative ${rel})
  endforeach()
  add_custom_command(
    OUTPUT ${out}/${name}.cpp ${out}/${name}.h
    COMMAND rvane_embedgen ${out} ${name} ${ARG_NAMESPACE} ${ARG_BASE} ${relative}
    DEPENDS rvane_embedgen ${ARG_FILES}
    COMMENT "Embedding ${name}"
    VERBATIM)
  add_library(rvane_${name} STATIC ${out}/${name}.cpp)
  target_include_directories(rvane_${name} PUBLIC ${out} ${PROJECT_SOURCE_DIR}/src)
endfunction()

# rvane_compiled(<tool> <out-file> SOURCES <files...> DEPS <targets...> COMMENT <text>)
# A build-time tool rvane_<tool>, built from the folder's own reading code, that writes the
# source out-file of what it read; a library lists out-file among its sources.
function(rvane_compiled tool out)
  cmake_parse_arguments(ARG "" "COMMENT" "SOURCES;DEPS" ${ARGN})
  add_executable(rvane_${tool} ${ARG_SOURCES})
  target_compile_options(rvane_${tool} PRIVATE ${RVANE_WARNINGS})
  target_link_libraries(rvane_${tool} PRIVATE ${ARG_DEPS})
  add_custom_command(
    OUTPUT ${out}
    COMMAND rvane_${tool} ${out}
    DEPENDS rvane_${tool}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
endfunction()
