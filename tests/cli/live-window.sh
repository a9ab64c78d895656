#!/bin/sh
# Runs `quorvane --live` on a virtual X server of the given size, clicks the toggle with the real
# pointer (xdotool), waits for what the click opens in the transcript the run prints, closes the
# window and checks the run's end: status 0 and a position table that still reads with
# Quorvane's entries.
#   live-window.sh PROGRAM WIDTH HEIGHT BUTTON
# BUTTON 1 (left) opens the shelf, 3 (right) the status menu. On a screen smaller than the
# simulated display (1728x1117) the window is scaled down and the click lands at the scaled
# point, so the pointer's way back is tested too (a click beside the toggle opens neither). Every wait is
# bounded; the X server and the run are stopped on any way out.
set -u
program=$1
width=$2
height=$3
button=$4
script=live-window
case $button in
    1) opened='id Quorvane.hiddenItemsPanel' what=shelf ;;
    3) opened='item "Quit Quorvane"' what="status menu" ;;
    *) echo "live-window: button 1 or 3"; exit 1 ;;
esac
. "$(dirname "$0")/live-lib.sh"

live_start_xserver "$width" "$height"
live_start --home "$root/home"
# Once the launch has folded the hidden extras away, the toggle is in place.
wait_for 60 grep -q 'off screen:' "$root/out" || fail "the folded menu bar never showed"
wait_for 10 live_window || fail "no window"
window=$(live_window)

# laptop.json's toggle, at (1302,12) of the display, in the window's pixels.
point=$(live_pixel 1302 12) || fail "no transcript to place the toggle by"
set -- $point
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
echo "window $geometry, toggle at $1,$2"
xdotool mousemove --window "$window" "$1" "$2" click "$button"
wait_for 20 grep -qF "$opened" "$root/out" || fail "the $what never showed"
echo "$what shown"

xdotool windowclose "$window"
live_wait_end 30
echo "exit status $status"
"$program" positions --file "$live_table" | grep -c '^status:com.quorvane.Quorvane::' |
    sed 's/$/ entries of Quorvane in the table/'
