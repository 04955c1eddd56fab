# Shared steps of the end-to-end scripts (sourced): the program copied as delivered into a
# fresh folder with its own home, and screenshot helpers. Needs $work set by the caller; the
# program's output is expected in $work/program.log.

# The program as delivered, in its own folder, so a demo disc can be supplied when the build
# has none yet. Sets demo_disc to the delivered copy's demo disc folder.
install_program() {
    local program_folder=$1
    mkdir -p "$work/program"
    cp "$program_folder/Kantiqo" "$work/program/"
    find "$program_folder" -maxdepth 1 -name '*.so*' -exec cp {} "$work/program/" \;
    cp -r "$program_folder/data" "$work/program/data"
    # The scripts find the window on a screenshot by its slide show picture: without pictures
    # the lyric screen is black and is trimmed away with the screen around it.
    [ -n "$(ls -A "$work/program/data/Image" 2>/dev/null)" ] \
        || fail "no slide show pictures in $program_folder/data/Image: build melodrix_background_demo"
    demo_disc=$work/program/data/demo/disc
    if [ ! -s "$demo_disc/rmidi.img" ]; then
        mkdir -p "$demo_disc"
        head -c 4096 /dev/zero > "$demo_disc/rmidi.img"
    fi

    export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
    export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
    # The program's own registry of control libraries, not the test one of the widget tests.
    unset MELODRIX_COMPONENT_REGISTRY
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# For the exit trap: ends the processes the script started, given their ids (empty ones are
# skipped). An unset id must never become "kill 0", which ends the whole process group: the
# test runner and everything it started.
stop_started() {
    local p
    for p in "$@"; do
        if [ -n "$p" ]; then
            kill "$p" 2>/dev/null || true
        fi
    done
}

fail() {
    echo "e2e: $*" >&2
    echo "--- program output:" >&2
    cat "$work/program.log" >&2 || true
    exit 1
}

# Copies the screenshots to $E2E_SHOTS when it names a folder (for the exit trap).
keep_shots() {
    if [ -n "${E2E_SHOTS:-}" ]; then
        mkdir -p "$E2E_SHOTS"
        cp "$work"/*.png "$E2E_SHOTS"/ 2>/dev/null || true
    fi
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
# A first run on the X server, up to the chooser, and the program ends: the user data folder is
# set up for a start on another display. Needs $program and $work; uses $pid.
set_up_and_end() {
    "$program" > "$work/program.log" 2>&1 &
    pid=$!
    local x y
    read -r x y < <(wait_for_window setup 438 373)
    xdotool mousemove $((x + 219)) $((y + 299)) click 1
    wait_for_window chooser 275 285 > /dev/null
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# A white-on-black mask of a screenshot's pixels in a lyric colour: `filled` (yellow: red and
# green over 80 %, blue under 35 %) or `words` (that or white). Channel thresholds, not -fx,
# which takes minutes over a full screen.
lyric_mask() {
    local in=$1 kind=$2 out=$3
    convert "$in" -channel R -threshold 80% -channel G -threshold 80% -channel B -negate \
        -threshold 65% +channel -separate -evaluate-sequence min "$work/yellow_mask.png"
    if [ "$kind" = filled ]; then
        mv "$work/yellow_mask.png" "$out"
        return
    fi
    convert "$in" -channel RGB -threshold 95% +channel -separate -evaluate-sequence min \
        "$work/white_mask.png"
    convert "$work/yellow_mask.png" "$work/white_mask.png" -evaluate-sequence max "$out"
}
# White pixels of a mask.
mask_count() { convert "$1" -format '%[fx:round(mean*w*h)]\n' info:; }
# The box the white pixels of a mask span: w h x y.
mask_box() { convert "$1" -trim -format '%w %h %X %Y\n' info: 2>/dev/null | tr -d '+'; }
