#!/usr/bin/env bash
# The Windows (x86_64) build, cross-compiled on Debian with mingw-w64 and tested under wine.
#
#   scripts/windows.sh [BUILD_DIR] [JOBS]      (default build-win, nproc)
#   QUORVEL_WIN_QT=DIR scripts/windows.sh     takes Qt from DIR, not ../shared/windows
#
# One function a stage, run in this order (the bottom of the file):
# 1. unpack_qt: without the cross-built Qt in ../shared/windows/ beside the repository, says
#    how to make one and exits 77; else installs the Debian packages it needs (as root;
#    nothing when all are present), checks the Qt's SHA-256 and unpacks it into BUILD_DIR;
# 2. prepare_wine: a wine prefix of its own in BUILD_DIR;
# 3. cross_build: GoogleTest from /usr/src/googletest, then the program and its tests, with
#    warnings as errors;
# 4. package: BUILD_DIR/Quorvel-win64/ and BUILD_DIR/Quorvel-win64.zip, the program with every
#    DLL, plugin and catalogue it needs, to copy to a Windows machine as it is;
# 5. start_package: the packaged program under wine on Xvfb with only its own files (where
#    Xvfb and xdotool are present), waiting for its main window;
# 6. run_tests: every test under wine (no display, offscreen Qt).
# Whatever a stage started in the background ends with the script, on an error or an
# interrupt too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

build=${1:-build-win}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# QUORVEL_WIN_QT names another folder that holds the same three files.
qt_dir=${QUORVEL_WIN_QT:-$(cd "$top/.." && pwd)/shared/windows}
qt_tar=qt6.4.2-mingw-w64-x86_64.tar.xz
mingw_gcc=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
mingw_lib=/usr/x86_64-w64-mingw32/lib
qt="$build/third_party/qt6-mingw"
gtest="$build/third_party/googletest"
pkg="$build/Quorvel-win64"

say() { echo "windows: $*"; }

# What a stage starts in the background (Xvfb, the wine server and its desktop) ends with
# the script, however it ends: an error, an interrupt or the last stage.
xvfb=
cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null; then
    wineserver -k 2>/dev/null || true
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
  fi
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# 1. The cross-built Qt, checked against its sum and unpacked into the build folder.
unpack_qt() {
  if [ ! -f "$qt_dir/$qt_tar" ]; then
    cat >&2 <<EOF
windows: no Qt for mingw-w64 at $qt_dir/$qt_tar.
  Debian ships none; make one from Debian's own qt6-base source with the recipe kept
  beside it (configure-qt.sh and mingw-toolchain.cmake, about 70 CPU-minutes):
    apt-get source qt6-base          # 6.4.2+dfsg-10
    configure-qt.sh qt6-base-6.4.2+dfsg QT_BUILD \$PWD/qt6-mingw
    cmake --build QT_BUILD && cmake --install QT_BUILD
    tar cJf $qt_tar qt6-mingw && sha256sum $qt_tar > SHA256SUMS
  and put the tarball, SHA256SUMS and the toolchain file in $qt_dir.
EOF
    exit 77
  fi
  "$top/scripts/install-deps.sh" windows
  local sum
  sum=$(awk -v f="$qt_tar" '$2 == f || $2 == "*" f { print $1 }' "$qt_dir/SHA256SUMS")
  if [ ! -f "$qt/.sha256" ] || [ "$(cat "$qt/.sha256")" != "$sum" ]; then
    say "checking and unpacking $qt_tar"
    (cd "$qt_dir" && sha256sum --quiet -c SHA256SUMS)
    rm -rf "$qt"
    mkdir -p "$build/third_party"
    tar xJf "$qt_dir/$qt_tar" -C "$build/third_party"
    echo "$sum" > "$qt/.sha256"
  fi
  # The cross-built Qt brings no catalogues; the toolkit's own, as any Qt install has them,
  # are the same files as Debian's.
  mkdir -p "$qt/translations"
  cp /usr/share/qt6/translations/qtbase_ja.qm "$qt/translations/"
}

# 2. wine: a prefix of its own, no debug chatter, no display, no installer prompts.
winpath() { echo "Z:${1//\//\\}"; }
prepare_wine() {
  export WINEPREFIX="$build/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  WINEPATH="$(winpath "$qt/bin");$(winpath "$mingw_gcc");$(winpath "$mingw_lib")"
  export WINEPATH
  # CMake runs test programs (to list their tests) through this, so it carries the settings.
  cat > "$build/wine-run" <<EOF
#!/bin/sh
export WINEPREFIX='$WINEPREFIX' WINEDEBUG='$WINEDEBUG' WINEPATH='$WINEPATH'
export WINEDLLOVERRIDES='$WINEDLLOVERRIDES'
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM="\${QT_QPA_PLATFORM:-offscreen}"
exec wine "\$@"
EOF
  chmod +x "$build/wine-run"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "making the wine prefix"
    local start
    start=$(date +%s)
    DISPLAY='' wineboot -i >"$build/wineboot.log" 2>&1 || true
    wineserver -w
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      tail -20 "$build/wineboot.log" >&2
      echo "windows: wine could not make its prefix in $WINEPREFIX" >&2
      exit 1
    fi
    say "wine prefix made in $(($(date +%s) - start)) s"
  fi
}

