# For people: the README's two commands, the benchmarks and the fuzz targets. CI runs the test
# and fuzz targets too.
BUILD ?= build
CMAKE_FLAGS ?=

# Empty, make fuzz runs CI's gate: each target a fixed number of inputs from a fixed seed.
FUZZ_SECONDS ?=
FUZZ_RUNS ?=

.PHONY: deps tool build run test bench fuzz clean

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

# The tool alone, which is all the demo of run needs; the test binaries wait for make test.
tool: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target rvane

# Everything: the tool, the unit tests and the programs the whole-program tests run.
build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

# The README's walk-through, in its order, less what it leaves to try by hand: the version report,
# the shop recipe generated as CSV into out/shop (again on every run, so it replaces what an
# earlier run left there); generate, damage, verify: the clinic recipe damaged into out/damage
# with its manifest, the record of an application that does what the manifest says, and verify
# comparing the two; a few values of one generator; an example manifest compared with the record
# an application left of what it did; then the same loop over a CSV file the tool did not make,
# damaged by corrupt into out/corrupt.
run: tool
	./$(BUILD)/rvane --version
	./$(BUILD)/rvane generate examples/shop/recipe.yaml --out out/shop --overwrite
	./$(BUILD)/rvane generate examples/damage/recipe.yaml --out out/damage --overwrite --manifest markdown
	/usr/bin/python3 examples/damage/respond.py out/damage/expectation-manifest.json out/damage/response.json
	./$(BUILD)/rvane verify out/damage/expectation-manifest.json out/damage/response.json
	./$(BUILD)/rvane quick email --count 3 --seed demo
	./$(BUILD)/rvane verify examples/verify/expectation-manifest.json examples/verify/response.json
	./$(BUILD)/rvane corrupt --layers L2,L3 --rows 20% --out out/corrupt --overwrite examples/corrupt/contacts.csv
	/usr/bin/python3 examples/damage/respond.py out/corrupt/expectation-manifest.json out/corrupt/response.json
	./$(BUILD)/rvane verify out/corrupt/expectation-manifest.json out/corrupt/response.json

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$$(nproc)

# Every benchmark in bench/, each beside its yardstick. RVANE_BENCH_LARGE=1 also times the keyed
# tables at 10,000,000 rows, some minutes more.
bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRVANE_TESTS=OFF -DRVANE_BENCH=ON
	cmake --build $(BUILD)-bench
	for b in $(BUILD)-bench/bench/*_bench; do $$b; done

# The libFuzzer targets, built with clang and both sanitizers apart from the gcc build, each run
# from a scratch copy of its corpus for the inputs CI runs, or for FUZZ_RUNS inputs, or for
# FUZZ_SECONDS; any finding fails, with its input shown.
fuzz: deps
	CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DRVANE_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-fuzz --target fuzz
	bash scripts/fuzz.sh $(BUILD)-fuzz $(if $(FUZZ_SECONDS),--seconds $(FUZZ_SECONDS)) $(if $(FUZZ_RUNS),--runs $(FUZZ_RUNS))

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz
