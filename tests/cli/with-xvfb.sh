#!/bin/sh
# Runs a command with DISPLAY set to a private virtual X server (1920x1200), which is stopped
# after it, and exits with the command's status:
#   with-xvfb.sh COMMAND...
script=with-xvfb
. "$(dirname "$0")/live-lib.sh"
live_start_xserver 1920 1200
"$@"
exit $?
