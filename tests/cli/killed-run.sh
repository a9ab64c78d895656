#!/bin/sh
# Kills a run (the driver, with SIGKILL, which it cannot answer) while its application's process
# waits for the next typed line, and checks that the application's process goes with it.
#   killed-run.sh PROGRAM
set -u
program=$1
root=$(mktemp -d)
run=
cleanup() {
    exec 3>&-
    [ -n "$run" ] && kill -9 "$run" 2>/dev/null
    pkill -9 -f "[a]pplication-process.*$root/home" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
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

mkfifo "$root/typed"
"$program" --interactive --home "$root/home" < "$root/typed" > "$root/out" 2>&1 &
run=$!
exec 3> "$root/typed"  # held open: the application waits for a line
wait_for 60 pgrep -f "[a]pplication-process.*$root/home" || { echo "no application process"; exit 1; }
echo "application process running"
kill -9 "$run"
wait "$run" 2>/dev/null
run=
if wait_for 20 sh -c "! pgrep -f '[a]pplication-process.*$root/home'"; then
    echo "application process gone with the run"
else
    echo "application process left behind"
fi
