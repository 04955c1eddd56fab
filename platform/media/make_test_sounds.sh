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
# The same song-like chord with a beat, its peak near -6 dBFS and 14 dB quieter (loudness
# leveling), and once more tagged with a ReplayGain track gain and peak.
chord="aevalsrc=0.38*sin(2*PI*220*t)+0.23*sin(2*PI*277*t)+0.15*sin(2*PI*330*t)*lt(mod(t\,0.5)\,0.1):s=44100:d=4"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "$chord" -ac 2 -c:a libmp3lame -b:a 192k \
    "$out/loud.mp3"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "$chord" -af volume=-14dB -ac 2 -c:a libmp3lame \
    -b:a 192k "$out/quiet.mp3"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "$chord" -ac 2 -c:a libmp3lame -b:a 192k \
    -metadata REPLAYGAIN_TRACK_GAIN="-4.50 dB" -metadata REPLAYGAIN_TRACK_PEAK="0.501187" \
    "$out/tagged.mp3"
