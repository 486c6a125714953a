#!/usr/bin/env bash
# The Windows (x86_64) build, cross-compiled on Debian with mingw-w64 and tested under wine.
#
#   scripts/windows.sh [BUILD_DIR] [JOBS]      (default build-win, nproc)
#   QUORVEL_WIN_QT=DIR scripts/windows.sh     takes Qt from DIR, not ../shared/windows
#
# 1. installs the Debian packages it needs (as root; nothing when all are present);
# 2. takes the cross-built Qt from ../shared/windows/ beside the repository, checking its
#    SHA-256, and unpacks it into BUILD_DIR; without it, says how to make one and exits 77;
# 3. cross-builds GoogleTest from /usr/src/googletest and the program and its tests, with
#    warnings as errors;
# 4. makes BUILD_DIR/Quorvel-win64/ and BUILD_DIR/Quorvel-win64.zip: the program with every
#    DLL, plugin and catalogue it needs, to copy to a Windows machine as it is;
# 5. starts the packaged program under wine on Xvfb with only its own files (where Xvfb and
#    xdotool are present) and waits for its main window;
# 6. runs every test under wine (a prefix of its own in BUILD_DIR, no display, offscreen Qt).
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

say() { echo "windows: $*"; }

# --- Qt for mingw-w64 -------------------------------------------------------------------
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

# --- Debian packages --------------------------------------------------------------------
"$top/scripts/install-deps.sh" windows

toolchain="$qt_dir/mingw-toolchain.cmake"
qt="$build/third_party/qt6-mingw"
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

# --- wine: a prefix of its own, no debug chatter, no display, no installer prompts -------
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
winpath() { echo "Z:${1//\//\\}"; }
export WINEPATH="$(winpath "$qt/bin");$(winpath "$mingw_gcc");$(winpath "$mingw_lib")"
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
  start=$(date +%s)
  DISPLAY= wineboot -i >"$build/wineboot.log" 2>&1 || true
  wineserver -w
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    tail -20 "$build/wineboot.log" >&2
    echo "windows: wine could not make its prefix in $WINEPREFIX" >&2
    exit 1
  fi
  say "wine prefix made in $(($(date +%s) - start)) s"
fi

# The shared toolchain file looks for packages under the mingw root only; this one adds
# the unpacked Qt and GoogleTest as roots of their own.
gtest="$build/third_party/googletest"
cat > "$build/toolchain.cmake" <<EOF
include("$toolchain")
list(APPEND CMAKE_FIND_ROOT_PATH "$qt" "$gtest")
EOF
toolchain="$build/toolchain.cmake"

# --- GoogleTest -------------------------------------------------------------------------
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  say "cross-building GoogleTest"
  cmake -G Ninja -S /usr/src/googletest -B "$build/third_party/googletest-build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$build/third_party/googletest-build" -j "$jobs"
  cmake --install "$build/third_party/googletest-build" >/dev/null
fi

# --- the program and its tests ----------------------------------------------------------
say "cross-building the program and its tests"
cmake -G Ninja -S "$top" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$qt;$gtest" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$build/wine-run" \
  -DQUORVEL_WERROR=ON -DQUORVEL_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"

# --- the folder for Windows users -------------------------------------------------------
pkg="$build/Quorvel-win64"
say "packaging $pkg"
rm -rf "$pkg" "$pkg.zip"
mkdir -p "$pkg/platforms" "$pkg/styles" "$pkg/imageformats" "$pkg/translations"
cp "$build/app/Quorvel.exe" "$pkg/"
cp "$qt/plugins/platforms/qwindows.dll" "$pkg/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$pkg/styles/"
cp "$qt/plugins/imageformats/qico.dll" "$pkg/imageformats/"
# The Qt and mingw runtime DLLs that the program and its plugins import, and theirs in turn.
queue=("$pkg/Quorvel.exe" "$pkg"/platforms/*.dll "$pkg"/styles/*.dll "$pkg"/imageformats/*.dll)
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
find "$pkg" -name '*.dll' -o -name '*.exe' | xargs x86_64-w64-mingw32-strip --strip-unneeded
# The toolkit's own texts (standard buttons, file dialogs) in Japanese.
cp /usr/share/qt6/translations/qtbase_ja.qm "$pkg/translations/"
(cd "$build" && zip -qr Quorvel-win64.zip Quorvel-win64)
say "$(ls "$pkg" | tr '\n' ' ')"

# --- the folder starts with nothing else: no WINEPATH, a real X server ------------------
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  say "starting Quorvel-win64/Quorvel.exe on Xvfb with only its own files"
  rm -f "$build/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$build/xvfb.display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 300); do [ -s "$build/xvfb.display" ] && break; sleep 0.1; done
  display=:$(cat "$build/xvfb.display")
  (cd / && env -u WINEPATH -u QT_QPA_PLATFORM DISPLAY="$display" wine "$pkg/Quorvel.exe") \
    >"$build/package-start.log" 2>&1 &
  started=no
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
  if [ $started != yes ]; then
    cat "$build/package-start.log" >&2
    echo "windows: the packaged program showed no main window within 60 s" >&2
    exit 1
  fi
  say "the packaged program showed its main window"
else
  say "no Xvfb or xdotool here: the packaged program's start was not tried"
fi

# --- the tests under wine ---------------------------------------------------------------
say "running the tests under wine"
# One server for the whole run: with tests starting and ending side by side, a server that
# is shutting down after its last client refuses the next one. Its services start here,
# away from ctest, which would otherwise wait on the output pipes they inherit.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
# The desktop process too: the first test to open a window would start it otherwise, and
# ctest would wait on that test's pipes to the end of the run.
wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
for _ in $(seq 100); do
  for pid in $(pgrep -f 'explorer.exe /desktop' || true); do
    environ=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null || true)
    if grep -qxF "WINEPREFIX=$WINEPREFIX" <<<"$environ"; then
      break 2
    fi
  done
  sleep 0.1
done
status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs") || status=$?
wineserver -k 2>/dev/null || true
wait 2>/dev/null || true
exit $status
