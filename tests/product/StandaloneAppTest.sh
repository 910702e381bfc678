#!/usr/bin/env bash
# Starts the standalone app on an X display of its own, with a fresh HOME and fresh data folders,
# three times: each time it waits for the top-level window "Vorn", keeps a screenshot of the
# display once the window is painted, ends the app and checks a clean exit (status 0, no
# sanitizer report).
#  1. A close request as a window manager sends it: the app saves its kit into its settings.
#  2. The next start restores that kit; closed again, it saves the same kit (ids aside).
#  3. SIGINT: JUCE's standalone quits through its message loop (SIGTERM it does not handle: the
#     process would end at once, with no shutdown and no leak check).
# Every sound card is hidden, so the app opens with no audio device on any machine. The
# screenshots (start-1.xwd .. start-3.xwd) stay in the screenshot folder.
# Usage: StandaloneAppTest.sh <standalone executable> <LeakSanitizer suppressions file>
#                             <close-request helper> <screenshot folder>
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
window_timeout=30
paint_timeout=10
exit_timeout=20
# Below ctest's limit for this test, so that this script, not ctest, ends whatever it started.
total_timeout=75

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts the app with its output in $1; sets app_pid.
start_app() {
    # With job control the app gets a process group of its own (its id is the app's), and
    # SIGINT is not ignored in it as it would be in a plain background job.
    set -m
    "$app" >"$1" 2>&1 &
    app_pid=$!
    set +m
    # Whatever happens below, nothing the app started is left behind.
    trap 'kill -KILL -- "-$app_pid" 2>/dev/null || true' EXIT
}

# The end of a wait of $1 seconds, never later than the end of the whole run.
deadline_in() {
    local end=$((SECONDS + $1))
    echo $((end < run_deadline ? end : run_deadline))
}

# Sets window to the app's viewable top-level window "Vorn".
await_window() {
    local deadline started=$SECONDS search_pid status=0
    deadline=$(deadline_in "$window_timeout")
    # Without a window manager the app's windows are the root's own children.
    timeout "$((deadline > SECONDS ? deadline - SECONDS : 1))" \
        xdotool search --sync --onlyvisible --maxdepth 1 --name '^Vorn$' >"$logs/window" 2>/dev/null &
    search_pid=$!
    while kill -0 "$search_pid" 2>/dev/null; do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            kill "$search_pid" 2>/dev/null || true
            wait "$search_pid" 2>/dev/null || true
            status=0
            wait "$app_pid" || status=$?
            fail "the app ended (status $status) before its window was shown"
        fi
        sleep 0.2
    done
    wait "$search_pid" || status=$?
    window="$(head -n 1 "$logs/window")"
    [ "$status" -eq 0 ] && [ -n "$window" ] ||
        fail "no viewable top-level window \"Vorn\" after $((SECONDS - started)) s"
    echo "window \"Vorn\" ($window) is viewable after $((SECONDS - started)) s"
}

# Writes the display into $1 once the window's area shows more than one colour: a window mapped
# but not yet drawn is one flat colour.
screenshot_when_painted() {
    local deadline started=$SECONDS area status
    deadline=$(deadline_in "$paint_timeout")
    area="$(xwininfo -id "$window" | awk -F: '/Absolute upper-left [XY]:|^ *(Width|Height):/ { printf "%d ", $2 }')"
    [[ "$area" =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+\ $ ]] || fail "no geometry of window $window"
    while :; do
        xwd -root -silent -out "$1" || fail "xwd could not write $1"
        status=0
        # shellcheck disable=SC2086 # four numbers
        "$here/ScreenshotShowsWindow.py" "$1" $area || status=$?
        [ "$status" -ne 2 ] || fail "xwd wrote no readable screenshot into $1"
        [ "$status" -ne 0 ] || break
        [ $SECONDS -lt "$deadline" ] || fail "the window was still one flat colour after $((SECONDS - started)) s"
        sleep 0.2
    done
    echo "screenshot of the painted window: $1"
}

