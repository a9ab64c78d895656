#!/bin/sh
# Drives `quorvane --live` with the real pointer and keyboard (xdotool) on a 1920x1200 virtual
# X server, where the window is not scaled, finding where to point from the transcript the run
# prints; then ends the run and prints its status and what the home's position table holds.
#   live-input.sh PROGRAM CLOSE-REQUEST CASE
# CLOSE-REQUEST is the program that asks a window to close as a window manager does. CASE:
#   done           the first launch's layout editor (--editor): Done; the window closed
#   drag           the same, Bluetooth dragged into the hidden section first
#   closeRequest   as done, the run ended by the window manager's close request
#   otherMessage   a message that is not a close request, with the close request's words, is
#                  not taken for one: command+w after it still closes the editor
#   wheel          the wheel down over the editor's list, then up as far
#   commandW       option+w, control+w and w leave the editor open, command+w closes it
#   return         Return presses the editor's default button, Done
#   escape         the status menu (a right click on the toggle) closed with Escape
set -u
program=$1
close_request=$2
case=$3
script=live-input
. "$(dirname "$0")/live-lib.sh"

scroll_offset() {
    live_screen | sed -n 's/.* scrolled (\([^)]*\)) id Quorvane.editor.scroll.*/\1/p'
}
scrolled_down() {
    scroll_offset | grep -q '^0,[0-9.]*[1-9]'
}

# The tile's press, then the pointer in steps to the middle of the hidden section, which the
# editor's list shows away from its edges (where a drag scrolls it) on this screen.
drag_bluetooth() {
    point=$(centre 'label "Bluetooth"') || fail "no Bluetooth tile"
    set -- $point
    from_x=$1 from_y=$2
    point=$(centre 'id Quorvane.zone.hidden') || fail "no hidden section"
    set -- $point
    xdotool mousemove --window "$window" "$from_x" "$from_y" mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10 11 12; do
        xdotool mousemove --window "$window" $((from_x + ($1 - from_x) * step / 12)) \
            $((from_y + ($2 - from_y) * step / 12))
    done
    follows_the_drag "$1" "$2"
    xdotool mouseup 1
    wait_for 20 bluetooth_hidden || fail "the Bluetooth tile never landed in the hidden section"
    echo "Bluetooth dropped in the hidden section"
}
# With the button still down, the window shows where the tile would land: a tile further on
# in the section moves the insertion line and the tile's image, which the transcript does not
# hold, so only the window's pixels (read back with xwd) show it.
follows_the_drag() {
    wait_for 10 sh -c "xwd -silent -id '$window' > '$root/before'" || fail "no picture to read"
    xdotool mousemove --window "$window" $(($1 + 90)) "$2"
    wait_for 10 window_changed || fail "the window never showed the drag move on"
    echo "the window follows the drag"
    xdotool mousemove --window "$window" "$1" "$2"
}
window_changed() {
    xwd -silent -id "$window" > "$root/after" && ! cmp -s "$root/before" "$root/after"
}
# Whether the Bluetooth tile lies inside the hidden section's frame.
bluetooth_hidden() {
    tile=$(live_frame 'label "Bluetooth"') && zone=$(live_frame 'id Quorvane.zone.hidden') &&
        echo "$tile $zone" | awk '{ exit !($1 >= $5 && $2 >= $6 && $1 + $3 <= $5 + $7 &&
            $2 + $4 <= $6 + $8) }'
}

press_done() {
    click_on 'id Quorvane.editor.done'
    wait_for 20 folded || fail "the editor never closed and folded after Done"
    echo "editor closed, menu bar folded"
}

wheel() {
    button=$1 notches=$2
    while [ "$notches" -gt 0 ]; do
        xdotool click "$button"
        notches=$((notches - 1))
    done
}

live_start_xserver 1920 1200
if [ "$case" = escape ]; then
    live_start --home "$root/home"
    wait_for 60 has 'off screen:' || fail "the folded menu bar never showed"
else
    live_start --editor --home "$root/home"
    wait_for 60 editor_ready || fail "the editor never finished reading the menu bar"
fi
wait_for 10 live_window || fail "no window"
window=$(live_window)

close=windowclose
case $case in
    done) press_done ;;
    drag)
        drag_bluetooth
        press_done
        ;;
    closeRequest)
        press_done
        close=request
        ;;
    otherMessage)
        "$close_request" "$window" _QUORVANE_NOT_PROTOCOLS || fail "the message could not be sent"
        # Taken in order: once command+w has closed the editor, the message before it was seen.
        xdotool key super+w
        wait_for 20 folded || fail "the run ended on a message that was no close request"
        echo "a message of another type closed nothing"
        close=request
        ;;
    wheel)
        point=$(centre 'id Quorvane.editor.scroll') || fail "no list in the editor"
        set -- $point
        xdotool mousemove --window "$window" "$1" "$2"
        wheel 5 3
        wait_for 20 scrolled_down || fail "the wheel down never scrolled the list"
        echo "wheel down: scrolled ($(scroll_offset))"
        wheel 4 3
        wait_for 20 has 'scrolled (0,0) id Quorvane.editor.scroll' ||
            fail "the wheel up never scrolled the list back"
        echo "wheel up: scrolled ($(scroll_offset))"
        ;;
    commandW)
        # A notch of the wheel after the keys: once the list has scrolled, the keys before it
        # have been taken.
        point=$(centre 'id Quorvane.editor.scroll') || fail "no list in the editor"
        set -- $point
        xdotool mousemove --window "$window" "$1" "$2"
        xdotool key alt+w key ctrl+w key w click 5
        wait_for 20 scrolled_down || fail "the editor closed, or its list never scrolled"
        echo "editor open after option+w, control+w and w"
        xdotool key super+w
        wait_for 20 folded || fail "command+w never closed the editor"
        echo "command+w closed the editor"
        ;;
    return)
        xdotool key Return
        wait_for 20 folded || fail "Return never pressed Done"
        echo "Return pressed Done"
        ;;
    escape)
        # laptop.json's toggle, at (1302,12) of the display.
        point=$(live_pixel 1302 12) || fail "no transcript to place the toggle by"
        set -- $point
        xdotool mousemove --window "$window" "$1" "$2" click 3
        wait_for 20 has 'item "Quit Quorvane"' || fail "the status menu never showed"
        echo "status menu shown"
        xdotool key Escape
        wait_for 20 lacks 'item "Quit Quorvane"' || fail "Escape never closed the status menu"
        echo "Escape closed the status menu"
        ;;
    *) fail "unknown case $case" ;;
esac

if [ "$close" = request ]; then
    "$close_request" "$window" || fail "the close request could not be sent"
else
    xdotool windowclose "$window"
fi
live_wait_end 30
echo "exit status $status"
"$program" positions --file "$live_table" > "$root/positions" 2>&1 || fail "no position table"
grep -c '^status:com.quorvane.Quorvane::' "$root/positions" |
    sed 's/$/ entries of Quorvane in the table/'
grep '^module:bluetooth' "$root/positions" || echo "no Bluetooth in the table"
