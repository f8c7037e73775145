# Entry points for a fresh Debian 12 machine: `make run` and `make test`; `make fuzz` runs the
# fuzz targets (clang) for FUZZ_SECONDS each.
JOBS ?= $(shell nproc)
RUN_DIR  := build/run
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
GENERATOR := -G Ninja
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR ?= $(HOME)/.cache/ccache
# Paths relative to the checkout, so another clone of the tree reuses the cache.
export CCACHE_BASEDIR ?= $(CURDIR)
# Debug builds would hash the build folder too, so another clone would miss every object.
export CCACHE_NOHASHDIR ?= 1

.PHONY: deps run test bench fuzz build-run build-test build-fuzz clean

deps:
	@bash scripts/install-deps

build-run: deps
	cmake -S . -B $(RUN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDMX_BUILD_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)

run: build-run
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(RUN_DIR)/bin/duskmeadowx; \
	else \
	  echo "no display: starting under Xvfb"; \
	  xvfb-run -a -s "-screen 0 1600x1000x24" $(RUN_DIR)/bin/duskmeadowx; \
	fi

build-test: deps
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1 -gz" -DDMX_SANITIZE=ON \
	  -DDMX_SHARED_LIBS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	python3 scripts/check-layers
	python3 scripts/check-picture-paths
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DDMX_BUILD_TESTS=OFF -DDMX_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@bash bench/run-all.sh $(BENCH_DIR)

# libFuzzer needs clang; every library is built again with its coverage hooks and sanitizers.
build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O2 -g1 -gz" \
	  -DDMX_BUILD_FUZZ=ON -DDMX_BUILD_TESTS=OFF -DDMX_SHARED_LIBS=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target dmx_fuzz_all

fuzz: build-fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz.sh $(FUZZ_DIR)

clean:
	rm -rf build
