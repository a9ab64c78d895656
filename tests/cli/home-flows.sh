#!/bin/sh
# Scripted runs across the application's processes over one home folder, each flow a case:
#   home-flows.sh PROGRAM PYTHON CASE
# Prints what the runs print (both streams), each run's "exit status N", and where a flow looks
# at the home's files itself, what they hold ("table: KEY WEIGHT", read with Python's plistlib).
set -u
program=$1
python=$2
flow=$3
lines=$(dirname "$0")/flows
scenarios=$(dirname "$0")/../../resources/scenarios
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
home=$root/home

run() {
    "$program" --home "$home" "$@" 2>&1
    echo "exit status $?"
}

# The raw weight of one key in the home's position table, as the file holds it.
weight() {
    "$python" - "$home/Library/Group Containers/com.apple.MenuBar/Library/Preferences/com.apple.MenuBar.plist" "$1" <<'PY'
import plistlib, sys
with open(sys.argv[1], "rb") as file:
    table = plistlib.load(file)["TrailingItemPreferredPositions"]
print("table:", sys.argv[2], table[sys.argv[2]])
PY
}

# Starts an interactive run that waits for its first line, once its process has printed the
# screen: $driver is the run, $child its process.
startWaiting() {
    mkfifo "$root/input"
    # A background job ignores interrupts unless told otherwise; at a terminal it takes them.
    if [ "${1:-}" = --no-home ]; then
        env --default-signal=INT "$program" --interactive < "$root/input" > "$root/out" 2>&1 &
    else
        env --default-signal=INT "$program" --home "$home" --interactive \
            < "$root/input" > "$root/out" 2>&1 &
    fi
    driver=$!
    exec 3> "$root/input"
    for _ in $(seq 1 600); do
        child=$(pgrep -P "$driver" | head -n 1)
        [ -n "$child" ] && grep -q '^Display' "$root/out" && break
        sleep 0.1
    done
}

endWaiting() {
    exec 3>&-
    wait "$driver"
    status=$?
    grep '^quorvane' "$root/out"
    echo "exit status $status"
}

case $flow in
    crashDuringReveal)
        run --script "$lines/crash-during-reveal.txt"
        weight status:com.tencent.xinwechat::Item-0
        ;;
    crashLeavesTheFiles)
        run --script "$lines/crash-at-the-end.txt"
        weight status:com.tencent.xinwechat::Item-0
        run --script "$lines/wait-and-print.txt"
        weight status:com.tencent.xinwechat::Item-0
        ;;
    editorThenShelf)
        run --editor --script "$lines/wait-and-print.txt"
        run --script "$lines/wait-and-print.txt"
        ;;
    editorReopen)
        run --scenario "$lines/older-system-no-mouse.json" --editor --script "$lines/editor-reopen.txt"
        ;;
    keptOrderAfterQuit)
        run --scenario "$scenarios/older-system.json" --script "$lines/command-drag-then-quit.txt"
        ;;
    argumentsThenQuit)
        run --app-arguments --reopen-layout-editor --script "$lines/quit-and-open-again.txt"
        ;;
    installUpdate)
        run --scenario "$lines/update-available.json" --editor --script "$lines/install-update.txt"
        ;;
    screenshotsGoOn)
        run --script "$lines/screenshots-across-a-crash.txt" --screenshots "$root/shots"
        ls "$root/shots"
        ;;
    interactiveGoesOn)
        printf 'crash\nclik\nprint\n' | run --interactive | grep -v '^window\|^  '
        ;;
    temporaryHome)
        # Without --home the run's home is made for it and removed after it, crash or not.
        mkdir "$root/tmp"
        TMPDIR=$root/tmp "$program" --script "$lines/crash-during-reveal.txt" > /dev/null 2>&1
        echo "exit status $?"
        ls "$root/tmp" | grep '^quorvane-home' || echo "no home left"
        ;;
    lostProcess)
        # The first process waits for a line that never comes, and dies without a word.
        startWaiting
        kill -KILL "$child"
        endWaiting
        ;;
    interrupted)
        # An interrupt at the terminal reaches the run and its process alike; the run outlives
        # it and removes its temporary home.
        mkdir "$root/tmp"
        export TMPDIR="$root/tmp"
        startWaiting --no-home
        kill -INT "$child" "$driver"
        endWaiting
        ls "$root/tmp" | grep '^quorvane-home' || echo "no home left"
        ;;
    *) echo "unknown flow $flow" >&2; exit 2 ;;
esac
