# Thin wrapper over CMake: `make run` plays, `make test` builds and runs every test.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 20
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CMAKE_FLAGS ?=
FONT_SCALE ?= 4

.PHONY: all build run test sanitize bench fuzz font-sheet pictures package package-test web web-test web-measure clean

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNES_WERROR=ON $(CMAKE_FLAGS)

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/runes $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B $(SANITIZE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DRUNES_SANITIZE=ON \
	  -DRUNES_BENCHMARKS=OFF -DRUNES_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/bench_foundation
	$(BUILD_DIR)/bench/bench_terminal
	bench/terminal_wait.sh $(BUILD_DIR)/runes

# The key decoder under libFuzzer for FUZZ_SECONDS (needs clang).
fuzz:
	mkdir -p $(FUZZ_DIR)/corpus
	clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
	  tests/fuzz/key_decoder_fuzz.cpp src/platform/key_decoder.cpp src/platform/cp437.cpp -o $(FUZZ_DIR)/key_decoder_fuzz
	$(FUZZ_DIR)/key_decoder_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_DIR)/corpus

# The whole font magnified, for reviewing the glyphs by eye.
font-sheet: build
	$(BUILD_DIR)/runes-font-sheet docs/font-sheet.png $(FONT_SCALE)

# The README's pictures, made by the headless platform from one fixed script.
PICTURES_DIR ?= docs/pictures
pictures: build
	tools/make_pictures.sh $(PICTURES_DIR) $(BUILD_DIR)/runes

# The Debian package, built by CPack from the release build: build/runes_VERSION_ARCH.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# Installs the package with apt-get, plays the installed program headless, removes it again.
package-test: package
	tools/check_package.sh $(BUILD_DIR)

# The browser page (needs Debian's emscripten): a static folder in build-web/site.
web:
	$(MAKE) -f web/Makefile -j $(JOBS)

# The page in headless chromium against the native headless snapshots, and the key table.
web-test: build web tests/web/node_modules/.package-lock.json
	cd tests/web && node --test

# The page's size compressed, its load-to-title time and the CPU it uses while it waits.
web-measure: web tests/web/node_modules/.package-lock.json
	node tests/web/measure.mjs

tests/web/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json
	cd tests/web && npm ci --no-audit --no-fund

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) build-web
