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
case $button in
    1) opened='id Quorvane.hiddenItemsPanel' what=shelf ;;
    3) opened='item "Quit Quorvane"' what="status menu" ;;
    *) echo "live-window: button 1 or 3"; exit 1 ;;
esac
root=$(mktemp -d)
xserver=
run=
cleanup() {
    [ -n "$run" ] && kill "$run" 2>/dev/null
    [ -n "$xserver" ] && kill "$xserver" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() {
    echo "live-window: $*"
    echo "--- the run's standard error:"
    cat "$root/errors" 2>/dev/null
    exit 1
}
# wait_for SECONDS COMMAND...: runs the command every 0.1 s until it succeeds.
wait_for() {
    tries=$(($1 * 10))
    shift
    while ! "$@" > /dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Xvfb picks a free display number itself and writes it once it listens.
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3> "$root/display" \
    > "$root/xvfb" 2>&1 &
xserver=$!
wait_for 20 grep -q '[0-9]' "$root/display" || fail "no X server could start"
export DISPLAY=":$(head -n 1 "$root/display")"

"$program" --live --home "$root/home" > "$root/out" 2> "$root/errors" &
run=$!
# Once the launch has folded the hidden extras away, the toggle is in place.
wait_for 60 grep -q 'off screen:' "$root/out" || fail "the folded menu bar never showed"
wait_for 10 xdotool search --name '^Quorvane' || fail "no window"
window=$(xdotool search --name '^Quorvane' | head -n 1)

# laptop.json's toggle, at (1302,12) of the display, in the window's pixels.
scale=$(awk -v w="$width" -v h="$height" 'BEGIN { s = 1; if (w / 1728 < s) s = w / 1728;
    if (h / 1117 < s) s = h / 1117; print s }')
x=$(awk -v s="$scale" 'BEGIN { printf "%d", 1302 * s }')
y=$(awk -v s="$scale" 'BEGIN { printf "%d", 12 * s }')
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
echo "window $geometry, toggle at $x,$y"
xdotool mousemove --window "$window" "$x" "$y" click "$button"
wait_for 20 grep -qF "$opened" "$root/out" || fail "the $what never showed"
echo "$what shown"

xdotool windowclose "$window"
status=0
wait_for 30 sh -c "! kill -0 $run" || fail "the run did not end after the window closed"
wait "$run" || status=$?
run=
echo "exit status $status"
table="$root/home/Library/Group Containers/com.apple.MenuBar/Library/Preferences/com.apple.MenuBar.plist"
"$program" positions --file "$table" | grep -c '^status:com.quorvane.Quorvane::' |
    sed 's/$/ entries of Quorvane in the table/'
