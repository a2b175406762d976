# make build | run | test | demo | bench | fuzz | tsan
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = gzip_decoder pattern_dialect design_page category_pages catalogue ini cookie_file upload_answer
JOBS ?= 2
CMAKE_FLAGS ?=
# Our builds treat warnings as errors; a plain cmake configure leaves them warnings.
CONFIGURE_FLAGS = -DORNAVEL_WERROR=ON $(CMAKE_FLAGS)

.PHONY: deps build run test demo bench screenshot clean fuzz fuzz-build tsan FORCE

deps:
	./scripts/install-deps

# Holds the flags of the last configure; rewritten only when they change, so that a change of
# CMAKE_FLAGS configures again and an unchanged one does not.
$(BUILD)/configure-flags: FORCE
	@mkdir -p $(BUILD)
	@echo '$(CONFIGURE_FLAGS)' | cmp -s - $@ || echo '$(CONFIGURE_FLAGS)' > $@

$(BUILD)/build.ninja: $(BUILD)/configure-flags
	cmake -S . -B $(BUILD) -G Ninja $(CONFIGURE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j$(JOBS)

run: build
	BUILD=$(BUILD) ./scripts/run-demo

# Unit, integration and GUI suites, then unit and integration again under ASan and UBSan with every
# fuzz target over its corpus, then integration and GUI under TSan. GUI tests run one at a time:
# each starts its own web engine processes. The screen is large enough for the main window, whose
# screenshots the GUI suite takes.
test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L 'unit|integration'
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L gui
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DORNAVEL_SANITIZE=ON -DORNAVEL_GUI=OFF $(CONFIGURE_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j$(JOBS) -L 'unit|integration|fuzz'
	$(MAKE) tsan

# The fuzz targets need clang's libFuzzer; the build refuses any other compiler.
fuzz-build: deps
	@command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (make deps installs it)" >&2; exit 1; }
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DORNAVEL_FUZZ=ON -DORNAVEL_GUI=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers

# Each target for FUZZ_SECONDS, starting from its corpus in tests/fuzz/corpus. Inputs that reach new
# code are kept in $(FUZZ_BUILD)/corpus/<target>; a crash stops the run and is written to
# $(FUZZ_BUILD)/crashes/<target>-crash-... (add it to tests/fuzz/corpus/<target> once mended).
fuzz: fuzz-build
	mkdir -p $(FUZZ_BUILD)/crashes
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  $(FUZZ_BUILD)/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- \
	    $(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

# The integration and GUI suites under ThreadSanitizer (gcc). Suppressions cover third-party code
# only: see tests/tsan.supp.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DORNAVEL_TSAN=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target integration_tests gui_tests ornavel
	cd $(TSAN_BUILD) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j$(JOBS) -L integration
	cd $(TSAN_BUILD) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
	  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L gui

demo: build
	BUILD=$(BUILD) ./scripts/run-demo

# The README's screenshot of the window after a demo publish, retaken under Xvfb.
screenshot: build
	BUILD=$(BUILD) ./scripts/take-screenshot

bench: build
	for b in $(BUILD)/bin/bench_*; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
