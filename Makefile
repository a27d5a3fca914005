# The two commands of the README. Both install what is missing, configure and build first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
ARGS ?=
SERVE_ARGS ?=

.PHONY: all deps configure build play serve test bench package references clean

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

clean:
	@rm -rf $(BUILD_DIR)
