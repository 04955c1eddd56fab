#!/usr/bin/env bash
# Makes the short sounds the media device tests play: a 0.6 s tone as WAV and as MP3.
set -euo pipefail
out=${1:?usage: make_test_sounds.sh OUTPUT_FOLDER}
mkdir -p "$out"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.6" \
    -ac 1 -ar 22050 "$out/tone.wav"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.6" \
    -ac 1 -ar 22050 -c:a libmp3lame -b:a 64k "$out/tone.mp3"
