#!/usr/bin/env bash
# End-to-end with the keyboard alone, under a real window manager (openbox): a fresh start,
# Enter in the setup, Enter in the chooser, the arrows and Enter on the song grid play a song,
# Esc stops it and the grid answers the arrows again; Tab passes through the words box without
# typing into it (Save Lyric, reached by Tab and pressed with Enter, stores the words without
# a tab). Screenshots stay in $E2E_SHOTS when it names a folder.
# usage: e2e_keyboard_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e-keys.XXXXXX)
trap 'keep_shots; stop_started "${pid:-}" "${wm:-}"; rm -rf "$work"' EXIT

source "$(dirname "$0")/../../tests/e2e_support.sh"
install_program "$program_folder"
export MELODRIX_NULL_AUDIO=1

openbox --sm-disable > "$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 1 40); do
    wmctrl -m > /dev/null 2>&1 && break
    sleep 0.25
done
wmctrl -m > /dev/null 2>&1 || fail "openbox did not start"

"$work/program/Kantiqo" > "$work/program.log" 2>&1 &
pid=$!

key() { xdotool key --delay 150 "$@"; }

wait_for_window setup 438 373 > /dev/null
key Return
wait_for_window chooser 275 285 > /dev/null
key Return
read -r x y < <(wait_for_window main 793 529)

panel_shown() { [ "$(count_colour "$1" '#9AA8BC' 793 3 "$x" $((y + 2)))" -gt 500 ]; }
# The title line names the chosen song.
title_line() { convert "$work/$1.png" -crop "553x24+$((x + 120))+$((y + 10))" +repage -format '%#' info:; }

# The grid has the focus from the start: the arrows choose, Enter plays.
key Down Return
playing=0
for _ in $(seq 1 40); do
    sleep 0.25
    shot playing
    if ! panel_shown playing; then playing=1; break; fi
done
[ "$playing" = 1 ] || fail "Enter on the grid started no song"
sleep 1
key Escape
back=0
for _ in $(seq 1 40); do
    sleep 0.25
    shot stopped
    if panel_shown stopped; then back=1; break; fi
done
[ "$back" = 1 ] || fail "Esc did not bring the panel back"
key Down
sleep 0.5
shot moved
[ "$(title_line stopped)" != "$(title_line moved)" ] || fail "after Esc the grid ignored the arrows"
kill -0 "$pid" || fail "the program ended"

# Grid → Play → Auto Play → the words box; Tab there moves on to Save Lyric, Enter saves.
key Tab Tab Tab Tab
sleep 0.5
shot focus_mark
# Save Lyric (the right column at 592,72, the button at 56,370 in it) shows the focus mark.
mark=$(count_colour focus_mark '#F2C94C' 79 24 $((x + 592 + 56)) $((y + 72 + 370)))
[ "$mark" -gt 40 ] || fail "Save Lyric shows no focus mark ($mark pixels)"
touch "$work/before-save"
key Return
saved=""
for _ in $(seq 1 20); do
    sleep 0.25
    saved=$(find "$XDG_DATA_HOME/Melodrix Video/NewTxt" -type f -newer "$work/before-save" | head -1)
    [ -n "$saved" ] && break
done
[ -n "$saved" ] || fail "Enter on Save Lyric saved no words (Tab stayed in the words box?)"
[ -s "$saved" ] || fail "the saved words are empty"
if grep -q $'\t' "$saved"; then fail "a Tab was typed into the words: $saved"; fi
kill -0 "$pid" || fail "the program ended"
echo "e2e: setup, chooser, a song and its words reached with the keyboard alone"
