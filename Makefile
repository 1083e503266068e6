# The front door: every target configures and builds what it needs.
ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: run release test linux-test windows windows-test bench fuzz clean

run: release
	./build/release/drivlet $(ARGS)

release:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DDRIVLET_TESTS=OFF
	cmake --build build/release -j $(JOBS)

test: linux-test

linux-test:
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug -DDRIVLET_SANITIZE=ON
	cmake --build build/debug -j $(JOBS)
	ctest --test-dir build/debug --output-on-failure

clean:
	rm -rf build
