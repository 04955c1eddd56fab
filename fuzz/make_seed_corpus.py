#!/usr/bin/env python3
"""Writes the seed corpus of the lyric fuzz targets: OUT/<target>/<name> for each target."""
import pathlib
import sys

# The byte builders of the benchmark corpus generator.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "bench"))
from make_corpus import EOT, chunk, meta, vlq  # noqa: E402


def header(fmt, tracks, division):
    return b"MThd" + (6).to_bytes(4, "big") + fmt.to_bytes(2, "big") + \
        tracks.to_bytes(2, "big") + division.to_bytes(2, "big")


def track(data, declared=None):
    return chunk(data) if declared is None else b"MTrk" + declared.to_bytes(4, "big") + data


def text(delta, s, kind=0x01):
    return meta(delta, kind, s)


META_SAMPLES = (b"\x00\xff\x00\x02\x00\x01\x00\xff\x20\x01\x00\x00\xff\x21\x01\x00"
                b"\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x54\x05\x00\x00\x00\x00\x00"
                b"\x00\xff\x58\x04\x04\x02\x18\x08\x00\xff\x59\x02\x00\x00"
                b"\x00\xff\x7f\x03\x00\x00\x41\x00\xff\x09\x01\x41")
CHANNEL_SAMPLES = (b"\x00\x90\x40\x64\x10\x80\x40\x00\x00\xa0\x40\x10\x00\xb0\x07\x64"
                   b"\x00\xc0\x05\x00\xd0\x10\x00\xe0\x00\x40\x00\xf0\x03\x7e\x7f\xf7"
                   b"\x00\xf7\x01\xf7\x00\xf8\x00\x40\x64")


def karaoke(words, division=96, gap=48):
    body = text(0, b"@KMIDI KARAOKE FILE") + text(0, b"@TTitle")
    for i, w in enumerate(words):
        body += text(gap if i else 0, w)
    return header(1, 3, division) + track(META_SAMPLES + EOT) + \
        track(CHANNEL_SAMPLES + EOT) + track(body + CHANNEL_SAMPLES + EOT)


def markers(fmt=1):
    t1 = META_SAMPLES + EOT
    t2 = b"".join(vlq(d) + bytes([0xCF, p]) for d, p in ((4, 1), (2, 2), (300, 3), (1, 10), (1, 4)))
    t2 += b"\x01\xc0\x01\x00\xff\x2f\x00" + b"\x00\xf0\x02\x01\x02" + EOT
    if fmt == 0:
        return header(0, 1, 120) + track(t2)
    return header(fmt, 3, 120) + track(t1) + track(CHANNEL_SAMPLES + t2) + track(b"\xff\x2f\x00" + t2)


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "fuzz-corpus")
    cp1251 = "Привет мир".encode("cp1251")
    seeds = {
        "karaoke_extractor": {
            "plain": karaoke([b"Hel", b"lo ", b"world/", b"sec", b"ond\\", b"  x  y"]),
            "cyrillic": karaoke([cp1251, b"/", b"@ignored", b"a@b"], division=480, gap=2000),
            "long_delta": header(1, 3, 4) + track(EOT) + track(EOT) +
            track(b"\x81\x82\x83\x84\xff\x01\x01a\x00\x00\x05" + text(1, b"b") + EOT, 500),
            "format0": header(0, 1, 96) + track(text(0, b"a") + EOT),
        },
        "marker_reader": {"format1": markers(1), "format0": markers(0), "format2": markers(2)},
        "lyric_rows": {
            "rows": b"ab cd e\r\n\r\r\rfg   h\nij\r\n#",
            "cyrillic": cp1251 + b"\r\n" + cp1251 + b"\x00#",
            "one": b"a",
        },
        "code_stream": {
            "short": bytes([12]) + b"ab cd\r\nef g#" + bytes([0, 4, 128, 129, 0, 255, 127, 101, 100]),
            "many": bytes([5]) + b"a b\r\n" + bytes(range(0, 256)),
        },
    }
    seeds["lyric_preview"] = dict(seeds["karaoke_extractor"])
    seeds["lyric_preview"]["ff_delta"] = header(1, 3, 96) + track(EOT) + track(EOT) + \
        track(b"\xff\x01\x01a\xff\x2f\x00" + text(5, b"/b") + EOT)
    for target, files in seeds.items():
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            (folder / name).write_bytes(data)
    print(f"seed corpus in {out}")


if __name__ == "__main__":
    main()
