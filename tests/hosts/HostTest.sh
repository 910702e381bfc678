#!/usr/bin/env bash
# Writes the kits with the product's classes, then loads the built VST3 and LV2 in JUCE's hosts
# and plays them; HOME, the XDG folders and both data folders are temporary, so the real ones are
# never touched. Arguments after the six given here go to the host test (a gtest filter, say).
# Usage: HostTest.sh <kit writer> <host test> <VST3 bundle> <LV2 folder> <LV2 URI> <LeakSanitizer suppressions>
set -euo pipefail
[ $# -ge 6 ] || { echo "usage: $0 <kit writer> <host test> <VST3 bundle> <LV2 folder> <LV2 URI> <suppressions>" >&2; exit 2; }
writer="$1" host="$2" uri="$5" suppressions="$6"
vst3="$(realpath "$3")"
lv2="$(realpath "$4")"
shift 6

work="$(mktemp -d "${TMPDIR:-/tmp}/vorn-hosts.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/common" "$work/user" "$work/kit"
# The project's suppressions and the hosting code's own.
cat "$suppressions" "$(dirname "${BASH_SOURCE[0]}")/lsan.supp" >"$work/lsan.supp"

run() {
    env HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" \
        ORBO_COMMON_DATA_DIR="$work/common" \
        ORBO_USER_DATA_DIR="$work/user" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:abort_on_error=0}" \
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}" \
        LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" \
        "$@"
}

run "$writer" "$work/kit"
run env VORN_VST3="$vst3" VORN_LV2_DIR="$lv2" VORN_LV2_URI="$uri" VORN_KIT_DIR="$work/kit" "$host" "$@"
