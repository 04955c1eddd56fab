#!/usr/bin/env bash
# End-to-end: a demo song in full screen over the slide show (the background changes at page
# turns, never within a page) and one over a video clip; the screenshots stay in OUT_FOLDER.
# usage: e2e_backgrounds_test.sh BACKGROUNDS_SHOW PROGRAM_DATA SONG OUT_FOLDER
set -euo pipefail
show=$1
data=$2
song=$3
out=$4
work=$(mktemp -d /tmp/melodrix-bg-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out/slides" "$out/clip"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb MELODRIX_NULL_AUDIO=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"


"$show" "$data" "$work/slides" "$song" slides "$out/slides" 60
"$show" "$data" "$work/clip" "$song" clip "$out/clip" 12

# The clip moves: two shots of the clip a few seconds apart differ.
diff=$(compare -metric AE "$out/clip/clip_1.png" "$out/clip/clip_2.png" null: 2>&1 || true)
echo "clip shots differ in $diff pixels"
[ "${diff%%.*}" -gt 1000 ] || { echo "e2e: the clip does not move" >&2; exit 1; }
echo "e2e backgrounds: screenshots in $out"
