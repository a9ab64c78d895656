# Shared by the scripts that run `quorvane --live` under a private virtual X server; sourced
# after setting `program` (the quorvane executable) and `script` (the name messages start with).
#
#   live_start_xserver WIDTH HEIGHT   starts Xvfb and exports its DISPLAY
#   live_start ARGUMENTS...           starts `$program --live ARGUMENTS...` in the background,
#                                     its transcript in $root/out, its errors in $root/errors
#   live_wait_end SECONDS             waits for the run to end and sets $status to its status
#   wait_for SECONDS COMMAND...       retries the command until it succeeds, at most that long
#   fail MESSAGE...                   says what failed, with the run's standard error, and exits
#   live_screen                       the last transcript the run printed
#   live_frame TEXT                   "X Y WIDTH HEIGHT": the global frame of the first view
#                                     whose line holds TEXT on that screen
#   live_pixel X Y                    "X Y": the window's pixel that shows that global point
#   live_window                       the window's id
#   has TEXT, lacks TEXT              whether the last transcript holds the text
#   centre TEXT                       "X Y": the window's pixel at the centre of the first view
#                                     whose line holds TEXT
#   click_on TEXT                     a left click there, in the window $window
#   editor_ready, folded              the layout editor has read the menu bar; it has closed
#                                     and the menu bar is folded
#   $live_table                       the position table of the home $root/home
#
# Everything started in the background is started under `setpriv --pdeathsig KILL`, so it dies
# with this shell even when the shell itself is killed with SIGKILL (as a ctest timeout does),
# when no trap can run.
set -u
root=$(mktemp -d)
xserver=
run=
status=
live_scale=1
# The position table in the home the scripts give the run ($root/home).
live_table="$root/home/Library/Group Containers/com.apple.MenuBar/Library/Preferences/com.apple.MenuBar.plist"

live_cleanup() {
    [ -n "$run" ] && kill "$run" 2>/dev/null
    [ -n "$xserver" ] && kill "$xserver" 2>/dev/null
    rm -rf "$root"
}
trap live_cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "$script: $*"
    echo "--- the run's standard error:"
    cat "$root/errors" 2>/dev/null
    exit 1
}

wait_for() {
    tries=$(($1 * 10))
    shift
    while ! "$@" > /dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Xvfb picks a free display number itself and writes it once it listens. The window is scaled
# down as the program does when the screen is smaller than laptop.json's display.
live_start_xserver() {
    setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp \
        3> "$root/display" > "$root/xvfb" 2>&1 &
    xserver=$!
    wait_for 20 grep -q '[0-9]' "$root/display" || fail "no X server could start"
    DISPLAY=":$(head -n 1 "$root/display")"
    export DISPLAY
    live_scale=$(awk -v w="$1" -v h="$2" 'BEGIN { s = 1; if (w / 1728 < s) s = w / 1728;
        if (h / 1117 < s) s = h / 1117; print s }')
}

live_start() {
    setpriv --pdeathsig KILL "$program" --live "$@" > "$root/out" 2> "$root/errors" &
    run=$!
}

live_wait_end() {
    wait_for "$1" live_ended || fail "the run did not end"
    status=0
    wait "$run" || status=$?
    run=
}

live_ended() {
    ! kill -0 "$run"
}

# The last transcript on the run's standard output. What follows the last line break is a
# line still on its way, and is left out: the rest is a whole transcript or the start of one.
live_screen() {
    cp "$root/out" "$root/snapshot" 2>/dev/null || return 1
    if [ -n "$(tail -c 1 "$root/snapshot")" ]; then
        sed -i '$d' "$root/snapshot"
    fi
    awk '/^Display 1 /{ block = "" } { block = block $0 "\n" } END { printf "%s", block }' \
        "$root/snapshot"
}

# Window frames are global; view frames are in the window's content area, which lies below the
# title bar: the window's height less that of its content view (the first view under it).
live_frame() {
    live_screen | awk -v text="$1" '
        function frame(line) {
            if (!match(line, /\(-?[0-9.]+,-?[0-9.]+\) [0-9.]+x[0-9.]+/)) return 0
            split(substr(line, RSTART + 1, RLENGTH - 1), f, /[,) x]+/)
            return 1
        }
        /^window / { frame($0); wx = f[1]; wy = f[2]; wh = f[4]; top = ""; next }
        /^  [^ ]/ && top == "" && frame($0) { top = wy + wh - f[4] }
        /^ / && top != "" && index($0, text) && frame($0) {
            print wx + f[1], top + f[2], f[3], f[4]; found = 1; exit
        }
        END { exit !found }'
}

# The window shows display 1, whose origin its line gives, at the window's scale.
live_pixel() {
    live_screen | awk -v x="$1" -v y="$2" -v s="$live_scale" '
        /^Display 1 / && match($0, /[0-9]+x[0-9]+ at \(-?[0-9]+,-?[0-9]+\):/) {
            split(substr($0, RSTART, RLENGTH), f, /[^0-9-]+/)
            printf "%d %d\n", (x - f[3]) * s, (y - f[4]) * s; found = 1; exit
        }
        END { exit !found }'
}

live_window() {
    xdotool search --name '^Quorvane' | head -n 1
}

has() {
    live_screen | grep -qF -- "$1"
}
lacks() {
    live_screen > "$root/screen" && ! grep -qF -- "$1" "$root/screen"
}
# The editor once it has read the menu bar: Refresh no longer disabled.
editor_ready() {
    has 'id Quorvane.editor.refresh label'
}
folded() {
    lacks 'id Quorvane.editor' && has 'off screen:'
}
# The pixel at the centre of the first view whose line holds the text.
centre() {
    frame=$(live_frame "$1") || return 1
    set -- $frame
    live_pixel "$(awk -v x="$1" -v w="$3" 'BEGIN { print x + w / 2 }')" \
        "$(awk -v y="$2" -v h="$4" 'BEGIN { print y + h / 2 }')"
}
click_on() {
    point=$(centre "$1") || fail "$1 is not on screen"
    set -- $point
    xdotool mousemove --window "$window" "$1" "$2" click 1
}
