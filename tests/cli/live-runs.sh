#!/bin/sh
# `quorvane --live` beyond one window and one process, under a private virtual X server:
#   live-runs.sh PROGRAM SCENARIOS CASE
# SCENARIOS is the folder of the sample scenarios. CASE:
#   reopen    before 27.0.0 without mouse control, the editor's Quit & Reopen: the new instance
#             is the run's second process, with windows of its own and the editor open again
#   displays  two-displays.json: a window for each display, placed and scaled as the displays
#             are arranged; a click on the laptop's toggle in its window opens the shelf, and
#             closing the other window ends the run
#   lostX     the X server goes away under the run, which ends saying so
set -u
program=$1
scenarios=$2
case=$3
script=live-runs
here=$(dirname "$0")
. "$here/live-lib.sh"

# The live window whose title is the given one's.
window_named() {
    xdotool search --name "^Quorvane - $1\$" | head -n 1
}

case $case in
    reopen)
        live_start_xserver 1920 1200
        live_start --editor --scenario "$here/flows/older-system-no-mouse.json" --home "$root/home"
        wait_for 60 has 'id Quorvane.editor.requestMouse' || fail "no editor asking for mouse control"
        window=$(live_window)
        click_on 'id Quorvane.editor.requestMouse'
        wait_for 20 has 'id Quorvane.editor.reopen' || fail "no Quit & Reopen"
        click_on 'id Quorvane.editor.reopen'
        wait_for 30 grep -q 'opening it again (process 2)' "$root/out" || fail "no second process"
        grep -o 'new instance of itself (pid [^)]*)' "$root/out"
        # The second process's transcript, with the editor open in it.
        wait_for 60 sh -c "sed -n '/opening it again (process 2)/,\$p' '$root/out' |
            grep -q 'id Quorvane.editor.requestMouse'" || fail "the new instance has no editor"
        echo "the editor open again in process 2"
        wait_for 20 live_window || fail "no window of the second process"
        xdotool windowclose "$(live_window)"
        ;;
    displays)
        # Where the toggle is on that laptop: its status menu pops up at the toggle's left edge,
        # 4 points below it (a scripted run says where).
        printf 'wait 1s\nright-click Toggle\nprint\n' > "$root/menu.txt"
        "$program" --scenario "$scenarios/two-displays.json" --script "$root/menu.txt" \
            > "$root/menu" 2>&1 || fail "the scripted run to find the toggle failed"
        set -- $(sed -n 's/^window [0-9]* menu "" level [0-9]* at (\([0-9.]*\),\([0-9.]*\)).*/\1 \2/p' \
            "$root/menu")
        [ $# -eq 2 ] || fail "no status menu in the scripted run"
        toggle_x=$(awk -v x="$1" 'BEGIN { print x + 6 }')
        toggle_y=$(awk -v y="$2" 'BEGIN { print y - 14 }')
        # 3840x1400 holds the arrangement (4072x1440 points) at 1400/1440.
        live_start_xserver 3840 1400
        live_start --scenario "$scenarios/two-displays.json" --home "$root/home"
        wait_for 60 has 'off screen:' || fail "the folded menu bar never showed"
        wait_for 10 window_named 'Studio Display' || fail "no window for the Studio Display"
        laptop=$(window_named 'Built-in Retina Display') || fail "no window for the laptop"
        studio=$(window_named 'Studio Display')
        for each in "$studio" "$laptop"; do
            xdotool getwindowname "$each"
            xdotool getwindowgeometry "$each" | sed -n 's/^ *//p' | sed -n '/Position\|Geometry/p' |
                sed 's/ (screen: 0)//'
        done
        window=$laptop
        scale=$(awk 'BEGIN { print 3840 / 4072 }')
        xdotool mousemove --window "$laptop" "$(awk -v x="$toggle_x" -v s="$scale" \
            'BEGIN { printf "%d", x * s }')" "$(awk -v y="$toggle_y" -v s="$scale" \
            'BEGIN { printf "%d", y * s }')" click 1
        wait_for 20 has 'id Quorvane.hiddenItemsPanel' || fail "the shelf never showed"
        echo "shelf shown"
        xdotool windowclose "$studio"
        ;;
    lostX)
        live_start_xserver 1280 800
        live_start --home "$root/home"
        wait_for 60 has 'off screen:' || fail "the folded menu bar never showed"
        kill "$xserver"
        xserver=
        live_wait_end 30
        cat "$root/errors"
        echo "exit status $status"
        exit 0
        ;;
    *) fail "unknown case $case" ;;
esac
live_wait_end 30
tail -n 1 "$root/out"
echo "exit status $status"
