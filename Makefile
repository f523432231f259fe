# make test      install what is missing, configure, build, run the whole suite
# make sanitize  the same suite built with AddressSanitizer + UndefinedBehaviorSanitizer
# make demo      the program against the simulated device
# make package   the Debian package $(BUILD)/velqo_<version>_<arch>.deb
# make soak      10^5 exchanges with random faults under ASan
# make fuzz      every fuzz target for FUZZ_RUNS (default 10^6) executions with libFuzzer
# make windows   the MinGW cross-build, $(WINDOWS)/dist/velqo-<version>-windows-x64.zip and the
#                NSIS installer velqo-<version>-setup.exe (Qt for Windows built once, cached)
# make windows-test  the Windows build's tests under wine, velqo-cli.exe and velqo.exe against
#                the simulator through a COM port of the wine prefix
BUILD    ?= build
ASAN     ?= build-asan
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=

export XDG_RUNTIME_DIR ?= $(CURDIR)/$(BUILD)/xdg-runtime

# End-to-end cases each run a display, an accessibility bus, the program and a simulator, and
# time what they see: they run fewer at once than the other tests.
E2E_JOBS ?= $(shell n=$(JOBS); [ $$n -gt 6 ] && n=6; echo $$n)

WINDOWS  ?= build-windows
# Qt's own cross-build takes most of a clean run: its own -j.
QT_JOBS  ?= $(JOBS)

FUZZ     ?= build-fuzz
FUZZ_RUNS ?= 1000000
FUZZ_SECONDS ?= 600

.PHONY: all deps configure build test sanitize demo screenshots clean bench fuzz soak package \
        windows windows-qt windows-test

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	@mkdir -p $(XDG_RUNTIME_DIR) && chmod 700 $(XDG_RUNTIME_DIR)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300 -LE e2e
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(E2E_JOBS) --timeout 300 -L e2e

sanitize: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVELQO_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN) -j $(JOBS)
	@mkdir -p $(XDG_RUNTIME_DIR) && chmod 700 $(XDG_RUNTIME_DIR)
	cd $(ASAN) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -LE e2e
	cd $(ASAN) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(E2E_JOBS) --timeout 600 -L e2e

package: build
	cd $(BUILD) && cpack -G DEB

demo: build
	scripts/demo $(BUILD)

bench: build
	$(BUILD)/bin/velqo-bench-startup
	bench/provision_bench.py $(BUILD)/bin
	bench/detect_bench.py $(BUILD)/bin
	bench/net_dump_bench.py $(BUILD)/bin
	bench/provision_bench.py $(BUILD)/bin --spec-timing

# 10^5 exchanges with 1% faults on virtual time, under ASan + UBSan.
soak: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVELQO_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN) -j $(JOBS) --target velqo-soak
	@# A small quarantine, or ASan holds 256 MB of freed blocks and memory cannot look flat.
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16 \
	  UBSAN_OPTIONS=halt_on_error=1 $(ASAN)/bin/velqo-soak

screenshots: build
	scripts/screenshots $(BUILD)

# Each fuzz target for FUZZ_RUNS executions (at most FUZZ_SECONDS) under ASan + UBSan (clang,
# libFuzzer); prints executions, their rate and findings. New inputs are merged into fuzz/corpus.
fuzz:
	@scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELQO_SANITIZE=ON -DVELQO_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_all
	scripts/fuzz $(FUZZ) $(FUZZ_RUNS) $(FUZZ_SECONDS)

# Qt for Windows in the cache folder scripts/windows-qt prints (built when absent).
windows-qt:
	@scripts/install-deps windows
	JOBS=$(QT_JOBS) scripts/windows-qt

windows: windows-qt
	cmake -S . -B $(WINDOWS) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_PREFIX_PATH=$$(scripts/windows-qt --prefix) -DQT_HOST_PATH=/usr $(CMAKE_FLAGS)
	cmake --build $(WINDOWS) -j $(JOBS)
	scripts/windows-dist $(WINDOWS) $$(scripts/windows-qt --prefix)

# The Linux simulator and velqo-cli are the other end and the yardstick of the wine runs.
windows-test: windows configure
	cmake --build $(BUILD) -j $(JOBS) --target velqo-sim velqo-cli
	scripts/windows-test $(WINDOWS) $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(WINDOWS)
