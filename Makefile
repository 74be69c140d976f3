# mirano: the two commands a new machine needs.
#   make demo   install what is missing, build, and plot the bundled example
#   make test   install what is missing, build, and run every test: in the
#               developers' build, in a Release build, under AddressSanitizer
#               and UndefinedBehaviorSanitizer, and the fuzz targets briefly
# Every build here treats compiler warnings as errors (MIRANO_WERROR); a plain
# CMake build does not. A build directory is configured again when this file
# changes.
JOBS ?= $(shell nproc)
BUILD := build
RELEASE := build-release
ASAN := build-asan
FUZZ := build-fuzz
CMAKE := cmake -G Ninja -Wno-dev -DMIRANO_WERROR=ON

.PHONY: all deps build build-release build-asan build-fuzz demo readme-pictures test test-normal test-release test-asan test-fuzz bench clean install

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: Makefile
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@touch $@

$(RELEASE)/build.ninja: Makefile
	$(CMAKE) -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	@touch $@

$(ASAN)/build.ninja: Makefile
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DMIRANO_SANITIZE=ON
	@touch $@

$(FUZZ)/build.ninja: Makefile
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRANO_TESTS=OFF -DMIRANO_FUZZ=ON
	@touch $@

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-release: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)

build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

build-fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)/src/cli/mirano

# The README's pictures, from the demo's pages.
readme-pictures: demo
	@scripts/readme-pictures $(BUILD)/demo/demo.eps

test: test-normal test-release test-asan test-fuzz

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-release: build-release
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)

test-fuzz: build-fuzz
	@scripts/fuzz-seeds $(FUZZ)/fuzz

bench: deps
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRANO_BENCH=ON -DMIRANO_TESTS=OFF
	cmake --build build-bench -j $(JOBS)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(RELEASE) $(ASAN) $(FUZZ) build-bench
