# The registry of generators, dispatch and the list-backed generators. The Settings interface of
# recipeyaml and the Generators interface of validate, which Source meets, are header-only: the
# value source includes them and links neither reader nor use case.
rvane_library(values
  SOURCES lists.cpp registry.cpp schema.cpp source.cpp
  DEPS rvane_valueparts rvane_generate rvane_corpus rvane_pl rvane_intl rvane_us rvane_provider
       rvane_recipe rvane_capability rvane_seed rvane_fault)

rvane_test(values_test
  SOURCES lists_test.cpp pinned_test.cpp source_test.cpp
  DEPS rvane_values)

# The pinned picks of the list-backed generators and gender, recomputed from the word lists and
# the definition of a draw in plain Python.
if(RVANE_TESTS)
  add_test(NAME values_registry_reference
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/values/registry_reference.py
            ${CMAKE_CURRENT_SOURCE_DIR}/pinned_test.cpp ${PROJECT_SOURCE_DIR}/data/wordlists)
endif()
