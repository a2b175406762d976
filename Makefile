# make build | run | test | demo | bench
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: deps build run test demo bench screenshot clean

deps:
	./scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j$(JOBS)

run: build
	BUILD=$(BUILD) ./scripts/run-demo

# Unit, integration and GUI suites, then unit and integration again under ASan and UBSan.
# GUI tests run one at a time: each starts its own web engine processes. The screen is large enough
# for the main window, whose screenshots the GUI suite takes.
test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L 'unit|integration'
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L gui
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DORNAVEL_SANITIZE=ON -DORNAVEL_GUI=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j$(JOBS) -L 'unit|integration'

demo: build
	BUILD=$(BUILD) ./scripts/run-demo

# The README's screenshot of the window after a demo publish, retaken under Xvfb.
screenshot: build
	BUILD=$(BUILD) ./scripts/take-screenshot

bench: build
	for b in $(BUILD)/bin/bench_*; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
