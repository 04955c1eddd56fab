#!/usr/bin/env bash
# End-to-end: the real program under Xvfb plays a demo karaoke file as a user would. The user
# data folder exists already and remembers a folder of karaoke files, so the start-folder
# chooser opens on it; OK, the main window shows the karaoke files (no disc image there), a
# double-click on the song starts it on the null sound output, and the screenshots must show
# the panel gone, the words printed and then filled. Screenshots stay in $E2E_SHOTS if set.
# usage: e2e_play_kar_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e-kar.XXXXXX)
trap 'keep_shots; stop_started "${pid:-}"; rm -rf "$work"' EXIT

source "$(dirname "$0")/../../../tests/e2e_support.sh"
install_program "$program_folder"
program_folder=$work/program

# A folder of songs the user chose on an earlier run.
songs=$work/songs
mkdir -p "$songs"
cp "$program_folder/data/demo/karaoke/kalinka.kar" "$songs/"
# A file made by something else that is no song at all: it sorts after the song.
head -c 3000 /dev/urandom > "$songs/ne-pesnya.kar"
[ -s "$songs/kalinka.kar" ] || fail "no demo karaoke file in $program_folder/data/demo/karaoke"

# The user data folder as an earlier first run left it, with that folder in the song index.
user="$XDG_DATA_HOME/Melodrix Video"
mkdir -p "$user/NewTxt" "$user/PlayLists"
for template in NewpList.lst NewList.lst Param.prm set.set setkar.set; do
    cp "$program_folder/data/$template" "$user/"
done
chmod u+w "$user"/*
python3 - "$user/NewList.lst" "$songs/" <<'PY'
import sys
path, folder = sys.argv[1], sys.argv[2].encode("cp1251")
with open(path, "r+b") as index:
    index.seek(4)                        # the disc folder: 252 characters of record 1
    index.write(folder.ljust(252, b" "))
PY

"$program_folder/Kantiqo" > "$work/program.log" 2>&1 &
pid=$!

read -r x y < <(wait_for_window chooser 275 285)
xdotool mousemove $((x + 34 + 40)) $((y + 248 + 12)) click 1

read -r x y < <(wait_for_window main 793 529)
frame=$(count_colour main '#9AA8BC' 793 3 "$x" $((y + 2)))
[ "$frame" -gt 500 ] || fail "main window: the panel is not shown ($frame pixels)"

# The file list (centre panel, first row) holds the song: click it, then double-click it.
row_x=$((x + 212 + 8 + 40)) row_y=$((y + 44 + 8 + 9))
xdotool mousemove "$row_x" "$row_y" click 1
sleep 0.5
xdotool click --repeat 2 --delay 80 1

# Singing: the panel is gone, the words come in white (verse) and fill in yellow (active).
sleep 3
shot singing1
frame=$(count_colour singing1 '#9AA8BC' 793 3 "$x" $((y + 2)))
[ "$frame" -lt 100 ] || fail "the panel is still shown after the double-click ($frame pixels)"
white1=$(count_colour singing1 '#FFFFFF' 793 529 "$x" "$y")
yellow1=$(count_colour singing1 '#FFFF00' 793 529 "$x" "$y")
# The user switches to another application and back: the song view stays as it is (no panel
# over the words) and the song plays on.
xclock -geometry 100x100+0+0 &
other=$!
other_id=$(xdotool search --sync --class xclock | head -1)
xdotool windowfocus --sync "$other_id"
sleep 0.5
main_id=$(xdotool search --name '^Melodrix$' | head -1)
xdotool windowfocus --sync "$main_id"
sleep 0.5
shot refocused
kill "$other" 2>/dev/null || true
frame=$(count_colour refocused '#9AA8BC' 793 3 "$x" $((y + 2)))
[ "$frame" -lt 100 ] || fail "the panel came up over the song after a switch of focus ($frame pixels)"
sleep 3
shot singing2
yellow2=$(count_colour singing2 '#FFFF00' 793 529 "$x" "$y")
echo "e2e: verse pixels $white1, filled pixels $yellow1 then $yellow2"
[ "$white1" -gt 200 ] || fail "no words printed ($white1 white pixels)"
[ "$yellow2" -gt "$yellow1" ] || [ "$yellow2" -gt 200 ] || fail "the words do not fill ($yellow1 → $yellow2)"
kill -0 "$pid" || fail "the program ended"
[ -s "$user/midiFile.MID" ] || fail "no working copy midiFile.MID in the user data folder"
echo "e2e: the karaoke file sings with its words"

# The file that is no song: the screen says so in one line (white letters across the middle)
# instead of staying blank, and a click brings the panel back.
xdotool key Escape
sleep 1
xdotool mousemove "$row_x" $((row_y + 13)) click 1
sleep 0.5
xdotool click --repeat 2 --delay 80 1
sleep 2
shot unplayable
frame=$(count_colour unplayable '#9AA8BC' 793 3 "$x" $((y + 2)))
[ "$frame" -lt 100 ] || fail "the panel is shown instead of the line about the file ($frame pixels)"
line=$(count_colour unplayable '#FFFFFF' 793 120 "$x" $((y + 200)))
[ "$line" -gt 200 ] || fail "no line about the file that cannot play ($line white pixels)"
xdotool mousemove $((x + 400)) $((y + 100)) click 1
sleep 1
shot after_unplayable
frame=$(count_colour after_unplayable '#9AA8BC' 793 3 "$x" $((y + 2)))
[ "$frame" -gt 500 ] || fail "a click after the line did not bring the panel back ($frame pixels)"
kill -0 "$pid" || fail "the program ended"
echo "e2e: a file that is no song is named on the screen, a click goes back to the panel"
