#!/usr/bin/env bash
# Installs the salient-object model behind the learned subject engine into the user's cache folder,
# once: the npm package @imgly/background-removal-data is fetched with `npm pack`, each chunk is
# checked against the sha256 that names it, the fp16 model is assembled and converted to a
# size-independent fp32 graph (convert.py). Prints one line saying which subject engine the app uses.
#   tools/subject_model/install.sh            install when missing
#   TESSIVO_NO_MODELS=1                       install nothing; the classical engine serves
# Exits 0 whatever happens to the fetch: without the model the classical engine serves.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
package="@imgly/background-removal-data@1.4.5"
model_key="/models/medium"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/Tessivo/models"
target="$cache/salient_isnet_fp32.onnx"
python=/usr/bin/python3

say() { echo "tessivo: subject engine: $*"; }

if [ "${TESSIVO_NO_MODELS:-}" = 1 ]; then
  say "classical (TESSIVO_NO_MODELS=1)"
  exit 0
fi
if [ -s "$target" ]; then
  say "learned ($target)"
  exit 0
fi

fail() {
  say "classical (the model could not be installed: $*)"
  exit 0
}

if ! command -v npm >/dev/null 2>&1; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends npm >/dev/null 2>&1 ||
    fail "npm is missing and could not be installed"
fi
"$python" -c "import onnx, numpy" 2>/dev/null || fail "Debian's python3-onnx and python3-numpy are needed"

mkdir -p "$cache" || fail "cannot create $cache"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "tessivo: fetching the subject model ($package, about 130 MB) once into $cache" >&2
(cd "$work" && timeout 600 npm pack --loglevel=error --fetch-retries=1 --fetch-timeout=300000 "$package" >/dev/null 2>"$work/npm.log") ||
  fail "npm pack failed: $(grep -m 1 -v "^\s*$" "$work/npm.log" 2>/dev/null)"
tar -xzf "$work"/*.tgz -C "$work" || fail "the package could not be unpacked"
dist="$work/package/dist"
"$python" "$here/convert.py" assemble "$dist/resources.json" "$dist" "$model_key" "$work/model_fp16.onnx" 2>"$work/convert.log" ||
  fail "$(tail -n 1 "$work/convert.log")"
"$python" "$here/convert.py" convert "$work/model_fp16.onnx" "$work/model.onnx" --output output 2>"$work/convert.log" ||
  fail "$(tail -n 1 "$work/convert.log")"
# The licence texts travel with the model.
cp "$work/package/LICENSE.md" "$cache/salient_isnet_LICENSE.md" 2>/dev/null
cp "$work/package/ThirdPartyLicenses.json" "$cache/salient_isnet_ThirdPartyLicenses.json" 2>/dev/null
mv -f "$work/model.onnx" "$target" || fail "cannot write $target"
say "learned ($target)"
