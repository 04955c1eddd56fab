#!/usr/bin/env bash
# Makes deflate64.zip, the test archive of Deflate64 members, with 7-Zip (p7zip-full), as the
# hosts' users make theirs. The members' bytes are those of deflate64Content() in the test:
# 40,000 bytes of a linear congruential sequence three times over (matches 40,000 bytes back,
# past Deflate's 32 KB window) and 70,000 bytes 'a' (matches longer than Deflate's 258).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import sys, os
x = 1
block = bytearray()
for _ in range(40000):
    x = (x * 1103515245 + 12345) & 0xFFFFFFFF
    block.append((x >> 16) & 0xFF)
data = bytes(block) * 3 + b"a" * 70000
os.makedirs(os.path.join(sys.argv[1], "Songs"))
open(os.path.join(sys.argv[1], "Songs", "Track 01.cdg"), "wb").write(data)
open(os.path.join(sys.argv[1], "Songs", "Track 01.MP3"), "wb").write(data[::-1])
PY
rm -f "$here/deflate64.zip"
(cd "$work" && 7z a -tzip -mm=Deflate64 -mx=9 "$here/deflate64.zip" Songs >/dev/null)
