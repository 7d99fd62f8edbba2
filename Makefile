# The two commands: `make run` builds and starts the game, `make test` builds and runs every test.
# Each build's options are CMakePresets.json's, and each build is in its preset's folder: this file
# only runs the presets in order (`cmake --preset NAME`, `cmake --build --preset NAME`,
# `ctest --preset NAME`), with the packages they need and, on CI, warnings as errors.
BUILD = build
ASAN_BUILD = build-asan
FUZZ_BUILD = build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI's builds (CI=true), warnings elsewhere (and in the presets by hand).
ZK_WERROR ?= $(if $(CI),ON,OFF)

.PHONY: all deps deps-run game build run test test-plain test-asan fuzz-smoke bench soak soak-record clean

all: game

# Playing needs only the run set of packages; building the tests and checks needs the test set.
deps-run:
	@scripts/install-deps run

deps:
	@scripts/install-deps test

# The game alone, configured without the tests when nothing else has configured the build yet.
game: deps-run
	@test -f $(BUILD)/CMakeCache.txt || cmake --preset game
	cmake --build $(BUILD) -j $(JOBS) --target zun-korba zk_desktop_files

build: deps
	cmake --preset release -DZK_WERROR=$(ZK_WERROR)
	cmake --build --preset release -j $(JOBS)

# `make run ARGS="--window 1280x960"` passes options to the game.
run: game
	./$(BUILD)/zun-korba $(ARGS)

# On CI (a clean machine) the .deb is also installed with dpkg, run and removed, and lintian runs.
test: format-check docs-check fuzz-smoke test-web $(if $(CI),package-check) windows test-plain test-asan

# Every tracked C++ file in the house style (.clang-format), as Debian's clang-format 14 lays it
# out. The two font tables are written by tools/make_fonts.py and stay as it writes them.
CLANG_FORMAT ?= $(shell command -v clang-format-14 || command -v clang-format || echo clang-format)
FORMAT_SKIP = src/screen/font8x8.cpp src/screen/font8x16.cpp
.PHONY: format-check
format-check: deps
	@git ls-files -z '*.cpp' '*.h' | grep -zvxF $(addprefix -e ,$(FORMAT_SKIP)) | \
	  xargs -0 $(CLANG_FORMAT) --dry-run -Werror
	@echo "format-check: every C++ file is formatted"

# Every source path that README.md and docs/*.md name is there (a renamed file leaves no stale
# table), and every source file is in one of the build's lists (also a fast test).
.PHONY: docs-check
docs-check:
	@scripts/check-doc-paths
	@scripts/check-source-lists

# Every test but the browser's, which test-web runs once the page is built (the labels: README).
test-plain: build
	ctest --preset release -j $(JOBS)

# The quick tests alone, in a few seconds.
.PHONY: test-fast
test-fast: build
	ctest --preset fast -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake --preset sanitizers -DZK_WERROR=$(ZK_WERROR)

test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build --preset sanitizers -j $(JOBS)
	ctest --preset sanitizers -j $(JOBS)

# The fuzz targets (clang, libFuzzer), each run briefly on its committed corpus.
$(FUZZ_BUILD)/CMakeCache.txt: | deps
	cmake --preset fuzz -DZK_WERROR=$(ZK_WERROR)

fuzz-smoke: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz-smoke $(FUZZ_BUILD)

# The window's benchmarks run on a real X display (a private Xvfb when DISPLAY is unset).
bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; \
	  case $$b in */bench_sdl_*) scripts/bench-window $$b || exit 1;; *) $$b || exit 1;; esac; done
	@echo "== $(BUILD)/soak_sdl --bench (recording's cost)"; $(BUILD)/soak_sdl --bench

# Hours of random play in each game through the whole program (not part of `make test`).
soak: build
	./$(BUILD)/soak $(SOAK_ARGS)

# 200 sessions recorded through the real window (SDL's dummy drivers, real time: some minutes),
# each replayed headlessly and checked; `make test` runs four of them.
soak-record: build
	./$(BUILD)/soak_sdl --sessions 200 --jobs 4 $(SOAK_ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) build-debug

