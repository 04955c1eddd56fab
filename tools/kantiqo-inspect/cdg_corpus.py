#!/usr/bin/env python3
"""CD+G streams generated at random, rendered by `INSPECT cdg` and by this script's own
renderer, compared pixel for pixel.

    cdg_corpus.py check INSPECT DIR [STREAMS]

The renderer here is written apart from the program's, from the rules of the format: a packet
is an instruction when (byte 0 & 0x3F) = 9; data bytes 4..19 & 0x3F; memory 300x216 of colour
indexes, the window 288x192 at (6 + h, 12 + v).
"""
import os
import random
import subprocess
import sys

W, H = 300, 216


class Screen:
    def __init__(self):
        self.mem = [[0] * W for _ in range(H)]
        self.colours = [(0, 0, 0)] * 16
        self.h = self.v = 0

    def packet(self, p):
        if p[0] & 0x3F != 9:
            return
        op = p[1] & 0x3F
        d = [b & 0x3F for b in p[4:20]]
        if op == 1:
            self.mem = [[d[0] & 15] * W for _ in range(H)]
        elif op == 2:
            for y in range(H):
                for x in range(W):
                    if not (6 <= x <= 293 and 12 <= y <= 203):
                        self.mem[y][x] = d[0] & 15
        elif op in (6, 38):
            c0, c1, row, col = d[0] & 15, d[1] & 15, d[2] & 31, d[3] & 63
            if row < 18 and col < 50:
                for y in range(12):
                    for x in range(6):
                        c = c1 if d[4 + y] & (0x20 >> x) else c0
                        yy, xx = row * 12 + y, col * 6 + x
                        self.mem[yy][xx] = self.mem[yy][xx] ^ c if op == 38 else c
        elif op in (20, 24):
            colour, copy = d[0] & 15, op == 24
            hc, vc = (d[1] >> 4) & 3, (d[2] >> 4) & 3
            self.h, self.v = min(d[1] & 7, 5), min(d[2] & 15, 11)
            if hc == 1:
                self.mem = [(r[-6:] if copy else [colour] * 6) + r[:-6] for r in self.mem]
            elif hc == 2:
                self.mem = [r[6:] + (r[:6] if copy else [colour] * 6) for r in self.mem]
            if vc == 1:
                band = self.mem[-12:] if copy else [[colour] * W for _ in range(12)]
                self.mem = [list(r) for r in band] + self.mem[:-12]
            elif vc == 2:
                band = self.mem[:12] if copy else [[colour] * W for _ in range(12)]
                self.mem = self.mem[12:] + [list(r) for r in band]
        elif op in (30, 31):
            base = 0 if op == 30 else 8
            for i in range(8):
                a, b = d[2 * i], d[2 * i + 1]
                r, g, bl = (a >> 2) & 15, ((a & 3) << 2) | ((b >> 4) & 3), b & 15
                self.colours[base + i] = (r * 17, g * 17, bl * 17)

    def window(self):
        out = bytearray()
        for y in range(192):
            row = self.mem[y + 12 + self.v]
            for x in range(288):
                out += bytes(self.colours[row[x + 6 + self.h]])
        return bytes(out)


def stream(rng, count):
    ops = [1, 2, 6, 6, 6, 38, 38, 20, 24, 28, 30, 31, 3, 0x41]
    out = bytearray()
    for _ in range(count):
        p = bytearray(rng.randrange(256) for _ in range(24))
        if rng.random() < 0.8:
            p[0] = rng.choice([9, 0x49, 0xC9])
            p[1] = rng.choice(ops) | (rng.randrange(4) << 6)
            p[6] = rng.randrange(20)
            p[7] = rng.randrange(52)
        out += p
    return bytes(out)


def main():
    if len(sys.argv) < 4 or sys.argv[1] != "check":
        sys.exit(__doc__)
    inspect, folder = sys.argv[2], sys.argv[3]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 12
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(26)
    failures = 0
    for n in range(count):
        data = stream(rng, rng.randrange(20, 200)) + bytes(rng.randrange(24))
        path = os.path.join(folder, f"s{n}.cdg")
        open(path, "wb").write(data)
        packets = len(data) // 24
        points = sorted({0, 1, packets // 3, packets // 2, packets, packets + 5})
        out = os.path.join(folder, f"s{n}")
        subprocess.run([inspect, "cdg", path, "--packets", ",".join(map(str, points)), "--out", out],
                       check=True, stdout=subprocess.DEVNULL)
        screen, done = Screen(), 0
        for point in points:
            while done < min(point, packets):
                screen.packet(data[done * 24:done * 24 + 24])
                done += 1
            got = open(os.path.join(out, f"{point}.ppm"), "rb").read()
            want = b"P6\n288 192\n255\n" + screen.window()
            if got != want:
                failures += 1
                print(f"{path}: after {point} packets the pictures differ")
    print(f"{count} streams compared, {failures} differences")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
