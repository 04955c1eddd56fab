#!/usr/bin/env bash
# Makes the clips the video player tests play: a 1 s MPEG-1 test picture with sound (the
# program's clip format; the player shows the picture only), and an MPEG file that carries only
# sound (no video to show). With "720p": instead two 720p H.264 clips in AVI (8 s each, 25
# frames a second, moving test pictures) for measuring a clip behind the words.
set -euo pipefail
out=${1:?usage: make_test_clip.sh OUTPUT_FOLDER [720p]}
mkdir -p "$out"
if [ "${2:-}" = 720p ]; then
    for source in testsrc2 testsrc; do
        ffmpeg -nostdin -loglevel error -y -f lavfi -i "$source=size=1280x720:rate=25:duration=8" \
            -c:v libx264 -preset veryfast -pix_fmt yuv420p -f avi "$out/h264_720p_$source.avi"
    done
    exit 0
fi
ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc=size=160x120:rate=25:duration=1" \
    -f lavfi -i "sine=frequency=330:duration=1" \
    -c:v mpeg1video -q:v 5 -c:a mp2 -f mpeg "$out/clip.mpg"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=1" \
    -c:a mp2 -f mpeg "$out/sound_only.mpg"
