#!/bin/sh
# Kills a live test script with SIGKILL, as a ctest timeout does, while what it started in the
# background is up, and checks that this ends with it although no trap of the script can run:
#   live-killed.sh PROGRAM WHAT
# WHAT is "xserver" (the script's Xvfb) or "run" (its `quorvane --live`, on an X server of this
# script's, which stays up: the run would end anyway once its X server has gone). Prints
# "the X server ended with the script", "the run ended with the script", or what was left.
set -u
program=$1
what=$2
script=live-killed
if [ "${3-}" = --inner ]; then
    # The killed script: it starts what is tested, says where, and waits for it.
    . "$(dirname "$0")/live-lib.sh"
    if [ "$what" = xserver ]; then
        live_start_xserver 1280 800
        started=$xserver
    else
        live_start --home "$root/home"
        started=$run
    fi
    echo "$started $root" > "$4.new"
    mv "$4.new" "$4"
    wait "$started"
    exit 1
fi

. "$(dirname "$0")/live-lib.sh"
inner=
killed_root=
trap 'live_cleanup; [ -n "$inner" ] && kill -9 "$inner"; [ -n "$killed_root" ] &&
    rm -rf "$killed_root"' EXIT
# Gone, or a zombie that its new parent has not reaped yet.
ended() {
    state=$(ps -o stat= -p "$1")
    [ -z "$state" ] || [ "${state#Z}" != "$state" ]
}

case $what in
    xserver) name="X server" ;;
    run)
        name=run
        live_start_xserver 1280 800
        ;;
    *) fail "xserver or run" ;;
esac
sh "$0" "$program" "$what" --inner "$root/started" > "$root/errors" 2>&1 &
inner=$!
wait_for 30 test -s "$root/started" || fail "the script never started the $name"
set -- $(cat "$root/started")
started=$1
killed_root=$2
# Once the run prints, it is past setpriv's setting of the signal (Xvfb is, once it listens).
if [ "$what" = run ]; then
    wait_for 60 grep -q 'off screen:' "$killed_root/out" || fail "the run never showed"
fi
kill -9 "$inner"
wait "$inner" 2> /dev/null
inner=
if wait_for 20 ended "$started"; then
    echo "the $name ended with the script"
else
    kill "$started"
    echo "the $name was left running"
fi
