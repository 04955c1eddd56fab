#!/usr/bin/env python3
"""Writes the benchmark corpus: COUNT karaoke-style MIDI files (format 1, words as Text events in
the third track, syllable markers on channel 16, instrument tracks with running status), seeded so
that every run writes the same bytes. Usage: make_corpus.py OUT [COUNT]"""
import pathlib
import random
import sys


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def chunk(data):
    return b"MTrk" + len(data).to_bytes(4, "big") + data


def meta(delta, kind, data):
    return vlq(delta) + bytes([0xFF, kind]) + vlq(len(data)) + data


EOT = b"\x00\xff\x2f\x00"
SYLLABLES = [s.encode("cp1251") for s in
             "ка ра о ке пес ня ве тер ночь до ро га лю бовь со лн це we sing a long the road "
             "and light hea ven night star mo re day".split()]


def song(rng):
    division = rng.choice([96, 120, 192, 384, 480])
    tick16 = division // 4
    conductor = meta(0, 0x03, b"Conductor") + meta(0, 0x51, b"\x07\xa1\x20") + \
        meta(0, 0x58, b"\x04\x02\x18\x08") + meta(0, 0x59, b"\x00\x00") + EOT
    info = meta(0, 0x01, b"@KMIDI KARAOKE FILE") + meta(0, 0x01, b"@V0100") + \
        meta(0, 0x01, b"@TSong %d" % rng.randrange(10000)) + EOT

    words, markers = bytearray(), bytearray()
    syllables = rng.randrange(150, 400)
    gap_words = gap_markers = 0
    for i in range(syllables):
        delta = tick16 * rng.choice([1, 2, 2, 4, 4, 8]) + (tick16 * 60 if rng.random() < 0.03 else 0)
        text = rng.choice(SYLLABLES)
        if rng.random() < 0.25:
            text += b" "
        if i % 8 == 7:
            text = (b"/" if rng.random() < 0.7 else b"\\") + text
        words += meta(gap_words + delta, 0x01, text)
        markers += vlq(gap_markers + delta) + bytes([0xCF, rng.choice([1, 1, 1, 2, 3, 10])])
        gap_words = gap_markers = 0
    words += EOT
    markers += EOT

    tracks = [conductor, info, bytes(words), bytes(markers)]
    for channel in range(rng.randrange(4, 9)):
        data = bytearray(vlq(0) + bytes([0xC0 | channel, rng.randrange(128)]))
        data += vlq(0) + bytes([0xB0 | channel, 7, 100])
        status = None
        for _ in range(rng.randrange(250, 600)):
            note = rng.randrange(36, 90)
            on = 0x90 | channel
            data += vlq(rng.choice([0, tick16, 2 * tick16]))
            if status != on:
                data.append(on)
                status = on
            data += bytes([note, rng.randrange(40, 127)])
            data += vlq(rng.choice([tick16, 2 * tick16, 4 * tick16])) + bytes([note, 0])
            r = rng.random()
            if r < 0.05:
                data += vlq(0) + bytes([0xE0 | channel, rng.randrange(128), rng.randrange(128)])
                status = 0xE0 | channel
            elif r < 0.07:
                data += vlq(0) + bytes([0xF0, 5, 0x7E, 0x7F, 9, 1, 0xF7])
                status = None
        data += EOT
        tracks.append(bytes(data))
    header = b"MThd" + (6).to_bytes(4, "big") + (1).to_bytes(2, "big") + \
        len(tracks).to_bytes(2, "big") + division.to_bytes(2, "big")
    return header + b"".join(chunk(t) for t in tracks)


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "bench-corpus")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20261215)
    total = 0
    for i in range(count):
        data = song(rng)
        (out / f"song_{i:04d}.kar").write_bytes(data)
        total += len(data)
    print(f"{count} files, {total / 1e6:.1f} MB in {out}")


if __name__ == "__main__":
    main()
