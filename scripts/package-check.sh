#!/usr/bin/env bash
# The Debian package as a user meets it. Builds it (make package, in BUILD_DIR, with the
# make variables given, so that a build folder made with other settings is reused as it
# is), checks it (lintian: no errors; desktop-file-validate; appstreamcli), installs it
# with apt-get, and runs what it installed: --version, --help, --report on the demo pair
# and on a file and itself, the window offscreen for a few seconds, the window from the
# installed desktop entry on Xvfb (where Xvfb and xdotool are present; with a screenshot
# where ImageMagick is), and both manual pages through man. Then it removes the package,
# on a failure too. What it saw stays in BUILD_DIR/package-check/.
#
#   scripts/package-check.sh [BUILD_DIR] [VAR=VALUE ...]    e.g. build-ci WERROR=ON
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${1:-build}
shift || true

say() { echo "package-check: $*"; }
fail() {
  echo "package-check: $*" >&2
  exit 1
}

./scripts/install-deps.sh package
make package BUILD="$build" "$@"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$top/$build/quorvel_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb after make package"
out="$top/$build/package-check"
rm -rf "$out"
mkdir -p "$out"

say "lintian $(basename "$deb")"
lintian --fail-on error "$deb" | tee "$out/lintian.txt"

installed=no
xvfb=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ $installed = yes ]; then
    say "removing the package"
    apt-get remove -y -qq quorvel >/dev/null
  fi
}
trap cleanup EXIT

say "installing it"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >"$out/apt-install.txt" 2>&1 || {
  cat "$out/apt-install.txt" >&2
  fail "apt-get could not install $deb"
}
installed=yes
for f in /usr/bin/Quorvel /usr/bin/quorvel /usr/share/applications/quorvel.desktop \
  /usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml \
  /usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/quorvel.png \
  /usr/share/man/man1/{Quorvel,quorvel}.1.gz /usr/share/man/ja/man1/{Quorvel,quorvel}.1.gz; do
  if [ ! -e "$f" ]; then
    # A system that leaves out documentation (dpkg's path-exclude) drops the manual pages.
    grep -rs 'path-exclude' /etc/dpkg/dpkg.cfg.d/ >&2 || true
    fail "the package installed no $f"
  fi
done
desktop-file-validate /usr/share/applications/quorvel.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml

# Everything from here runs the installed program, found on the PATH as a user finds it.
cd "$out"
say "Quorvel --version, --help"
[ "$(command -v Quorvel)" = /usr/bin/Quorvel ] || fail "Quorvel on the PATH is $(command -v Quorvel)"
Quorvel --version | tee version.txt
grep -q "Ver\.$version" version.txt || fail "--version does not say $version"
Quorvel --help >help.txt
grep -q -- '--report' help.txt || fail "--help does not show --report"

say "Quorvel --report"
"$top/scripts/demo.sh" "$out/demo" >/dev/null
left=$out/demo/left.bin
right=$out/demo/right.bin
status=0
quorvel --report "$left" "$right" >report.txt || status=$?
[ $status -eq 1 ] || fail "--report on two different files ended with $status, not 1"
cat report.txt
status=0
Quorvel --report "$left" "$left" >/dev/null || status=$?
[ $status -eq 0 ] || fail "--report on a file and itself ended with $status, not 0"

say "the window, offscreen, for 5 s"
status=0
QT_QPA_PLATFORM=offscreen timeout 5 Quorvel "$left" "$right" >window.txt 2>&1 || status=$?
# 124: it was still running when the time was up.
[ $status -eq 124 ] || { cat window.txt >&2; fail "the window ended by itself with $status"; }

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  # The entry's command as a desktop runs it: %F (and %f, %U, %u) become the files.
  exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/quorvel.desktop | head -1)
  read -r -a command <<<"$exec_line"
  argv=()
  for word in "${command[@]}"; do
    case $word in
      %F | %U | %f | %u) argv+=("$left" "$right") ;;
      %*) ;;
      *) argv+=("$word") ;;
    esac
  done
  say "the desktop entry's command on Xvfb: ${argv[*]}"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>xvfb.display 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s xvfb.display ] && break; sleep 0.1; done
  display=:$(cat xvfb.display)
  env -u QT_QPA_PLATFORM DISPLAY="$display" "${argv[@]}" >desktop-entry.txt 2>&1 &
  program=$!
  shown=no
  for _ in $(seq 30); do # up to 30 s for the main window, by its title
    if DISPLAY="$display" xdotool search --name '^ラビッカ' >/dev/null 2>&1; then
      shown=yes
      break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 1
  done
  [ $shown = yes ] || { cat desktop-entry.txt >&2; fail "no main window from the desktop entry"; }
  if command -v import >/dev/null; then
    sleep 2 # the files' load and comparison, so that the picture shows them
    DISPLAY="$display" import -window root desktop-entry.png
    say "screenshot: $out/desktop-entry.png"
  fi
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=
else
  say "no Xvfb or xdotool here: the desktop entry's command was not tried"
fi

say "man quorvel, in English and Japanese"
MANWIDTH=80 MANPAGER=cat man -P cat quorvel >man-en.txt
MANWIDTH=80 MANPAGER=cat man -P cat -L ja Quorvel >man-ja.txt
grep -q 'EXIT STATUS' man-en.txt || fail "man quorvel shows no exit status"
grep -q '終了ステータス' man-ja.txt || fail "man -L ja Quorvel shows no Japanese page"
head -12 man-en.txt

cd "$top"
say "removing the package"
apt-get remove -y -qq quorvel >/dev/null
installed=no
[ ! -e /usr/bin/Quorvel ] || fail "/usr/bin/Quorvel is still there after the package's removal"
say "the package installs, runs and goes again"
