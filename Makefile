# make run   — set up, build and start BrindleWick
# make test  — set up, build and run every test (GUI tests headless under Xvfb)
# make bench — build and run the benchmarks
# make docs-shots — redraw the README's pictures into docs/
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test bench docs-shots clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/src/app/brindlewick

# -noreset: without it Xvfb resets whenever its last client leaves, and a
# test that opens a window at that moment cannot connect.
test: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" ctest --output-on-failure -j$(JOBS)

# The start-up benchmark runs the whole program in a window: without a
# display, the benchmarks run under Xvfb (Mesa's software renderer).
bench: build
	@if [ -n "$$DISPLAY" ]; then cmake --build $(BUILD) --target bench; \
	else xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" cmake --build $(BUILD) --target bench; fi

# The program draws them itself over a fixture workspace, under Xvfb.
docs-shots: build
	mkdir -p docs
	cd $(BUILD) && BW_DOCS_SHOTS_DIR=$(CURDIR)/docs xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" \
		ctest -R ReadmeShots --output-on-failure

clean:
	rm -rf $(BUILD)