# 3. GoogleTest, then the program and its tests, with warnings as errors. The shared
# toolchain file looks for packages under the mingw root only; this one adds the unpacked
# Qt and GoogleTest as roots of their own.
cross_build() {
  local toolchain="$build/toolchain.cmake"
  cat > "$toolchain" <<EOF
include("$qt_dir/mingw-toolchain.cmake")
list(APPEND CMAKE_FIND_ROOT_PATH "$qt" "$gtest")
EOF
  if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    say "cross-building GoogleTest"
    cmake -G Ninja -S /usr/src/googletest -B "$build/third_party/googletest-build" \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$gtest" -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$build/third_party/googletest-build" -j "$jobs"
    cmake --install "$build/third_party/googletest-build" >/dev/null
  fi
  say "cross-building the program and its tests"
  cmake -G Ninja -S "$top" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_PREFIX_PATH="$qt;$gtest" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$build/wine-run" \
    -DQUORVEL_WERROR=ON -DQUORVEL_BUILD_BENCH=OFF
  cmake --build "$build" -j "$jobs"
}

# 4. The folder for Windows users: the program with the Qt and mingw runtime DLLs that it
# and its plugins import, and theirs in turn.
package() {
  say "packaging $pkg"
  rm -rf "$pkg" "$pkg.zip"
  mkdir -p "$pkg/platforms" "$pkg/styles" "$pkg/imageformats" "$pkg/translations"
  cp "$build/app/Quorvel.exe" "$pkg/"
  cp "$qt/plugins/platforms/qwindows.dll" "$pkg/platforms/"
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$pkg/styles/"
  cp "$qt/plugins/imageformats/qico.dll" "$pkg/imageformats/"
  local queue=("$pkg/Quorvel.exe" "$pkg"/platforms/*.dll "$pkg"/styles/*.dll "$pkg"/imageformats/*.dll)
  local file dll dir
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      [ -f "$pkg/$dll" ] && continue
      for dir in "$qt/bin" "$mingw_gcc" "$mingw_lib"; do
        if [ -f "$dir/$dll" ]; then
          cp "$dir/$dll" "$pkg/"
          queue+=("$pkg/$dll")
          break
        fi
      done
    done
  done
  # Copies only: the build keeps its symbols for debugging.
  find "$pkg" \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
  # The toolkit's own texts (standard buttons, file dialogs) in Japanese.
  cp /usr/share/qt6/translations/qtbase_ja.qm "$pkg/translations/"
  (cd "$build" && zip -qr Quorvel-win64.zip Quorvel-win64)
  say "$(ls "$pkg" | tr '\n' ' ')"
}

# 5. The folder starts with nothing else: no WINEPATH, a real X server.
start_package() {
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    say "no Xvfb or xdotool here: the packaged program's start was not tried"
    return
  fi
  say "starting Quorvel-win64/Quorvel.exe on Xvfb with only its own files"
  rm -f "$build/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$build/xvfb.display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 300); do [ -s "$build/xvfb.display" ] && break; sleep 0.1; done
  local display started=no
  display=:$(cat "$build/xvfb.display")
  (cd / && env -u WINEPATH -u QT_QPA_PLATFORM DISPLAY="$display" wine "$pkg/Quorvel.exe") \
    >"$build/package-start.log" 2>&1 &
  for _ in $(seq 60); do # up to a minute for the main window, by its title
    if DISPLAY="$display" xdotool search --name '^ラビッカ' >/dev/null 2>&1; then
      started=yes
      break
    fi
    sleep 1
  done
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  xvfb=
  if [ $started != yes ]; then
    cat "$build/package-start.log" >&2
    echo "windows: the packaged program showed no main window within 60 s" >&2
    exit 1
  fi
  say "the packaged program showed its main window"
}

# 6. Every test under wine. One server for the whole run: with tests starting and ending
# side by side, a server that is shutting down after its last client refuses the next one.
# Its services start here, away from ctest, which would otherwise wait on the output pipes
# they inherit; so does the desktop process, which the first test to open a window would
# start otherwise, leaving ctest waiting on that test's pipes to the end of the run.
run_tests() {
  say "running the tests under wine"
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  local pid environ
  for _ in $(seq 100); do
    for pid in $(pgrep -f 'explorer.exe /desktop' || true); do
      environ=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null || true)
      if grep -qxF "WINEPREFIX=$WINEPREFIX" <<<"$environ"; then
        break 2
      fi
    done
    sleep 0.1
  done
  # A test program that wine fails to start under load (no output, ended within a tenth of a
  # second) is run once more; a test that fails by itself fails both times.
  (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --repeat until-pass:2)
}

unpack_qt
prepare_wine
cross_build
package
start_package
run_tests
