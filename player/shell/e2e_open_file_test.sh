#!/usr/bin/env bash
# End-to-end: "Open with Melodrix". On a fresh home, `Kantiqo kalinka.kar` runs the first-run
# setup and then, with no start-folder chooser, sings that file; a second `Kantiqo twinkle.kar`
# hands its file to the running copy, ends at once, and the running copy sings it; a start with
# a missing file says so in one message and goes on to the chooser. Checked from screenshots,
# the working copy and the program's log. Screenshots stay in $E2E_SHOTS if set.
# usage: e2e_open_file_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e-open.XXXXXX)
trap 'keep_shots; stop_started "${pid:-}"; rm -rf "$work"' EXIT

source "$(dirname "$0")/../../tests/e2e_support.sh"
install_program "$program_folder"
program=$work/program/Kantiqo
user="$XDG_DATA_HOME/Melodrix Video"
export MELODRIX_LOG=info

songs="$work/my songs"
mkdir -p "$songs"
cp "$work/program/data/demo/karaoke/kalinka.kar" "$work/program/data/demo/karaoke/twinkle.kar" \
    "$songs/"

# Words on the lyric screen: the panel gone, verse words printed and filling.
expect_singing() {
    local name=$1 frame white yellow
    shot "$name"
    frame=$(count_colour "$name" '#9AA8BC' 793 3 "$x" $((y + 2)))
    white=$(count_colour "$name" '#FFFFFF' 793 529 "$x" "$y")
    yellow=$(count_colour "$name" '#FFFF00' 793 529 "$x" "$y")
    echo "e2e: $name: panel frame $frame, verse pixels $white, filled pixels $yellow"
    [ "$frame" -lt 100 ] || fail "$name: the panel is shown ($frame pixels)"
    [ "$white" -gt 200 ] || [ "$yellow" -gt 200 ] || fail "$name: no words on the screen"
}

# Waits until the working copy is `song`.
expect_working_copy() {
    for _ in $(seq 1 40); do
        cmp -s "$user/midiFile.MID" "$1" && return 0
        sleep 0.25
    done
    fail "the working copy is not $(basename "$1")"
}

# 1. A fresh home: the setup, then the song, no chooser.
"$program" "$songs/kalinka.kar" > "$work/program.log" 2>&1 &
pid=$!
read -r x y < <(wait_for_window setup 438 373)
xdotool mousemove $((x + 219)) $((y + 299)) click 1
read -r x y < <(wait_for_window main 793 529)
expect_working_copy "$songs/kalinka.kar"
sleep 3
expect_singing first
kill -0 "$pid" || fail "the program ended"

# 2. A second start with another file hands it over and ends at once, silently.
status=0
timeout 10 "$program" "$songs/twinkle.kar" > "$work/second.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the second start ended with status $status"
grep -q "files handed over: true" "$work/second.log" \
    || fail "the second start did not hand its file over: $(cat "$work/second.log")"
expect_working_copy "$songs/twinkle.kar"
grep -q "twinkle.kar" "$work/program.log" || fail "the running copy did not open twinkle.kar"
sleep 3
expect_singing handover
kill -0 "$pid" || fail "the program ended"
# A second start without files ends silently too, and the song goes on.
timeout 10 "$program" > "$work/third.log" 2>&1 || fail "a start without files did not end at once"
cmp -s "$user/midiFile.MID" "$songs/twinkle.kar" || fail "a start without files changed the song"
kill "$pid"
wait "$pid" 2>/dev/null || true

# 3. A missing file: one message, then the chooser.
"$program" "$songs/missing.kar" > "$work/program.log" 2>&1 &
pid=$!
box=$(timeout 15 xdotool search --sync --onlyvisible --name Melodrix | head -n 1) \
    || fail "no message for the missing file"
sleep 0.5
shot message
grep -q "not opened:.*missing.kar" "$work/program.log" || fail "the message is not about missing.kar"
read -r w h _ _ < <(window_box message)
[ "$w" != 275 ] || [ "$h" != 285 ] || fail "the chooser came before the message"
xdotool windowfocus --sync "$box" key Return
read -r x y < <(wait_for_window chooser 275 285)
kill -0 "$pid" || fail "the program ended"
echo "e2e: opened from the command line, handed over, and the missing file told"
