#!/bin/sh
# Runs a command with DISPLAY set to a private virtual X server (1920x1200), which is stopped
# after it, and exits with the command's status:
#   with-xvfb.sh COMMAND...
# A command still running after a minute (a live run that took a home it should have refused)
# is a failure.
script=with-xvfb
. "$(dirname "$0")/live-lib.sh"
live_start_xserver 1920 1200
setpriv --pdeathsig KILL "$@" &
run=$!
live_wait_end 60
exit "$status"
