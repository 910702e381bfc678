#!/usr/bin/env bash
# lilv, a host that is not JUCE, on the built LV2: with LV2_PATH giving the build's LV2 folder
# first (then the system's, for the bundles that describe the LV2 extensions), lv2ls lists the
# URI, lv2info shows an atom input taking MIDI, one stereo audio input and 32 audio outputs, and
# lv2bench instantiates and runs it headless. HOME and the data folders are temporary.
# Usage: LilvTest.sh <LV2 folder> <LV2 URI> <the LV2's library>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 <LV2 folder> <LV2 URI> <library>" >&2; exit 2; }
lv2="$(realpath "$1")" uri="$2" library="$3"

for tool in lv2ls lv2info lv2bench; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup installs lilv-utils)"; exit 77; }
done

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work="$(mktemp -d "${TMPDIR:-/tmp}/vorn-lilv.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/common" "$work/user"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export ORBO_COMMON_DATA_DIR="$work/common" ORBO_USER_DATA_DIR="$work/user"
export LV2_PATH="$lv2:/usr/lib/lv2:/usr/local/lib/lv2"

lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri; it lists: $(lv2ls | tr '\n' ' ')"
echo "lv2ls lists $uri"

lv2info "$uri" >"$work/info.txt" || fail "lv2info failed on $uri"
# lv2info prints one block per port, "Port N:" followed by its types (in any order) and properties.
ports() {
    awk -v kind="$1" -v direction="$2" '
        function count() { if (block ~ kind && block ~ direction) n++ }
        /^[[:space:]]*Port [0-9]+:/ { count(); block = ""; next }
        { block = block " " $0 }
        END { count(); print n + 0 }
    ' "$work/info.txt"
}
audio_in=$(ports "lv2core#AudioPort" "lv2core#InputPort")
audio_out=$(ports "lv2core#AudioPort" "lv2core#OutputPort")
atom_in=$(ports "atom#AtomPort" "lv2core#InputPort")
echo "lv2info: $audio_in audio inputs, $audio_out audio outputs, $atom_in atom inputs"
[ "$audio_in" -eq 2 ] || fail "$audio_in audio input ports, not 2"
[ "$audio_out" -eq 32 ] || fail "$audio_out audio output ports, not 32"
[ "$atom_in" -eq 1 ] || fail "$atom_in atom input ports, not 1"
# lv2info prints the supported events of the old event extension only, not atom:supports: the
# bundle's own description says that the atom input takes MIDI.
awk '/^[[:space:]]*a / && /lv2:InputPort/ && /atom:AtomPort/ { p = 1 } p && /midi:MidiEvent/ { found = 1 } p && /\] ,|\] \./ { p = 0 } END { exit !found }' \
    "$lv2/$(basename "$(dirname "$library")")/dsp.ttl" || fail "the atom input does not list midi:MidiEvent"
echo "the atom input takes midi:MidiEvent"

# A library built with the sanitizers needs their runtimes first in a host that is not.
preload=""
for runtime in $(ldd "$library" | awk '/lib(a|ub)san\.so/ { print $3 }'); do
    preload="${preload:+$preload:}$runtime"
done
# lv2bench offers a host's URID map and nothing else; a plug-in that requires more (JUCE's LV2
# requires bounded block lengths and options) is skipped by it, which it says. The JUCE host test
# instantiates and runs the LV2 instead.
for frames in 64 512; do
    status=0
    env ${preload:+LD_PRELOAD="$preload"} ASAN_OPTIONS="detect_leaks=0" \
        lv2bench -b "$frames" -n $((48000 * 2)) "$uri" >"$work/bench.txt" 2>&1 || status=$?
    if grep -qF "<$uri> requires feature" "$work/bench.txt"; then
        echo "lv2bench at $frames frames: $(grep -F "<$uri> requires feature" "$work/bench.txt" | head -1)"
    elif [ "$status" -eq 0 ] && grep -qF "$uri" "$work/bench.txt"; then
        echo "lv2bench at $frames frames: $(grep -F "$uri" "$work/bench.txt")"
    else
        cat "$work/bench.txt" >&2
        fail "lv2bench neither ran $uri at $frames frames nor said why not (status $status)"
    fi
done
echo "PASS"