await_clean_exit() {
    local deadline started=$SECONDS status=0
    deadline=$(deadline_in "$exit_timeout")
    while kill -0 "$app_pid" 2>/dev/null; do
        [ $SECONDS -lt "$deadline" ] || fail "the app did not end within $((SECONDS - started)) s of $1"
        sleep 0.1
    done
    wait "$app_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the app ended with status $status after $1"
    echo "the app ended with status 0 after $1"
}

saved_kit() {
    "$here/SavedPluginState.py" --mask-ids "$settings" || fail "no kit saved in $settings"
}

# Runs on the display xvfb-run made: only this app's windows are on it.
run_on_display() {
    run_deadline=$((SECONDS + total_timeout))
    # The close request names atoms that a bare server lacks until a window manager makes them;
    # the app looks them up once, as it starts.
    "$closer" --intern

    start_app "$logs/1.log"
    await_window
    screenshot_when_painted "$shots/start-1.xwd"
    "$closer" "$window"
    await_clean_exit "a close request"
    local first second
    first="$(saved_kit)"

    start_app "$logs/2.log"
    await_window
    screenshot_when_painted "$shots/start-2.xwd"
    "$closer" "$window"
    await_clean_exit "a close request"
    second="$(saved_kit)"
    if [ "$first" != "$second" ]; then
        diff <(echo "${first//></>$'\n'<}") <(echo "${second//></>$'\n'<}") | head -40 >&2 || true
        fail "the kit saved after a restart is not the kit saved before it"
    fi
    echo "the restarted app saved the kit it restored"

    start_app "$logs/3.log"
    await_window
    screenshot_when_painted "$shots/start-3.xwd"
    kill -INT "$app_pid" 2>/dev/null || true
    await_clean_exit "SIGINT"
}

usage="usage: $0 <standalone executable> <LeakSanitizer suppressions file> <close-request helper> <screenshot folder>"
[ $# -ge 4 ] || fail "$usage"
app="$1"
closer="$3"
shots="$4"
if [ "$2" = "--on-display" ]; then
    logs="$5"
    settings="$6"
    run_on_display
    exit 0
fi
suppressions="$2"
# A tree where only some test programs were built skips this; a full build always makes both.
for program in "$app" "$closer"; do
    if [ ! -x "$program" ]; then
        echo "SKIP: not built: $program"
        exit 77
    fi
done
for tool in xdotool xwd; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
mkdir -p "$shots"
rm -f "$shots"/start-*.xwd

work="$(mktemp -d "${TMPDIR:-/tmp}/vorn-standalone.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/common" "$work/user" "$work/logs"

# The app writes its settings under HOME (or the XDG folders) and its data into the Orbo folders:
# all of them point into the temporary folder, so the real ones are never touched. An empty ALSA
# configuration hides every sound card. Without -noreset the server would forget the close
# request's atoms whenever its last client leaves.
status=0
env HOME="$work/home" \
    ALSA_CONFIG_PATH=/dev/null \
    XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" \
    ORBO_COMMON_DATA_DIR="$work/common" \
    ORBO_USER_DATA_DIR="$work/user" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:abort_on_error=0}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$suppressions:print_suppressions=0}" \
    xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
        "$0" "$app" --on-display "$closer" "$shots" "$work/logs" "$work/home/.config/Vorn.settings" || status=$?

for log in "$work"/logs/*.log; do
    [ -e "$log" ] || continue
    echo "---- app output, start ${log##*/}"
    cat "$log"
done
echo "----"
[ "$status" -eq 0 ] || exit "$status"
# A report that did not change the status (a recovered check, a report on another thread) fails too.
if cat "$work"/logs/*.log | grep -qE "ERROR: (Address|Leak|Thread)Sanitizer|runtime error:|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer"; then
    fail "sanitizer report in the app's output"
fi
# JUCE prints the X errors it ignores: a request the server refused.
if cat "$work"/logs/*.log | grep -q "ERROR: X returned"; then
    fail "X errors in the app's output"
fi
echo "PASS"
