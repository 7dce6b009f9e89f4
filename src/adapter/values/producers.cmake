# Composed values, typed fields and the countable domains behind them.
rvane_library(valueparts
  SOURCES parts_placeholder.cpp
  DEPS rvane_generate rvane_intl rvane_provider rvane_seed rvane_recipe rvane_fault ICU::uc ICU::i18n)
