#!/usr/bin/env bash
# End-to-end: the real program under Xvfb with a fresh home folder. First start: the setup
# window, Continue, the start-folder chooser with the green status line on the demo disc
# folder, OK, the main window with its panel. Everything is checked from screenshots.
# usage: e2e_start_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e.XXXXXX)
trap 'stop_started "${pid:-}"; rm -rf "$work"' EXIT

source "$(dirname "$0")/../../tests/e2e_support.sh"
install_program "$program_folder"

"$work/program/Kantiqo" > "$work/program.log" 2>&1 &
pid=$!

read -r x y < <(wait_for_window setup 438 373)
# The captions are the program's own, nothing appended.
titles=$(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null || true)
grep -qx 'Установка программы' <<<"$titles" || fail "setup window caption: '$titles'"
# Centred, a half pixel rounded to the even neighbour: (1024 - 373) / 2 = 325.5 → 326.
[ "$x" = 421 ] && [ "$y" = 326 ] \
    || fail "setup window not centred: $x,$y"
xdotool mousemove $((x + 219)) $((y + 299)) click 1

read -r x y < <(wait_for_window chooser 275 285)
green=$(count_colour chooser '#00FF00' 259 18 $((x + 8)) $((y + 68)))
[ "$green" -gt 20 ] || fail "chooser: no green status line ($green green pixels)"
[ -f "$XDG_DATA_HOME/Melodrix Video/Param.prm" ] || fail "setup did not create the user data folder"
# The chooser opened on the delivered copy's demo disc, not on where the build made it.
stored=$(head -c 256 "$XDG_DATA_HOME/Melodrix Video/NewList.lst" | tail -c 252 | tr -d ' \0')
[ "$stored" = "$demo_disc/" ] || fail "stored disc folder is '$stored', not the delivered demo disc"
xdotool mousemove $((x + 34 + 40)) $((y + 248 + 12)) click 1

read -r x y < <(wait_for_window main 793 529)
titles=$(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null || true)
grep -qx 'Melodrix' <<<"$titles" || fail "main window caption: '$titles'"
# The panel is up: its light frame runs along the window's edge.
frame=$(count_colour main '#9AA8BC' 793 3 "$x" $((y + 2)))
[ "$frame" -gt 500 ] || fail "main window: the panel's frame is not shown ($frame pixels)"
kill -0 "$pid" || fail "the program ended"
echo "e2e: setup, chooser and main window as expected"
