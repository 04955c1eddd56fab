#!/usr/bin/env bash
# End-to-end: closing a window through a real window manager (openbox) ends the
# program like the window's own way out, for the first-run setup, the start-folder chooser and
# the main window; after each a new start is not turned away by a copy left without a window.
# usage: e2e_window_manager_close_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e-close.XXXXXX)
trap 'keep_shots; stop_started "${pid:-}" "${wm:-}"; rm -rf "$work"' EXIT

source "$(dirname "$0")/../../tests/e2e_support.sh"
install_program "$program_folder"
program=$work/program/Kantiqo
user="$XDG_DATA_HOME/Melodrix Video"
export MELODRIX_LOG=info

openbox > "$work/openbox.log" 2>&1 &
wm=$!
sleep 1

start() {
    "$program" > "$work/program.log" 2>&1 &
    pid=$!
}

# The window manager's close of the shown window called `title` (its close button and Alt+F4
# ask it the same way): the window gets the manager's delete request.
close_by_window_manager() {
    local id
    id=$(timeout 15 xdotool search --sync --onlyvisible --name "^$1\$" | tail -n 1) \
        || fail "no window '$1'"
    wmctrl -i -c "$id"
}

# The program has ended by itself, with status 0, within a few seconds.
expect_ended() {
    local status=0
    for _ in $(seq 1 40); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -0 "$pid" 2>/dev/null && fail "$1: the program runs on with no window"
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "$1: the program ended with status $status"
    echo "e2e: $1 ended the program"
}

# 1. The first-run setup.
start
read -r x y < <(wait_for_window setup 438 373)
close_by_window_manager 'Установка программы'
expect_ended "closing the setup"
[ ! -e "$user" ] || fail "the setup closed unfinished still made the user data folder"

# 2. The setup again (nothing was set up), Continue, then the chooser.
start
read -r x y < <(wait_for_window setup 438 373)
xdotool mousemove $((x + 219)) $((y + 299)) click 1
read -r x y < <(wait_for_window chooser 275 285)
close_by_window_manager 'Melodrix'
expect_ended "closing the chooser"

# 3. The chooser, OK, then the main window.
start
read -r x y < <(wait_for_window chooser 275 285)
xdotool mousemove $((x + 34 + 40)) $((y + 248 + 12)) click 1
read -r x y < <(wait_for_window main 793 529)
close_by_window_manager 'Melodrix'
expect_ended "closing the main window"

# 4. Not locked out: the next start shows its chooser.
start
read -r x y < <(wait_for_window chooser 275 285)
kill -0 "$pid" || fail "a later start was turned away"
echo "e2e: every close by the window manager ended the program"
