#!/usr/bin/env bash
# End-to-end: the real program under Xvfb with a fresh home folder. First start: the setup
# window, Continue, the start-folder chooser with the green status line on the demo disc
# folder, OK, the main window with its panel. Everything is checked from screenshots.
# usage: e2e_start_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e.XXXXXX)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The program as delivered, in its own folder, so a demo disc can be supplied when the build
# has none yet.
mkdir -p "$work/program"
cp "$program_folder/Kantiqo" "$work/program/"
find "$program_folder" -maxdepth 1 -name '*.so*' -exec cp {} "$work/program/" \;
cp -r "$program_folder/data" "$work/program/data"
demo_disc=$work/program/data/demo/disc
if [ ! -s "$demo_disc/rmidi.img" ]; then
    mkdir -p "$demo_disc"
    head -c 4096 /dev/zero > "$demo_disc/rmidi.img"
fi

export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
unset MELODRIX_COMPONENT_REGISTRY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() {
    echo "e2e: $*" >&2
    echo "--- program output:" >&2
    cat "$work/program.log" >&2 || true
    exit 1
}

shot() { import -window root "$work/$1.png"; }
# The window's place and size: the screenshot trimmed of the black screen around it.
window_box() { convert "$work/$1.png" -trim -format '%w %h %X %Y\n' info: | tr -d '+'; }
# Pixels of exactly `colour` in a region (w h x y) of a screenshot.
count_colour() {
    convert "$work/$1.png" -crop "$3x$4+$5+$6" +repage -fill black +opaque "$2" \
        -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]\n' info:
}
# Waits until the trimmed screenshot has the expected size.
wait_for_window() {
    local name=$1 width=$2 height=$3
    for _ in $(seq 1 40); do
        sleep 0.25
        shot "$name"
        read -r w h x y < <(window_box "$name")
        if [ "$w" = "$width" ] && [ "$h" = "$height" ]; then
            echo "$x $y"
            return 0
        fi
    done
    fail "$name: expected a $width x $height window, saw ${w}x${h}"
}

"$work/program/Kantiqo" > "$work/program.log" 2>&1 &
pid=$!

read -r x y < <(wait_for_window setup 438 373)
[ "$x" = $(( (1280 - 438) / 2 )) ] && [ "$y" = $(( (1024 - 373) / 2 )) ] \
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
# The panel is up: its light frame runs along the window's edge.
frame=$(count_colour main '#9AA8BC' 793 3 "$x" $((y + 2)))
[ "$frame" -gt 500 ] || fail "main window: the panel's frame is not shown ($frame pixels)"
kill -0 "$pid" || fail "the program ended"
echo "e2e: setup, chooser and main window as expected"
