# The two commands of the README. Both install what is missing, configure and build first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
ARGS ?=
SERVE_ARGS ?=
CHECK_DIR ?= build-check
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
SANITIZER_CC ?= clang
SANITIZER_CXX ?= clang++

.PHONY: all deps configure build play serve test check fuzz bench package package-test references clean

all: build

deps:
	@bash scripts/deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The game, with a local polestrike-server on the leaderboard's loopback address when none
# answers there (stopped again when the game quits).
play: build
	@bash scripts/play $(BUILD_DIR) $(ARGS)

# The service alone, in the foreground; Ctrl-C stops it.
serve: build
	@./$(BUILD_DIR)/polestrike-server serve $(SERVE_ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The test suite and the replay of every fuzz corpus under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own holding only what the tests run.
check: deps
	@cmake -S . -B $(CHECK_DIR) -DPOLESTRIKE_SANITIZE=ON -DCMAKE_C_COMPILER=$(SANITIZER_CC) \
	  -DCMAKE_CXX_COMPILER=$(SANITIZER_CXX) > /dev/null
	@cmake --build $(CHECK_DIR) -j $(JOBS) --target check_build
	@JOBS=$(JOBS) bash scripts/check.sh $(CHECK_DIR)

# Every fuzz target for FUZZ_SECONDS seconds (libFuzzer, clang), JOBS at a time; see fuzz/run.sh.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DPOLESTRIKE_FUZZ=ON -DCMAKE_C_COMPILER=$(SANITIZER_CC) \
	  -DCMAKE_CXX_COMPILER=$(SANITIZER_CXX) > /dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_DIR)

bench: build
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@bash bench/run.sh $(BUILD_DIR)

# The Debian packages (polestrike, polestrike-server) in $(BUILD_DIR).
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

# The visual check's reference pictures written anew from the program as it is now, after a
# change to a screen that is meant (look at them before committing).
references: build
	@cd $(BUILD_DIR) && POLESTRIKE_UPDATE_REFERENCES=1 ctest -j $(JOBS) -R '^Tours/VisualCheck' --output-on-failure

# Installs the packages on a clean Debian (debootstrap, as root), plays them there and purges them.
package-test: package
	@bash packaging/test-package.sh $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(CHECK_DIR) $(FUZZ_DIR)
