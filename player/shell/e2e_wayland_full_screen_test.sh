#!/usr/bin/env bash
# End-to-end on a Wayland compositor (weston nested in the X server, 1920 × 1080): the main
# window switched to full screen is the compositor's full-screen window on its output, and the
# next song's words fill that screen (counted in the compositor's own screenshot). Also prints
# how long the first window takes to come and how long the full-screen size takes to arrive.
# usage: e2e_wayland_full_screen_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e-wayland.XXXXXX)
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

# 1. A first run (on the X server) sets the program up.
set_up_and_end

weston --backend=x11-backend.so --use-pixman --socket=wl-e2e --width=1920 --height=1080 \
    --debug --idle-time=0 > "$work/weston.log" 2>&1 &
compositor=$!
export WAYLAND_DISPLAY=wl-e2e
for _ in $(seq 1 40); do
    [ -S "$XDG_RUNTIME_DIR/wl-e2e" ] && break
    sleep 0.25
done
sleep 1

# The place and size of the program's top-level window as the compositor has it: x y w h.
toplevel() {
    timeout 5 weston-debug scene-graph 2>/dev/null | awk '
        /role xdg_toplevel/ { found = 1; next }
        found && /position:/ {
            gsub(/[(),>-]/, " "); print $2, $3, $4 - $2, $5 - $3; exit }'
}
wayland_shot() {
    rm -f "$work"/wayland-screenshot*.png
    (cd "$work" && timeout 10 weston-screenshooter > /dev/null 2>&1) || fail "no screenshot"
    mv "$work"/wayland-screenshot*.png "$work/$1.png"
}
now() { date +%s.%N; }
elapsed() { echo "$1 $2" | awk '{ printf "%.2f", $2 - $1 }'; }

# 2. The program on Wayland with a song: the main window, window mode.
started=$(now)
QT_QPA_PLATFORM=wayland "$program" "$songs/kalinka.kar" > "$work/program.log" 2>&1 &
pid=$!
box=""
for _ in $(seq 1 100); do
    box=$(toplevel)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "no window on the compositor"
echo "e2e: start to first window on Wayland: $(elapsed "$started" "$(now)") s"
for _ in $(seq 1 40); do
    read -r x y w h <<<"$(toplevel)"
    [ "$w" = 793 ] && [ "$h" = 529 ] && break
    sleep 0.25
done
[ "$w" = 793 ] && [ "$h" = 529 ] || fail "main window ${w}x${h}, not 793x529"
sleep 2
# Esc stops the song and brings the panel back; Display, then the mode switch.
xdotool mousemove $((x + 400)) $((y + 10))
xdotool key Escape
sleep 1
xdotool mousemove $((x + 152)) $((y + 56)) click 1
sleep 0.5
switched=$(now)
xdotool mousemove $((x + 102)) $((y + 109)) click 1
for _ in $(seq 1 50); do
    read -r fx fy fw fh <<<"$(toplevel)"
    [ "$fw" = 1920 ] && [ "$fh" = 1080 ] && break
    sleep 0.1
done
echo "e2e: switch to the full-screen size on the compositor: $(elapsed "$switched" "$(now)") s"
# The program's own figure: from asking for the state to the size that came.
grep -o "full screen .* after .* ms" "$work/program.log" | sed 's/^/e2e: /' || true
[ "$fw" = 1920 ] && [ "$fh" = 1080 ] && [ "$fx" = 0 ] && [ "$fy" = 0 ] \
    || fail "not full screen on the output: ${fw}x${fh} at $fx,$fy"

# 3. The next song (handed over, as "Open with" does) is sung full screen: its words fill the
# screen the compositor shows.
sung=$(now)
timeout 10 "$program" "$songs/twinkle.kar" > "$work/second.log" 2>&1 || fail "no hand-over"
# The panel (which has yellow of its own in the text style preview) gone, words filled.
yellow=0
for _ in $(seq 1 30); do
    wayland_shot full
    lyric_mask "$work/full.png" filled "$work/full_filled.png"
    yellow=$(mask_count "$work/full_filled.png")
    frame=$(count_colour full '#9AA8BC' 1920 1080 0 0)
    [ "$frame" -lt 100 ] && [ "$yellow" -gt 10000 ] && break
    sleep 0.2
done
echo "e2e: hand-over to filled words on screen: $(elapsed "$sung" "$(now)") s"
lyric_mask "$work/full.png" words "$work/full_words.png"
read -r ww wh wx wy < <(mask_box "$work/full_words.png")
echo "e2e: full screen: $yellow filled pixels; words span ${ww}x${wh} at $wx,$wy"
[ "$frame" -lt 100 ] || fail "the panel is still shown ($frame pixels of its frame)"
[ "$yellow" -gt 10000 ] || fail "no filled words on the screen ($yellow pixels)"
# Laid out for the whole screen: wider than the window mode's 793 pixels, and all on it.
[ "$ww" -gt 1000 ] || fail "the words do not fill the screen (${ww} pixels wide)"
[ $((wy + wh)) -le 1080 ] || fail "the words run below the screen"
kill -0 "$pid" || fail "the program ended"
echo "e2e: full screen on Wayland with the words filling the screen"
