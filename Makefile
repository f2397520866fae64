# Two commands on a fresh Debian machine: `make run` and `make test`.
# Both install what is missing, configure and build; then open the window
# or run every test.

BUILD_DIR ?= build
# clang's build: the tests under the sanitizers and the fuzz targets.
SANITIZE_DIR ?= build-sanitize
SANITIZERS ?= address,undefined
JOBS ?= $(shell nproc)
# Ninja keeps every core busy where Makefiles wait on one target's steps.
GENERATOR ?= Ninja
PREFIX ?= /usr/local
# ON makes every compiler warning an error (CI's build); the build folder is
# reconfigured whenever the value differs from the one it was built with.
WARNINGS_AS_ERRORS ?= OFF

.PHONY: all deps configure build run test configure-sanitize test-sanitize bench bench-quality fuzz install package format format-check clean

all: build

deps:
	@bash scripts/install-deps.sh

# A build folder that another generator made (an earlier checkout's
# Makefiles) is configured afresh; its objects are rebuilt.
forget_other_generator = @if [ -f $(1)/CMakeCache.txt ] && \
	  ! grep -qx 'CMAKE_GENERATOR:INTERNAL=$(GENERATOR)' $(1)/CMakeCache.txt; then \
	  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; fi

# Configures $(BUILD_DIR) unless it already has these values. $(1) is ON for
# install and package, which build only what they install (no tests, no
# benchmarks), OFF for the rest; the objects they share are built once.
define configure_build
	$(call forget_other_generator,$(BUILD_DIR))
	@grep -qsx 'CMAKE_COMPILE_WARNING_AS_ERROR:BOOL=$(WARNINGS_AS_ERRORS)' $(BUILD_DIR)/CMakeCache.txt \
	  && grep -qsx 'UNVEIL_PROGRAMS_ONLY:BOOL=$(1)' $(BUILD_DIR)/CMakeCache.txt \
	  || cmake -S . -B $(BUILD_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	       -DCMAKE_COMPILE_WARNING_AS_ERROR:BOOL=$(WARNINGS_AS_ERRORS) -DUNVEIL_PROGRAMS_ONLY:BOOL=$(1)
endef

configure: deps
	$(call configure_build,OFF)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	./$(BUILD_DIR)/app/unveil

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel $(JOBS)

# clang's build in $(SANITIZE_DIR), one for the tests under the sanitizers
# and for the fuzz targets: every library with AddressSanitizer,
# UndefinedBehaviorSanitizer (SANITIZERS) and libFuzzer's coverage
# instrumentation, the code under test at -O1 with debugging information, the
# tests' own code at -O0 (tests/CMakeLists.txt). clang builds it in two thirds
# of GCC's time, and the project then compiles with both.
configure-sanitize: deps
	$(call forget_other_generator,$(SANITIZE_DIR))
	@grep -qsx 'UNVEIL_FUZZ:BOOL=ON' $(SANITIZE_DIR)/CMakeCache.txt \
	  && grep -qsx 'UNVEIL_SANITIZERS:STRING=$(SANITIZERS)' $(SANITIZE_DIR)/CMakeCache.txt \
	  || cmake -S . -B $(SANITIZE_DIR) -G $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ \
	       -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DUNVEIL_SANITIZE=ON \
	       -DUNVEIL_SANITIZERS=$(SANITIZERS) -DUNVEIL_FUZZ=ON -DUNVEIL_BUILD_BENCH=OFF

# Every test again, in clang's build.
test-sanitize: configure-sanitize
	cmake --build $(SANITIZE_DIR) --parallel $(JOBS)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel $(JOBS)

bench: build
	bash scripts/run-benchmarks.sh $(BUILD_DIR)

# How close unveil-cli and its peers come to the true scene of real photos
# under known layers (bench/quality/quality_benchmark.py); about half an hour.
bench-quality: build
	@bash scripts/install-deps.sh --quality-bench
	/usr/bin/python3 bench/quality/quality_benchmark.py $(BUILD_DIR)/cli/unveil-cli \
	  $(BUILD_DIR)/bench-quality --json $(BUILD_DIR)/bench-quality/scores.json

# Every fuzz target (fuzz/) for FUZZ_SECONDS seconds each, side by side on
# the cores, built in clang's build; its seeds, corpus and findings are in
# $(SANITIZE_DIR)/fuzz/.
FUZZ_SECONDS ?= 60
fuzz: configure-sanitize
	cmake --build $(SANITIZE_DIR) --target fuzz_targets --parallel $(JOBS)
	bash fuzz/run.sh $(SANITIZE_DIR)/fuzz $(FUZZ_SECONDS)

# The programs and their desktop files under $(PREFIX) (root for /usr/local).
install: deps
	$(call configure_build,ON)
	cmake --build $(BUILD_DIR) --parallel $(JOBS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package of the same files, $(BUILD_DIR)/unveil_<version>_<arch>.deb.
package: deps
	$(call configure_build,ON)
	cmake --build $(BUILD_DIR) --parallel $(JOBS)
	cmake --build $(BUILD_DIR) --target package

# Every C++ source and header that git has or would add (tracked, or new and
# not ignored), NUL-separated so that no name is split; outside a git
# checkout, a failure rather than nothing checked.
FORMAT_SOURCES = git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'

format: deps
	@git rev-parse --is-inside-work-tree >/dev/null
	$(FORMAT_SOURCES) | xargs -0 clang-format -i

# Fails, naming each place, when any source differs from what format would make.
format-check: deps
	@git rev-parse --is-inside-work-tree >/dev/null
	$(FORMAT_SOURCES) | xargs -0 clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
