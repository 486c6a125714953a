#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing (and needs no network) when every package is already present.
# `install-deps.sh fuzz` also installs clang and its libFuzzer and sanitizer runtimes,
# which only fuzz/run needs; `install-deps.sh windows` also installs mingw-w64, wine and
# what else the Windows cross-build, its package and its tests need (scripts/windows.sh);
# `install-deps.sh package` also installs what making and checking the Debian package need
# (make package, scripts/package-check.sh); `install-deps.sh bench` also installs what the
# benchmarks time the program beside (make bench).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic fonts-dejavu-core
  xvfb xauth xdotool imagemagick desktop-file-utils git
  libxcb1-dev openbox x11-utils
  dbus at-spi2-core python3-pyatspi
  fuse3 libfuse3-dev
)
case "${1:-}" in
  fuzz) packages+=(clang-14 libclang-rt-14-dev llvm-14) ;;
  windows)
    packages+=(googletest g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
               wine wine64 zip)
    ;;
  # dpkg-shlibdeps (dpkg-dev) reads the libraries' packages off the binary, which CPack
  # finds with file; man shows the installed pages.
  package) packages+=(dpkg-dev file lintian appstream man-db) ;;
  # The yardsticks the benchmarks time the program beside: a delta encoder for the
  # aligner, and the file-system images the aligner's benchmark builds.
  bench) packages+=(xdelta3 e2fsprogs) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run as root or install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
