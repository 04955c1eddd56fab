#!/usr/bin/env bash
# The video background figures: two 720p H.264 clips made with ffmpeg, then
# video_background_bench on a private Xvfb of 1920x1080 (window mode, then full screen), with
# the X server's own CPU printed beside the program's.
# usage: bench/video_background_bench.sh BUILD_FOLDER [DISPLAY_NUMBER] [SECONDS_PER_SONG]
set -euo pipefail
build=${1:?usage: video_background_bench.sh BUILD_FOLDER [DISPLAY_NUMBER] [SECONDS_PER_SONG]}
build=$(cd "$build" && pwd)  # the run below happens in its own folder
display=${2:-99}
seconds=${3:-22}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/melodrix-video-bench.XXXXXX)
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; rm -rf "$work"' EXIT
"$here/platform/video/make_test_clip.sh" "$work/clips" 720p
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
sleep 1
cd "$work"
HOME=$work/home XDG_RUNTIME_DIR=$work/runtime DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
    MELODRIX_NULL_AUDIO=1 "$build/bin/video_background_bench" "$build/bin/data" \
    "$build/player/backgrounds/slide_show_song.kar" "$work/clips" "$seconds" "$xvfb"
