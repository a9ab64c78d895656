#!/bin/sh
# Runs the program over a home folder in a given state and tells whether the run changed it:
#   home-unchanged.sh PROGRAM STATE ARGUMENTS...
# STATE is the home: "kept" (one an earlier run left), "fresh" (none yet), "missing-parent" (its parent is missing),
# "file" (a file is in its place), "symlink" (a link to a kept home) or "foreign" (another
# user's folder: as root a folder given to user 65534, otherwise /usr, which the run must not
# even try to write). In ARGUMENTS, @HOME@ stands for the home. Prints both streams of the run,
# "exit status N", then "home unchanged" or what changed.
set -u
program=$1
state=$2
shift 2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
trap 'exit 1' INT TERM HUP
home=$root/home
watched=$root

keep() {
    printf 'print\n' > "$root/print.txt"
    "$program" --home "$1" --script "$root/print.txt" > /dev/null 2>&1 || exit 1
}

case $state in
    kept) keep "$home" ;;
    fresh) ;;
    missing-parent) home=$root/missing/home ;;
    file) printf 'not a folder\n' > "$home" ;;
    symlink) keep "$root/target"; ln -s "$root/target" "$home" ;;
    foreign)
        if [ "$(id -u)" = 0 ]; then
            keep "$home"
            chown -R 65534:65534 "$home"
        else
            home=/usr
            watched=/usr
        fi
        ;;
    *) echo "unknown state $state" >&2; exit 2 ;;
esac

listing() {
    if [ "$watched" = /usr ]; then
        ls -la --time-style=full-iso /usr
    else
        find "$watched" -path "$root/print.txt" -prune -o -printf '%p %y %s %T@ %m %U\n' | sort
    fi
}

before=$(listing)
for argument in "$@"; do
    [ "$argument" = @HOME@ ] && argument=$home
    set -- "$@" "$argument"
    shift
done
"$program" "$@" 2>&1
echo "exit status $?"
after=$(listing)
if [ "$before" = "$after" ]; then
    echo "home unchanged"
else
    echo "home changed:"
    printf '%s\n' "$before" > "$root/before"
    printf '%s\n' "$after" > "$root/after"
    diff "$root/before" "$root/after"
fi
