#!/usr/bin/env bash
# Makes the clips the video player tests play: a 1 s MPEG-1 test picture with sound (the
# program's clip format; the player shows the picture only), and an MPEG file that carries only
# sound (no video to show).
set -euo pipefail
out=${1:?usage: make_test_clip.sh OUTPUT_FOLDER}
mkdir -p "$out"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc=size=160x120:rate=25:duration=1" \
    -f lavfi -i "sine=frequency=330:duration=1" \
    -c:v mpeg1video -q:v 5 -c:a mp2 -f mpeg "$out/clip.mpg"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=1" \
    -c:a mp2 -f mpeg "$out/sound_only.mpg"
