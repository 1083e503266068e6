# The front door: every target configures and builds what it needs.
ARGS ?=
JOBS ?= $(shell nproc)
WINDOWS_TOOLCHAIN = -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

.PHONY: run release test linux-test fuzz-build fuzz-test fuzz bench windows windows-test clean

run: release
	./build/release/drivlet $(ARGS)

release:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF
	cmake --build build/release -j $(JOBS)

# Every suite: Linux (with sanitizers), short fixed-seed fuzz runs, then
# Windows (under Wine).
test: linux-test fuzz-test windows-test

# The end-to-end suite also runs the static release binary in fake system roots.
linux-test: release
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug -DDRIVLET_SANITIZE=ON \
		-DDRIVLET_STATIC_BINARY=$(CURDIR)/build/release/drivlet
	cmake --build build/debug -j $(JOBS)
	ctest --test-dir build/debug --output-on-failure

fuzz-build:
	cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DDRIVLET_FUZZ=ON -DDRIVLET_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS)

fuzz-test: fuzz-build
	ctest --test-dir build/fuzz --output-on-failure

# Each libFuzzer target for 60 seconds.
fuzz: fuzz-build
	for target in mountinfo wide_text render options; do \
		build/fuzz/fuzz/$${target}_fuzz -max_total_time=60 build/fuzz/fuzz/corpus/$$target \
			fuzz/seeds/$$target || exit 1; \
	done

bench:
	bench/run.sh

windows:
	tools/windows-toolchain.sh
	cmake -S . -B build/windows $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF
	cmake --build build/windows -j $(JOBS)

windows-test:
	@tools/windows-toolchain.sh; status=$$?; \
	if [ $$status -eq 3 ]; then exit 0; elif [ $$status -ne 0 ]; then exit $$status; fi; \
	cmake -S . -B build/windows-test $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Debug && \
	cmake --build build/windows-test -j $(JOBS) && \
	ctest --test-dir build/windows-test --output-on-failure

clean:
	rm -rf build
