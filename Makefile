# mirano: the two commands a new machine needs.
#   make demo   install what is missing, build, and plot the bundled example
#   make test   install what is missing, build, and run every test: in the
#               developers' build, in a Release build, under AddressSanitizer
#               and UndefinedBehaviorSanitizer, built with clang (under the
#               sanitizers too, where the fuzz targets run briefly), the
#               tests of engines on many threads under ThreadSanitizer, the
#               Debian package, the README on a clean clone, and the
#               README's corpus recipes over ssh and on Slurm (make
#               test-cluster)
# make test treats compiler warnings as errors (MIRANO_WERROR) in every build
# it uses; make demo, build, install and package do not, so that a newer
# compiler's new warning stops no one who only builds. A build directory keeps
# the setting it has: one that make test has used goes on treating warnings as
# errors, so that make and make test in turn build nothing twice (make clean
# starts over). A build directory is configured again when this file changes.
JOBS ?= $(shell nproc)
BUILD := build
RELEASE := build-release
ASAN := build-asan
CLANG := build-clang
TSAN := build-tsan
CMAKE := cmake -G Ninja -Wno-dev

.PHONY: all deps build build-release build-asan build-clang build-tsan demo gallery readme-pictures test test-normal test-release test-asan test-clang test-tsan test-fuzz bench clean install package test-package test-walkthrough format-check

# make test and its steps set werror: a directory they configure treats
# warnings as errors from the start, and one configured without is
# configured again with them before it is built.
werror :=
test: werror := ON
test-%: werror := ON
werror_option = $(if $(werror),-DMIRANO_WERROR=ON)
with_werror = $(if $(werror),@grep -qx 'MIRANO_WERROR:BOOL=ON' $(1)/CMakeCache.txt || $(CMAKE) -S . -B $(1) -DMIRANO_WERROR=ON)

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: Makefile
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(werror_option)
	@touch $@

$(RELEASE)/build.ninja: Makefile
	$(CMAKE) -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release $(werror_option)
	@touch $@

$(ASAN)/build.ninja: Makefile
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DMIRANO_SANITIZE=ON $(werror_option)
	@touch $@

# The clang build runs the tests under the sanitizers and builds the fuzz
# targets, which share its coverage instrumentation.
$(CLANG)/build.ninja: Makefile
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(CLANG) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRANO_FUZZ=ON $(werror_option)
	@touch $@

# ThreadSanitizer builds only the tests labelled tsan (engines on many
# threads, the window's read-out beside a run) and what they link.
$(TSAN)/build.ninja: Makefile
	$(CMAKE) -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRANO_TSAN=ON $(werror_option)
	@touch $@

build: deps $(BUILD)/build.ninja
	$(call with_werror,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

build-release: deps $(RELEASE)/build.ninja
	$(call with_werror,$(RELEASE))
	cmake --build $(RELEASE) -j $(JOBS)

build-asan: deps $(ASAN)/build.ninja
	$(call with_werror,$(ASAN))
	cmake --build $(ASAN) -j $(JOBS)

build-clang: deps $(CLANG)/build.ninja
	$(call with_werror,$(CLANG))
	cmake --build $(CLANG) -j $(JOBS)

build-tsan: deps $(TSAN)/build.ninja
	$(call with_werror,$(TSAN))
	cmake --build $(TSAN) -j $(JOBS) --target tsan-tests

# make demo builds the console program only, so a new user sees pages soon.
demo: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target mirano
	@scripts/demo $(BUILD)/src/cli/mirano

# The gallery's pictures and docs/gallery.md, from the demo's pages.
gallery: demo
	@tools/make_gallery.py --pictures $(BUILD)/demo

# The README's pictures, from the demo's pages.
readme-pictures: demo
	@scripts/readme-pictures $(BUILD)/demo/demo.eps

test: format-check test-normal test-release test-asan test-clang test-tsan test-fuzz test-package test-walkthrough test-cluster

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-release: build-release
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)

test-clang: build-clang
	cd $(CLANG) && ctest --output-on-failure -j $(JOBS)

test-tsan: build-tsan
	cd $(TSAN) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure -j $(JOBS) -L tsan

test-fuzz: build-clang
	@scripts/fuzz-seeds $(CLANG)/fuzz $(JOBS)

bench: deps
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRANO_BENCH=ON -DMIRANO_TESTS=OFF
	cmake --build build-bench -j $(JOBS)

# The fixed cost of a run (a one-sample page) against /bin/true.
.PHONY: bench-start-up
bench-start-up: bench
	cmake --build build-bench --target start_up_bench

# make install [PREFIX=/usr/local] [DESTDIR=...]: the Release build's programs,
# manual pages and examples (and the window application's desktop entry, icon
# and file types when it is built). make install and make package build only
# what they install (target dist: the programs, the compressed manual pages
# and changelog), no test program.
PREFIX ?= /usr/local
install: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target dist
	DESTDIR=$(DESTDIR) cmake --install $(RELEASE) --prefix $(PREFIX)

# The Debian packages of the Release build, one per program
# (build-release/mirano_VERSION_ARCH.deb and wmirano_VERSION_ARCH.deb),
# unpacked into a scratch root, run on the examples and checked with lintian
# by test-package, which make test runs where dpkg-deb is installed.
package: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target dist
	cd $(RELEASE) && cpack -G DEB
test-package: build-release
	@if command -v dpkg-deb >/dev/null 2>&1; then tests/release/package_test.sh $(RELEASE); \
	else echo "test-package: dpkg-deb is not installed; the package is not tested"; fi

# The README's corpus recipes over ssh (GNU parallel, with and without a
# shared directory) and as a Slurm job array, against an ssh server on
# 127.0.0.1 and a one-node cluster that the tests start and stop on this
# machine. Each says that it skips, and why, when not run as root or when
# its packages are missing.
.PHONY: test-cluster
test-cluster: build-release
	@tests/release/cluster_ssh_test.sh $(RELEASE)/src/cli/mirano .
	@tests/release/cluster_slurm_test.sh $(RELEASE)/src/cli/mirano .

# The README followed as a new user would, on a clean clone of the committed
# tree (uncommitted changes are not in it): make demo, the README's marked
# command blocks and the manual page's examples, each output checked.
test-walkthrough: deps
	@tests/release/walkthrough_test.sh . $(JOBS)

# The style of the C++ sources, checked by clang-format against .clang-format;
# generated sources keep the form their generator gives them.
FORMAT_DIRS := src tests fuzz bench tools
FORMAT_GENERATED := src/plot/font_table.cpp src/plot/colour_map_table.cpp
format-check: deps
	@files=$$(find $(FORMAT_DIRS) \( -name '*.cpp' -o -name '*.h' \) $(patsubst %,! -path %,$(FORMAT_GENERATED)) | sort); \
	clang-format --dry-run -Werror $$files

clean:
	rm -rf $(BUILD) $(RELEASE) $(ASAN) $(CLANG) $(TSAN) build-bench
