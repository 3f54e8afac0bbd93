#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed app: `cmake --install` into a temporary prefix, then, from another folder and with
# the build tree out of reach, the CLI renders photos (one, and a folder), finds subjects (which
# loads a module from the prefix), the app answers --help and --version without a display, takes an
# offscreen screenshot, and a second launch hands its photo to the running app. The desktop entry
# and the metainfo pass their validators, and the bash completion completes from the program.
#   install_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
fixtures="$(cd "$(dirname "${BASH_SOURCE[0]}")/../segmentation/data" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tessivo-install-test.XXXXXX")"
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install"; }
id=app.tessivo.Tessivo
for f in bin/tessivo bin/tessivo-cli lib/tessivo/libsegmora_torch.so lib/tessivo/libtessivo_extended_imgproc.so \
         lib/tessivo/libtessivo_salient_torch.so lib/tessivo/libtessivo_salient_model.so \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
         share/bash-completion/completions/tessivo-cli; do
  [ -s "$prefix/$f" ] || fail "the install has no $f"
done
grep -qx "Exec=$prefix/bin/tessivo %F" "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not start $prefix/bin/tessivo"

# A user's environment of its own: settings, data, the runtime folder (the app's socket), and a
# working folder away from the build tree.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$work/elsewhere/photos" && mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work/elsewhere"
photo() { { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/urandom; } >"$1"; }
photo photos/one.ppm 96 64
photo photos/two.ppm 64 96
cp photos/one.ppm single.ppm

cli="$prefix/bin/tessivo-cli"
QT_QPA_PLATFORM=offscreen "$cli" render single.ppm -o single.png --filter polaroid || fail "tessivo-cli render"
[ -s single.png ] || fail "tessivo-cli render wrote nothing"
QT_QPA_PLATFORM=offscreen "$cli" render photos -o rendered >/dev/null || fail "tessivo-cli render of a folder"
[ -s rendered/one.png ] && [ -s rendered/two.png ] || fail "tessivo-cli render of a folder wrote $(ls rendered)"
cp "$fixtures/coffee.jpg" subject.jpg
QT_QPA_PLATFORM=offscreen "$cli" subjects subject.jpg -o masks --engine classical 2>subjects.log || { cat subjects.log >&2; fail "tessivo-cli subjects"; }
if grep -q "could not be loaded" subjects.log; then cat subjects.log >&2; fail "the installed CLI did not load its module"; fi

app="$prefix/bin/tessivo"
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$app" --version) | grep -q "Tessivo" || fail "tessivo --version without a display"
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$app" --help) | grep -q -- "--screenshot" || fail "tessivo --help without a display"
QT_QPA_PLATFORM=offscreen "$app" --screenshot shot.png --settle-ms 1500 2>app.log || { cat app.log >&2; fail "the installed app's screenshot"; }
[ -s shot.png ] || fail "no screenshot"

# One app per user: a launch while one runs hands its photo over and exits.
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="com.tessivo.app.PhotoPipeline.info=true" "$app" 2>running.log &
app_pid=$!
for _ in $(seq 1 200); do [ -S "$XDG_RUNTIME_DIR/$id.socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$id.socket" ] || { cat running.log >&2; fail "the running app does not listen"; }
QT_QPA_PLATFORM=offscreen timeout 60 "$app" single.ppm >second.log 2>&1 || { cat second.log >&2; fail "the second launch"; }
grep -q "handed over" second.log || { cat second.log >&2; fail "the second launch did not hand its photo over"; }
for _ in $(seq 1 100); do grep -q "opening $work/elsewhere/single.ppm" running.log && break; sleep 0.1; done
grep -q "opening $work/elsewhere/single.ppm" running.log || { cat running.log >&2; fail "the running app did not open the handed photo"; }
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""

# The desktop files, validated where the validators are installed.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
else
  echo "skipped: desktop-file-validate is not installed (Debian's desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
else
  echo "skipped: appstreamcli is not installed (Debian's appstream)"
fi

# Bash completion: commands, options and listed values, from the installed program.
complete_words() {
  PATH="$prefix/bin:$PATH" bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _tessivo_cli; echo "${COMPREPLY[*]}"' _ "$prefix/share/bash-completion/completions/tessivo-cli" "$@"
}
[ "$(complete_words tessivo-cli ren)" = "render" ] || fail "completing a command: '$(complete_words tessivo-cli ren)'"
[ "$(complete_words tessivo-cli render --filt)" = "--filter" ] || fail "completing an option"
[ "$(complete_words tessivo-cli render --filter pola)" = "polaroid" ] || fail "completing a value: '$(complete_words tessivo-cli render --filter pola)'"
[ "$(complete_words tessivo-cli render phot)" = "photos" ] || fail "completing a file name"
echo "install test passed"
