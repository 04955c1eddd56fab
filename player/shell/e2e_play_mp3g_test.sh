#!/usr/bin/env bash
# End-to-end: `Kantiqo song.wav` with song.cdg beside it (an MP3+G) on a fresh home runs the
# first-run setup and then plays the song with its CD+G picture: first the picture's blue
# background, then, once the heard position passes 8 s (packet 2400), a magenta block. Checked
# from screenshots; the picture follows the position, so the block is never there at first.
# Screenshots stay in $E2E_SHOTS if set.
# usage: e2e_play_mp3g_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
work=$(mktemp -d /tmp/melodrix-e2e-mp3g.XXXXXX)
trap 'keep_shots; stop_started "${pid:-}"; rm -rf "$work"' EXIT

source "$(dirname "$0")/../../tests/e2e_support.sh"
install_program "$program_folder"
program=$work/program/Kantiqo

songs="$work/my songs"
mkdir -p "$songs"
python3 - "$songs/Song.wav" "$songs/song.cdg" <<'PY'
import math, struct, sys, wave
seconds = 14
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(22050)
    w.writeframes(b"".join(struct.pack("<h", int(3000 * math.sin(i * 0.06)))
                           for i in range(22050 * seconds)))

def packet(instruction, data):
    data = list(data) + [0] * (16 - len(data))
    return bytes([9, instruction, 0, 0] + data + [0, 0, 0, 0])

def colours(table):  # 16 entries of 4-bit (r, g, b)
    out = b""
    for half in range(2):
        d = []
        for r, g, b in table[half * 8:half * 8 + 8]:
            d += [(r << 2) | (g >> 2), ((g & 3) << 4) | b]
        out += packet(30 + half, d)
    return out

table = [(0, 0, 8), (15, 0, 15)] + [(0, 0, 0)] * 14
stream = colours(table) + packet(1, [0]) + packet(2, [0])
stream += bytes(24 * (2400 - len(stream) // 24))  # empty packets up to 8 s
for row in range(6, 12):
    for column in range(10, 40):
        stream += packet(6, [0, 1, row, column] + [0x3F] * 12)
stream += bytes(24 * 300 * (seconds - 8))
open(sys.argv[2], "wb").write(stream)
PY

# Pixels of the picture's colours on the whole screen.
count() { count_colour "$1" "$2" 1280 1024 0 0; }

"$program" "$songs/Song.wav" > "$work/program.log" 2>&1 &
pid=$!
read -r x y < <(wait_for_window setup 438 373)
xdotool mousemove $((x + 219)) $((y + 299)) click 1

# The picture's background comes first, without the block.
blue=0
for _ in $(seq 1 40); do
    sleep 0.25
    shot first
    blue=$(count first '#000088')
    [ "$blue" -gt 20000 ] && break
done
magenta=$(count first '#FF00FF')
echo "e2e: first: background pixels $blue, block pixels $magenta"
[ "$blue" -gt 20000 ] || fail "no CD+G picture on the screen ($blue pixels of its background)"
[ "$magenta" = 0 ] || fail "the block of 8 s is shown at the start ($magenta pixels)"

# Past 8 s of the song the block is drawn.
for _ in $(seq 1 60); do
    sleep 0.5
    shot later
    magenta=$(count later '#FF00FF')
    [ "$magenta" -gt 20000 ] && break
done
echo "e2e: later: block pixels $magenta"
[ "$magenta" -gt 20000 ] || fail "the picture did not follow the song ($magenta block pixels)"
kill -0 "$pid" || fail "the program ended"
grep -q "midiFile.WAV" <(ls "$XDG_DATA_HOME/Melodrix Video") || fail "no working copy"
