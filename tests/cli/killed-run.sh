#!/bin/sh
# Kills a run (the driver, with SIGKILL, which it cannot answer) while its application's process
# waits for the next typed line, and checks that the application's process goes with it.
#   killed-run.sh PROGRAM
program=$1
script=killed-run
. "$(dirname "$0")/live-lib.sh"
trap 'exec 3>&-; pkill -9 -f "[a]pplication-process.*$root/home"; live_cleanup' EXIT

# The bracket keeps the pattern from matching the shells that run pgrep with it.
application_running() {
    pgrep -f "[a]pplication-process.*$root/home"
}

mkfifo "$root/typed"
"$program" --interactive --home "$root/home" < "$root/typed" > "$root/out" 2> "$root/errors" &
run=$!
exec 3> "$root/typed"  # held open: the application waits for a line
wait_for 60 application_running || fail "no application process"
echo "application process running"
kill -9 "$run"
wait "$run" 2> /dev/null
run=
if wait_for 20 sh -c "! pgrep -f '[a]pplication-process.*$root/home'"; then
    echo "application process gone with the run"
else
    echo "application process left behind"
fi
