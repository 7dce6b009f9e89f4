# The registry of generators, dispatch and the list-backed generators.
rvane_library(values
  SOURCES registry_placeholder.cpp
  DEPS rvane_valueparts rvane_generate rvane_corpus rvane_pl rvane_intl rvane_us rvane_provider
       rvane_recipe rvane_capability rvane_seed rvane_fault)
