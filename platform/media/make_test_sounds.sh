#!/usr/bin/env bash
# Makes the sounds the media device tests play: a 0.6 s tone as WAV and as MP3, and a 4 s A (440 Hz)
# as a 44.1 kHz stereo MP3 and as a 48 kHz FLAC (pitch, tempo and resampling checks).
set -euo pipefail
out=${1:?usage: make_test_sounds.sh OUTPUT_FOLDER}
mkdir -p "$out"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.6" \
    -ac 1 -ar 22050 "$out/tone.wav"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.6" \
    -ac 1 -ar 22050 -c:a libmp3lame -b:a 64k "$out/tone.mp3"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=4" \
    -ac 2 -ar 44100 -c:a libmp3lame -b:a 192k "$out/a440.mp3"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=4" \
    -ac 2 -ar 48000 -c:a flac "$out/a440_48k.flac"
