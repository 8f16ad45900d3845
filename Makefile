# A thin front over the CMake presets (CMakePresets.json): `make run` plays, `make test` builds
# and runs every test. Each target here is one or two cmake, ctest or script calls.
SHELL := bash
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20
FONT_SCALE ?= 4
PICTURES_DIR ?= docs/pictures
# Debian's emscripten runs its JavaScript tools with the system node, whose modules (acorn,
# terser) live outside node's default search path.
export NODE_PATH := /usr/share/nodejs

.PHONY: all build run test sanitize bench bench-sessions fuzz font-sheet pictures reference-digests package \
        package-test web web-icons web-test web-measure windows windows-package windows-test \
        windows-icon windows-measure window-measure clean

all: build

build/CMakeCache.txt:
	cmake --preset default $(CMAKE_FLAGS)

build: build/CMakeCache.txt
	cmake --build --preset default -j $(JOBS)

# Builds the program alone, then plays: make run ARGS=--terminal
run: build/CMakeCache.txt
	cmake --build --preset default -j $(JOBS) --target runes
	build/runes $(ARGS)

test: build
	ctest --preset default -j $(JOBS) | tee build/ctest-summary.txt; status=$${PIPESTATUS[0]}; \
	  tools/skipped_tests.sh build build/ctest-summary.txt || status=1; exit $$status

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake --preset sanitize $(CMAKE_FLAGS)
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS) | tee build-sanitize/ctest-summary.txt; status=$${PIPESTATUS[0]}; \
	  tools/skipped_tests.sh build-sanitize build-sanitize/ctest-summary.txt || status=1; exit $$status

bench: build
	build/bench/bench_foundation
	build/bench/bench_terminal
	bench/terminal_wait.sh build/runes
	build/bench/bench_text_latency build/runes tests/platform/text/whole_game.txt \
	  tests/platform/text/whole_game_keys.txt

# The window's first frame, step by step, beside a plain SDL program on Xvfb and in a nested
# Weston (bench/first_frame.sh), then the scaler's tables and a first scale at the window's size.
window-measure: build
	bench/first_frame.sh build
	build/bench/bench_window_scaling --benchmark_filter='(PrecomputeForASize|WholeFrame)/width:(1280|2560)/'

# Many games at once on pseudo-terminals, then a few through sshd: make bench-sessions
# SESSIONS="10 100 500" (bench/sessions.sh).
SESSIONS ?= 10 100 500
bench-sessions: build
	bench/sessions.sh build/runes build/bench/bench_sessions $(SESSIONS)

# Every libFuzzer target for FUZZ_SECONDS each (needs clang and libclang-rt-14-dev).
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	tools/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS)

# The whole font magnified, for reviewing the glyphs by eye.
font-sheet: build
	build/runes-font-sheet docs/font-sheet.png $(FONT_SCALE)

# The README's pictures, made by the headless platform from one fixed script.
pictures: build
	tools/make_pictures.sh $(PICTURES_DIR) build/runes

# After a change to what a player sees that is meant: prints the table of reference digests as
# the game draws now, writes it over the kept one and names the rows that differ from the
# committed table.
REFERENCE_DIGESTS := tests/e2e/reference_digests.txt
reference-digests: build
	build/runes-reference-digests > $(REFERENCE_DIGESTS).new || { rm -f $(REFERENCE_DIGESTS).new; exit 1; }
	mv $(REFERENCE_DIGESTS).new $(REFERENCE_DIGESTS)
	cat $(REFERENCE_DIGESTS)
	@echo "reference-digests: against the committed table:"
	@git show HEAD:$(REFERENCE_DIGESTS) 2>/dev/null | awk -F '  +' '/^#/ {next} \
	  FILENAME == "-" {old[$$3] = $$1; next} \
	  !($$3 in old) {print "  new:   " $$3; ++n; next} \
	  old[$$3] != $$1 {print "  moved: " $$3; ++n} {delete old[$$3]} \
	  END {for (name in old) {print "  gone:  " name; ++n} if (!n) print "  no row differs"}' \
	  - $(REFERENCE_DIGESTS)

# The Debian package, built by CPack from the release build: build/runes_VERSION_ARCH.deb.
package: build
	cd build && cpack -G DEB

# Lints each package (lintian, warnings fail), installs it with apt-get, plays the installed
# program headless, removes it again.
package-test: package
	tools/check_package.sh build

# The browser page (needs Debian's emscripten): a static folder in build-web/site.
# Configured again when the presets change, so that a new setting reaches an existing build.
build-web/CMakeCache.txt: CMakePresets.json
	emcmake cmake --preset web

web: build-web/CMakeCache.txt
	cmake --build --preset web -j $(JOBS)

# The page's icons, drawn by the native icon maker. They are kept in web/icons because the web
# build cannot run native tools; the browser tests hold them against a fresh drawing.
web-icons: build
	for size in 32 192 512; do build/tools/runes-make-icon web/icons/runes-$$size.png $$size; done

# The page in headless chromium against the native headless snapshots, and the key table. In CI
# a test file whose tools are missing fails at once (harness.mjs); this also fails on any test or
# suite that skipped, which the runner's "# skipped" leaves out for suites.
web-test: build web tests/web/node_modules/.package-lock.json
	cd tests/web && node --test | tee ../../build-web/web-test-summary.txt; status=$${PIPESTATUS[0]}; \
	  if [ "$${CI:-}" = true ] && grep -q '# SKIP' ../../build-web/web-test-summary.txt; then \
	    echo "In CI no browser test may skip: .ci/run installs what each one needs."; status=1; fi; \
	  exit $$status

# The page's size compressed, its load-to-title times, the CPU it uses while it waits and
# Lighthouse's scores (figures that move with the machine's load, not a test).
web-measure: web tests/web/node_modules/.package-lock.json
	node tests/web/measure.mjs

tests/web/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json
	cd tests/web && npm ci --no-audit --no-fund

# The Windows programs, cross-built with mingw-w64: build-windows/runes.exe and runes.com.
build-windows/CMakeCache.txt:
	cmake --preset windows $(CMAKE_FLAGS)

windows: build-windows/CMakeCache.txt
	cmake --build --preset windows -j $(JOBS)

# build-windows/runes-VERSION-windows-x86_64.zip and .msi (needs wixl and msitools).
windows-package: windows
	tools/windows_package.sh build-windows

# The Windows tests under Wine, in one Wine prefix for the run, held against the Linux build.
windows-test: build windows-package
	ctest --preset windows -j $(JOBS) | tee build-windows/ctest-summary.txt; status=$${PIPESTATUS[0]}; \
	  tools/skipped_tests.sh build-windows build-windows/ctest-summary.txt || status=1; exit $$status

# The icon the Windows programs carry, drawn anew by the native icon maker. It is kept in
# data/windows because the Windows build cannot run native tools; a test holds it against this.
windows-icon: build
	cp build/icons/runes.ico data/windows/runes.ico

# The programs' and the package's sizes, start-to-title and key-to-picture under Wine beside the
# SDL window, and the window's peak memory (bench/windows_measure.sh).
windows-measure: build windows-package
	bench/windows_measure.sh build-windows build

clean:
	rm -rf build build-sanitize build-fuzz build-web build-windows
