# Two entry points for a fresh Debian 12 machine (as root):
#   make run   installs what is missing, builds the program alone, and starts it
#   make test  installs what is missing, builds the program and its tests, and runs every test
# WERROR=ON makes warnings errors; SANITIZE=ON builds with ASan and UBSan.
# make bench    builds the benchmarks and runs them (bench/run)
# make package  builds the Debian package $(BUILD)/quorvel_<version>_amd64.deb
# make demo     writes a small pair of files into $(BUILD)/demo/ and opens them in the window
# make windows  cross-builds the Windows program into $(WIN_BUILD), packs Quorvel-win64/ and
#               runs every test under wine (scripts/windows.sh)

BUILD    ?= build
WERROR   ?= OFF
SANITIZE ?= OFF
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
WIN_BUILD ?= build-win

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              -DQUORVEL_WERROR=$(WERROR) -DQUORVEL_SANITIZE=$(SANITIZE)

.PHONY: deps configure program build run test benchmarks bench package demo windows

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# The program alone: core, platform, ui, the start-up library and the executable.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target Quorvel

# Everything the tests run: the program, the test programs and their helpers.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: program
	$(BUILD)/app/Quorvel

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

benchmarks: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks Quorvel

bench: benchmarks
	./scripts/install-deps.sh bench
	./bench/run $(BUILD)

package: configure
	./scripts/install-deps.sh package
	cmake --build $(BUILD) -j $(JOBS) --target Quorvel manuals package_changelog
	cmake --build $(BUILD) --target package

demo: program
	./scripts/demo.sh $(BUILD)/demo
	$(BUILD)/app/Quorvel $(BUILD)/demo/left.bin $(BUILD)/demo/right.bin

windows:
	./scripts/windows.sh $(WIN_BUILD) $(JOBS)
