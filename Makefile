# Thin wrapper around CMake. Every target installs missing packages first, so each
# works on a fresh Debian 12 machine.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
NOGUI_BUILD ?= build-nogui
WERROR     ?= ON
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

# CI builds a fresh clone in a new folder each time: relative paths let the cache hit.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

LAUNCHER := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

.PHONY: all deps configure build test run bench asan tsan nogui clean format fuzz package

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DMIRASTEL_WERROR=$(WERROR) $(LAUNCHER) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# ctest's own report, then its summary line once more as the last line of the output.
CTEST_REPORT = status=0; $(1) > $(2) 2>&1 || status=$$?; cat $(2); \
	grep -E 'tests passed|tests failed' $(2) | tail -n 1; exit $$status

test: build
	@$(call CTEST_REPORT,ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS),$(BUILD)/ctest.log)

# Only what it runs: the editor, the command-line tool and the plug-ins (make test builds the rest).
run: configure
	@echo "Building the editor, mirastel-cli and the plug-ins into $(BUILD)/bin ..."
	@cmake --build $(BUILD) -j $(JOBS) --target programs
	@scripts/run-editor.sh $(BUILD)

# The Debian packages mirastel and mirastel-dev into $(BUILD)/packages, checked by lintian.
package: build
	@rm -rf $(BUILD)/packages
	@cd $(BUILD) && cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(BUILD)/packages/*.deb
	@lintian --fail-on error $(BUILD)/packages/*.deb

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done
	@for s in bench/*.sh; do [ -x "$$s" ] && "$$s" $(BUILD) || true; done

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DMIRASTEL_WERROR=$(WERROR) -DMIRASTEL_SANITIZE=ON $(LAUNCHER) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target core_tests
	@$(call CTEST_REPORT,ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --test-dir $(ASAN_BUILD) -L core --output-on-failure -j $(JOBS),$(ASAN_BUILD)/ctest.log)

# The threaded tests (those registered THREADED) under ThreadSanitizer; any report fails them.
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRASTEL_GUI=OFF \
		-DMIRASTEL_WERROR=$(WERROR) -DMIRASTEL_TSAN=ON $(LAUNCHER) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target threaded_tests
	@$(call CTEST_REPORT,TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
		ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS),$(TSAN_BUILD)/ctest.log)

# The core libraries configured without the Qt targets: proof that the core needs no Qt.
nogui: deps
	@cmake -S . -B $(NOGUI_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRASTEL_GUI=OFF \
		-DMIRASTEL_WERROR=$(WERROR) $(LAUNCHER) >/dev/null
	@cmake --build $(NOGUI_BUILD) -j $(JOBS) --target core_libraries

format:
	@git ls-files '*.cpp' '*.h' '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(NOGUI_BUILD)

fuzz:
	@scripts/install-deps fuzz
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRASTEL_FUZZ=ON \
		-DMIRASTEL_GUI=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
