# Two entry points for a fresh Debian 12 machine (as root):
#   make run   installs what is missing, builds, and starts the program
#   make test  installs what is missing, builds, and runs every test
# WERROR=ON makes warnings errors; SANITIZE=ON builds with ASan and UBSan.
# make windows  cross-builds the Windows program into $(WIN_BUILD), packs Quorvel-win64/ and
#               runs every test under wine (scripts/windows.sh)

BUILD    ?= build
WERROR   ?= OFF
SANITIZE ?= OFF
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
WIN_BUILD ?= build-win

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              -DQUORVEL_WERROR=$(WERROR) -DQUORVEL_SANITIZE=$(SANITIZE)

.PHONY: deps configure build run test bench windows

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/Quorvel

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	./bench/run $(BUILD)

windows:
	./scripts/windows.sh $(WIN_BUILD) $(JOBS)
