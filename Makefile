# The front door: every target configures and builds what it needs.
ARGS ?=
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
WINDOWS_TOOLCHAIN = -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
ARM64_TOOLCHAIN = -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake

.PHONY: run release install test linux-test fuzz-build fuzz-test fuzz bench windows windows-test \
	linux-arm64 arm64-test dist dist-test clean

run: release
	./build/release/drivlet $(ARGS)

release:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF
	cmake --build build/release -j $(JOBS)

install: release
	DESTDIR=$(DESTDIR) cmake --install build/release --prefix $(PREFIX)

# Every suite: Linux (with sanitizers), short fixed-seed fuzz runs, Windows
# (under Wine), 64-bit ARM (under QEMU), then the release archives, built twice.
test: linux-test fuzz-test windows-test arm64-test dist-test

# The end-to-end suite also runs the static release binary in fake system roots.
linux-test: release
	@tools/skip-status.sh tools/linux-test-tools.sh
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

linux-arm64:
	tools/arm64-toolchain.sh
	cmake -S . -B build/linux-arm64 $(ARM64_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF
	cmake --build build/linux-arm64 -j $(JOBS)

# A cross build's suites, run through its emulator when its tools are there.
define cross_suites
	@tools/skip-status.sh tools/$(1).sh -- sh -ec '\
	cmake -S . -B build/$(2) $(3) -DCMAKE_BUILD_TYPE=Debug; \
	cmake --build build/$(2) -j $(JOBS); \
	ctest --test-dir build/$(2) --output-on-failure'
endef

windows-test:
	$(call cross_suites,windows-toolchain,windows-test,$(WINDOWS_TOOLCHAIN))

arm64-test:
	$(call cross_suites,arm64-toolchain,arm64-test,$(ARM64_TOOLCHAIN))

# The release archives, the Debian packages and their checksums, in dist/.
dist:
	tools/dist.sh

# Two release builds in two folders, at two times, must give the same bytes;
# then the packages are checked and installed. Skipped, as the cross suites
# are, when the release tools are missing.
dist-test:
	@tools/skip-status.sh tools/windows-toolchain.sh tools/arm64-toolchain.sh tools/dist-tools.sh \
		-- tests/dist/reproducible_test.sh

clean:
	rm -rf build dist
