# Composed values, typed fields and the countable domains behind them.
rvane_library(valueparts
  SOURCES typed.cpp composed.cpp domains.cpp
  DEPS rvane_generate rvane_intl rvane_provider rvane_seed rvane_recipe rvane_fault ICU::uc ICU::i18n)

rvane_test(valueparts_test
  SOURCES typed_test.cpp composed_test.cpp domains_test.cpp
  DEPS rvane_valueparts)

# The pinned draws of the tests, recomputed from the seed's definition in plain Python.
if(RVANE_TESTS)
  add_test(NAME valueparts_reference
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/values/producers_reference.py
            ${CMAKE_CURRENT_SOURCE_DIR})
endif()

# A first measure of the producers' cost, until the registry's benchmark takes them over.
if(RVANE_BENCH)
  add_executable(valueparts_bench producers_bench_draft.cpp)
  target_compile_options(valueparts_bench PRIVATE ${RVANE_WARNINGS})
  target_link_libraries(valueparts_bench PRIVATE rvane_valueparts benchmark::benchmark_main)
endif()
