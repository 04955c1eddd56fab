#!/usr/bin/env bash
# End-to-end: the singers' screen on two monitors, the two outputs side by side of a weston
# nested in the X server (3840 × 1080): with screen1 chosen (remembered from an earlier run), a
# song's words fill screen1 full screen while the main window's panel stays up on screen0, and a
# song handed over meanwhile is the next one sung there. Screenshots stay in $E2E_SHOTS.
# usage: e2e_singers_screen_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e-singers.XXXXXX)
trap 'keep_shots; stop_started "${pid:-}" "${compositor:-}"; rm -rf "$work"' EXIT

source "$(dirname "$0")/../../tests/e2e_support.sh"
install_program "$program_folder"
program=$work/program/Kantiqo
user="$XDG_DATA_HOME/Melodrix Video"
export MELODRIX_LOG=info

songs="$work/songs"
mkdir -p "$songs"
cp "$work/program/data/demo/karaoke/kalinka.kar" "$work/program/data/demo/karaoke/twinkle.kar" \
    "$songs/"

# 1. A first run (on the X server) sets the program up; the host picks the second monitor for
# the singers (as the settings panel stores it) and ends.
set_up_and_end
printf 'screen1\n' > "$user/SingersScreen.txt"

# 2. Two monitors: weston with two outputs, the program on Wayland.
weston --backend=x11-backend.so --use-pixman --socket=wl-e2e --width=1920 --height=1080 \
    --output-count=2 --debug --idle-time=0 > "$work/weston.log" 2>&1 &
compositor=$!
export WAYLAND_DISPLAY=wl-e2e
for _ in $(seq 1 40); do
    [ -S "$XDG_RUNTIME_DIR/wl-e2e" ] && break
    sleep 0.25
done
# A screenshot of both outputs side by side, as the compositor composes them.
wayland_shot() {
    rm -f "$work"/wayland-screenshot*.png
    (cd "$work" && timeout 10 weston-screenshooter > /dev/null 2>&1) || fail "no screenshot"
    mv "$work"/wayland-screenshot*.png "$work/$1.png"
    convert "$work/$1.png" -crop 1920x1080+0+0 +repage "$work/$1_host.png"
    convert "$work/$1.png" -crop 1920x1080+1920+0 +repage "$work/$1_singers.png"
}
# The main window's panel frame seen on the host's monitor (light frame lines).
panel_up() {
    count_colour "$1_host" '#9AA8BC' 1920 1080 0 0
}
# Filled (yellow) and verse (white) word pixels on the singers' monitor, and the width the
# words span.
words_on_singers() {
    local words span
    lyric_mask "$work/$1_singers.png" words "$work/$1_words.png"
    lyric_mask "$work/$1_singers.png" filled "$work/$1_filled.png"
    words=$(mask_count "$work/$1_words.png")
    read -r span _ < <(mask_box "$work/$1_filled.png")
    echo "$words ${span:-0}"
}

QT_QPA_PLATFORM=wayland "$program" "$songs/kalinka.kar" > "$work/program.log" 2>&1 &
pid=$!
for _ in $(seq 1 40); do
    sleep 0.25
    cmp -s "$user/midiFile.MID" "$songs/kalinka.kar" && break
done
sleep 3
wayland_shot both
grep -q "singers' screen on .screen1" "$work/program.log" || fail "no singers' screen on screen1"
read -r words span < <(words_on_singers both)
frame=$(panel_up both)
echo "e2e: singers' monitor: $words word pixels, filled words $span pixels wide; host: panel frame $frame"
[ "$frame" -gt 500 ] || fail "the panel is not up on the host's monitor while the song plays"
[ "$words" -gt 2000 ] || fail "no words on the singers' monitor"
[ "$span" -gt 800 ] || fail "the words do not fill the singers' monitor"

# 3. The host hands the next song over meanwhile: it is sung there, the panel stays.
timeout 10 "$program" "$songs/twinkle.kar" > "$work/second.log" 2>&1 || fail "no hand-over"
for _ in $(seq 1 40); do
    sleep 0.25
    cmp -s "$user/midiFile.MID" "$songs/twinkle.kar" && break
done
cmp -s "$user/midiFile.MID" "$songs/twinkle.kar" || fail "the next song did not start"
sleep 3
wayland_shot next
read -r words span < <(words_on_singers next)
frame=$(panel_up next)
echo "e2e: next song: $words word pixels; panel frame $frame"
[ "$frame" -gt 500 ] || fail "the panel went down for the next song"
[ "$words" -gt 2000 ] || fail "no words of the next song on the singers' monitor"
kill -0 "$pid" || fail "the program ended"
echo "e2e: the singers' screen on screen1, the host's panel on screen0"
