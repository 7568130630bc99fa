#!/usr/bin/env bash
# The Debian packages as CPack makes them from this build: each description read back as apt shows it, which files
# each package holds (none in both), what each depends on, the notices of the libraries each links, and the window's
# AppStream metainfo.
#   debian_packages_test.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3

for tool in dpkg-deb dpkg-shlibdeps appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: no $tool here (scripts/install-deps installs it)"
    exit 77
  fi
done

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d /tmp/tolvmm-deb-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAILED: cpack" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
cli=$work/tolvmm_${version}_$arch.deb
window=$work/tolvmmw_${version}_$arch.deb
for deb in "$cli" "$window"; do
  [ -f "$deb" ] || { echo "FAILED: no $(basename "$deb"); cpack made: $(ls "$work")" >&2; exit 1; }
done

# The description, field by field as dpkg-deb reads it back: continuation lines indented by one space, the empty
# line as " .".
about=' Tolvane Menu Maker puts together one cartridge image for the Game Boy Advance:
 the Tolvane NES emulator (an image you supply), an optional splash picture and
 NES games (iNES images, loose or zipped), each behind an entry header with the
 title the emulator'"'"'s menu shows and two variables from a game database.
 .'
expect_description() {
  local deb=$1 expected=$2 actual
  actual=$(dpkg-deb --field "$deb" Description)
  if [ "$actual" != "$expected" ]; then
    fail "the Description of $(basename "$deb"):"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
  fi
}
expect_description "$cli" "build Game Boy Advance menu ROMs of NES games
$about
 This package holds the command line, tolvmm, with its manual page and bash
 completion. The window, tolvmmw, is in the package tolvmmw."
expect_description "$window" "build Game Boy Advance menu ROMs of NES games, in a window
$about
 This package holds the Qt window, tolvmmw, with its desktop entry. The command
 line, tolvmm, is in the package tolvmm; the window does not need it."

# Dependencies: the names alone, one a line.
depends() { dpkg-deb --field "$1" Depends | tr ',|' '\n' | sed 's/([^)]*)//; s/^ *//; s/ *$//' | sed '/^$/d'; }
depends "$cli" >"$work/cli.depends"
depends "$window" >"$work/window.depends"
if grep -q '^libqt6' "$work/cli.depends"; then fail "tolvmm depends on Qt: $(tr '\n' ' ' <"$work/cli.depends")"; fi
grep -qx 'libqt6widgets6' "$work/window.depends" || fail "tolvmmw does not depend on Qt Widgets"
if grep -qx 'tolvmm' "$work/window.depends"; then fail "tolvmmw depends on tolvmm, which it does not need"; fi

# The files (not the folders) of each package, as "usr/bin/tolvmm".
files() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed 's|^\./||' | grep -v '/$' | LC_ALL=C sort; }
files "$cli" >"$work/cli.files"
files "$window" >"$work/window.files"
both=$(LC_ALL=C comm -12 "$work/cli.files" "$work/window.files")
[ -z "$both" ] || fail "files in both packages, which dpkg would not install side by side: $both"
expect_files() {
  local list=$1 f
  shift
  for f in "$@"; do grep -qx "$f" "$list" || fail "$(basename "$list" .files) lacks $f"; done
}
expect_files "$work/cli.files" usr/bin/tolvmm usr/share/man/man1/tolvmm.1.gz \
  usr/share/bash-completion/completions/tolvmm usr/share/doc/tolvmm/copyright usr/share/doc/tolvmm/changelog.gz
expect_files "$work/window.files" usr/bin/tolvmmw usr/share/man/man1/tolvmmw.1.gz \
  usr/share/applications/tolvmmw.desktop usr/share/icons/hicolor/scalable/apps/tolvmmw.svg \
  usr/share/icons/hicolor/64x64/apps/tolvmmw.png usr/share/tolvmm/readme.txt \
  usr/share/doc/tolvmmw/copyright usr/share/doc/tolvmmw/changelog.gz
if grep -E 'tolvmmw|/applications/|/icons/|/metainfo/' "$work/cli.files"; then fail "tolvmm holds the window's files above"; fi
if grep -x 'usr/bin/tolvmm' "$work/window.files"; then fail "tolvmmw holds the command line"; fi
# Each program, installed alone, finds share/tolvmm/ beside bin/ and so keeps its settings in ~/.config/tolvmm/.
for deb in "$cli" "$window"; do
  # (The listing is read whole: grep -q stopping early would break dpkg-deb's pipe.)
  contents=$(dpkg-deb --contents "$deb")
  grep -q ' \./usr/share/tolvmm/$' <<<"$contents" || fail "$(basename "$deb") has no usr/share/tolvmm/"
done

# The copyright file of each package is machine-readable and names every library the program links, beside the
# compiler's and the C library's own runtimes.
for deb in "$cli" "$window"; do
  package=$(dpkg-deb --field "$deb" Package)
  dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$package/copyright" >"$work/$package.copyright"
  head -n 1 "$work/$package.copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$package's copyright file is not in the machine-readable format"
  grep -q '^Copyright: 2026 The Tolvane Menu Maker developers$' "$work/$package.copyright" ||
    fail "$package's copyright file does not name the project's copyright"
  [ "$package" = tolvmm ] && list=$work/cli.depends || list=$work/window.depends
  # A sanitizer's runtime is linked with --no-as-needed, which keeps libraries that the shipped program does without
  # (Qt's OpenGL ones): the notices are checked on the other builds.
  if grep -q '^libasan\|^libtsan' "$list"; then
    echo "$package: a sanitizer build; its links are not the shipped program's, so its notices are not checked here"
    continue
  fi
  while read -r library; do
    case "$library" in libc6 | libgcc-s1 | libstdc++6) continue ;; esac
    grep -qw -- "$library" "$work/$package.copyright" || fail "$package links $library, whose notice its copyright lacks"
  done <"$list"
done

# The metainfo: valid, its release the package's version, its launchable the package's desktop entry.
metainfo=$(grep '^usr/share/metainfo/.*\.metainfo\.xml$' "$work/window.files" || true)
if [ -z "$metainfo" ]; then
  fail "tolvmmw holds no AppStream metainfo in usr/share/metainfo/"
else
  dpkg-deb --fsys-tarfile "$window" | tar -xO "./$metainfo" >"$work/metainfo.xml"
  appstreamcli validate --no-net --pedantic "$work/metainfo.xml" >"$work/validate.log" 2>&1 ||
    { cat "$work/validate.log" >&2; fail "appstreamcli validate $metainfo"; }
  grep -q "<release version=\"$(dpkg-deb --field "$window" Version)\" date=\"[0-9-]*\"" "$work/metainfo.xml" ||
    fail "the metainfo has no release of the package's version"
  desktop_id=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$work/metainfo.xml")
  grep -qx "usr/share/applications/$desktop_id" "$work/window.files" ||
    fail "the metainfo launches ${desktop_id:-nothing}, which tolvmmw does not hold"
  grep -q '<screenshot type="default">' "$work/metainfo.xml" || fail "the metainfo names no screenshot"
fi

[ "$failures" -eq 0 ] || exit 1
echo "both packages as they should be"
