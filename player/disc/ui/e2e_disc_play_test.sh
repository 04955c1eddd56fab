#!/usr/bin/env bash
# End-to-end: the real program under Xvfb on the null sound output plays a song of the demo
# disc as a user would: first start, the main window, a double-click on the first row of the
# song grid; the panel goes while the song plays and comes back at its end. Checked from
# screenshots, which stay in $E2E_SHOTS when it names a folder.
# usage: e2e_disc_play_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e-disc.XXXXXX)
trap 'keep_shots; stop_started "${pid:-}"; rm -rf "$work"' EXIT

source "$(dirname "$0")/../../../tests/e2e_support.sh"
install_program "$program_folder"
export MELODRIX_NULL_AUDIO=1

"$work/program/Kantiqo" > "$work/program.log" 2>&1 &
pid=$!

read -r x y < <(wait_for_window setup 438 373)
xdotool mousemove $((x + 219)) $((y + 299)) click 1
read -r x y < <(wait_for_window chooser 275 285)
xdotool mousemove $((x + 34 + 40)) $((y + 248 + 12)) click 1
read -r x y < <(wait_for_window main 793 529)

# The panel's light frame runs along the top edge of the window while it is shown.
panel_shown() { [ "$(count_colour "$1" '#9AA8BC' 793 3 "$x" $((y + 2)))" -gt 500 ]; }
panel_shown main || fail "main window: the panel is not shown"

# The first song row of the grid (centre panel at 212,44, grid 8,8 inside, the header row
# hidden): the user double-clicks it.
xdotool mousemove $((x + 212 + 8 + 120)) $((y + 44 + 8 + 10)) click --repeat 2 --delay 120 1
playing=0
for _ in $(seq 1 40); do
    sleep 0.25
    shot playing
    if ! panel_shown playing; then playing=1; break; fi
done
[ "$playing" = 1 ] || fail "the panel stayed after the double-click: no song started"
sleep 3
shot lyrics
kill -0 "$pid" || fail "the program ended while playing"
# The lyric rows are printed in the verse colour (white in the delivered settings).
verse=$(count_colour lyrics '#FFFFFF' 793 529 "$x" "$y")
[ "$verse" -gt 500 ] || fail "no lyric rows on the screen while playing ($verse white pixels)"

back=0
for _ in $(seq 1 240); do
    sleep 0.5
    shot back
    if panel_shown back; then back=1; break; fi
done
[ "$back" = 1 ] || fail "the panel did not come back at the end of the song"
kill -0 "$pid" || fail "the program ended"
echo "e2e: a demo disc song played to its end and the panel came back"
