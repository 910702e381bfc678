#!/usr/bin/env bash
# JUCE's LV2 helper as the build runs it (no sanitizer options, no data folders set), on the built
# library linked into a bundle folder of its own, with HOME an empty folder: it writes the turtle
# files, manifest.ttl names the plug-in's full URI, and HOME stays empty (no "Orbo" folder, no
# database, no cache). The build tree's own manifest.ttl names the URI too.
# Usage: Lv2HelperTest.sh <helper> <the LV2's library> <LV2 URI>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 <helper> <library> <URI>" >&2; exit 2; }
helper="$1" library="$(realpath "$2")" uri="$3"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

names_uri() {
    grep -qxF "<$uri>" "$1" && grep -qF "lv2:appliesTo <$uri>" "$1"
}

names_uri "$(dirname "$library")/manifest.ttl" || fail "the build's manifest.ttl does not name <$uri>"
echo "the build's manifest.ttl names <$uri>"

work="$(mktemp -d "${TMPDIR:-/tmp}/vorn-lv2-helper.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/bundle"
ln -s "$library" "$work/bundle/$(basename "$library")"

env -u ORBO_USER_DATA_DIR -u ORBO_COMMON_DATA_DIR -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS \
    -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
    HOME="$work/home" "$helper" "$work/bundle/$(basename "$library")" || fail "the helper ended with status $?"

for ttl in manifest.ttl dsp.ttl; do
    [ -s "$work/bundle/$ttl" ] || fail "the helper wrote no $ttl"
done
names_uri "$work/bundle/manifest.ttl" || fail "the helper's manifest.ttl does not name <$uri>"
# Caches the system's font and GL libraries may keep under HOME on a machine whose own caches
# are stale are not the product's; anything else left there is.
left="$(find "$work/home" -mindepth 1 -not -path "$work/home/.cache" \
    -not -path "$work/home/.cache/fontconfig*" -not -path "$work/home/.cache/mesa_shader_cache*")"
[ -z "$left" ] || fail "the helper left files in HOME: $left"
echo "the helper wrote the turtle files and left HOME empty"
echo "PASS"