# --- Installing and packaging -----------------------------------------------------------------
# `make install PREFIX=/usr DESTDIR=/tmp/root` installs the game, its icons, desktop entry,
# AppStream file and manual page; `make package` builds the .deb in $(PACKAGE_BUILD);
# `make package-check` installs that package with dpkg, runs it, removes it and runs lintian.
# The package is built with Debian's default (hardened) build flags from dpkg-buildflags.
PREFIX ?= /usr/local
PACKAGE_BUILD = build-package

.PHONY: install package package-check

install: game libretro
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package:
	@scripts/install-deps package
	cmake --preset package \
	  -DCMAKE_CXX_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
	cmake --build --preset package -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

package-check: package
	@scripts/install-deps test
	scripts/check-package $(PACKAGE_BUILD)

# --- The web page (emscripten): make web builds build-web/, make web-run serves it on 127.0.0.1.
WEB_BUILD = build-web
WEB_PORT ?= 8311

.PHONY: web web-run test-web bench-web clean-web

# em++ compiles at -O2 (the page links at -Oz, see web.cmake) with tools that need Debian's node
# modules (the preset's environment).
$(WEB_BUILD)/CMakeCache.txt: | deps
	cmake --preset web

# The page's script is minified by terser, from npm like the browser test's puppeteer-core.
web: deps $(WEB_BUILD)/CMakeCache.txt tests/web/node_modules/.package-lock.json
	cmake --build --preset web -j 4

# The browser test (headless Chromium, puppeteer-core pinned in tests/web/package-lock.json)
# against the native runner; part of `make test`.
WEB_TEST_OUT ?= $(WEB_BUILD)/test-out
tests/web/node_modules/.package-lock.json: tests/web/package-lock.json | deps
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error

test-web: web build tests/web/node_modules/.package-lock.json
	ctest --preset web


# Sizes, first picture, pace in the page, frame intervals, the main thread's load, and the
# runner in wasm (node) against the native one.
bench-web: web build tests/web/node_modules/.package-lock.json
	timeout 280 node tests/web/bench_web.mjs $(WEB_BUILD) $(BUILD)/zun-korba-headless $(WEB_TEST_OUT)

clean: clean-web
clean-web:
	rm -rf $(WEB_BUILD)

web-run: web
	@echo "ZUN KORBA is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	@cd $(WEB_BUILD) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 >/dev/null 2>&1
# --- end of the web page block

# --- The libretro core: `make libretro` builds build/zun_korba_libretro.so and its .info file;
# `make install` puts them where Debian's RetroArch looks (see README, "Playing in RetroArch").
.PHONY: libretro

# It needs the package set (Boost.Context, RetroArch's API header); configuring again finds them
# in a build folder configured before they were installed.
libretro:
	@scripts/install-deps package
	@if test -f $(BUILD)/CMakeCache.txt; then cmake -S . -B $(BUILD) >/dev/null; else \
	  cmake --preset game; fi
	cmake --build $(BUILD) -j $(JOBS) --target zun_korba_libretro
# --- end of the libretro core block

# --- Windows: `make windows` cross-builds build-win/ (MinGW-w64): zun-korba-headless.exe, the core's
# zun_korba_libretro.dll, the window's zun-korba.exe, and build-win/zun-korba-windows.zip. The icon
# is drawn by the native build's zk-art first. The tests under Wine are in the native build's ctest.
WIN_BUILD = build-win
.PHONY: windows clean-windows

windows:
	@scripts/install-deps windows
	@test -f $(BUILD)/CMakeCache.txt || cmake --preset game
	cmake --build $(BUILD) -j $(JOBS) --target zk_desktop_files
	cmake --preset windows -DZK_WERROR=$(ZK_WERROR)
	cmake --build --preset windows -j $(JOBS)

clean: clean-windows
clean-windows:
	rm -rf $(WIN_BUILD)
# --- end of the Windows block
