#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: OUT/<target>/<name> for each target."""
import io
import pathlib
import sys
import zipfile
import zlib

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


def le(value, width):
    return (value & ((1 << (8 * width)) - 1)).to_bytes(width, "little")


def field(text, width):
    return text[:width].ljust(width, b" ")


def song_record(number, title, parts=(0, 0, 0, 0, 0, 0)):
    """parts: MIDI start, code start, lyric start, MIDI length, code length, lyric length."""
    return le(number, 4) + field(title, 76) + field(b"Words", 74) + field(b"Music", 74) + \
        le(0, 4) + b"".join(le(v, 4) for v in parts)


def song_index(count, folder, songs):
    return (le(count, 4) + field(folder, 252)) + b"".join(songs)


def play_list(count, entries):
    """entries: (title, list name, stamp); a blank name is a free slot."""
    body = b"".join(song_record(i + 1, t) + field(n, 36) + le(0, 2) + field(s, 26)
                    for i, (t, n, s) in enumerate(entries))
    return le(count, 4).ljust(320, b"\0") + body


def two_parts(first, second):
    return le(len(first), 2) + first + second


def disc(count=None):
    """An index of three songs and the image they lie in; the third reaches past its end."""
    midi = header(0, 1, 96) + track(META_SAMPLES + CHANNEL_SAMPLES +
                                    b"".join(vlq(4) + bytes([0xCF, p]) for p in (1, 2, 3)) + EOT)
    code = bytes([12]) + bytes([0, 4, 128, 129, 0, 127, 101, 100])
    lyric = b"ab cd e\r\nfg\xf0\xf0 h#"
    image = b"\x00" * 16
    parts = []
    for part in (midi, code, lyric):
        parts.append(len(image) + 1)
        image += part + b"\xee"
    songs = [song_record(1, b"First", (parts[0], parts[1], parts[2], len(midi), len(code), len(lyric))),
             song_record(2, b"", (parts[0], 0, parts[2], len(midi), 0, len(lyric))),
             song_record(3, b"Past", (parts[0], parts[1], len(image) - 2, len(midi), len(code), 9))]
    return two_parts(song_index(count if count is not None else len(songs) + 1, b"/media/disc/", songs), image)


def settings_record(folder=b"/home/u/.local/share/melodrix/", font=b"DejaVu Sans", rows=()):
    rec = le(5, 4) + b"\0" * 110 + le(20, 2) + le(30, 2) + le(-1, 2) + le(1, 2) + le(0, 2) + \
        le(2, 2) + le(0, 4) + le(0xFF, 4) + le(0xFF00, 4) + le(0, 4) + le(0xFFFFFF, 4) + \
        field(folder, 110) + field(font, 128) + le(-1, 2) + le(0, 2) + le(-1, 2) + b" " * 122
    return rec + b"".join(le(r, 2) for r in rows)


def cdg_packet(instruction, data, command=9):
    return bytes([command, instruction, 0, 0]) + bytes(data).ljust(16, b"\0") + b"\0" * 4


def cdg_stream():
    tile = [1, 2, 3, 4] + [0b101010, 0b010101] * 6
    return b"".join([
        cdg_packet(30, [0x3C, 0x00, 0x00, 0x0F, 0x3F, 0x3F]), cdg_packet(31, [0x2A, 0x15] * 8),
        cdg_packet(1, [5]), cdg_packet(2, [7]), cdg_packet(6, tile), cdg_packet(38, tile),
        cdg_packet(20, [3, 0x15, 0x2B]), cdg_packet(24, [3, 0x23, 0x1F]), cdg_packet(28, [9]),
        cdg_packet(6, [1, 2, 31, 63] + [0x3F] * 12), cdg_packet(1, [0], command=8),
    ]) + b"\x09\x01"


def raw_deflate(data, level, strategy=zlib.Z_DEFAULT_STRATEGY):
    packer = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
    return packer.compress(data) + packer.flush()


def zip_bytes(members):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in members:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
    return out.getvalue()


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
    identity_disc = bytes(range(1, 256)) + b"\0"
    identity_kar = bytes(range(256))
    seeds.update({
        "song_index": {
            "three": song_index(4, b"/media/disc/", [song_record(i, b"Song %d" % i) for i in (1, 2, 3)]),
            "huge_count": song_index(0x7FFFFFFF, b"D:\\", [song_record(1, b"A")]),
            "negative": song_index(-5, b"", [song_record(1, b"A")]),
            "short": song_index(3, b"x", [song_record(1, b"A")])[:400],
        },
        "play_list": {
            "three": play_list(3, [(b"A", b"Mine", b"01.01.24 1"), (b"B", b"", b""),
                                   (b"C", b"Yours", b"01.01.24 3")]),
            "negative": play_list(0xFFFF8000, [(b"A", b"Mine", b"1"), (b"B", b"Mine", b"2")]),
            "beyond": play_list(40, [(b"A", b"Mine", b"1")]),
            "below": play_list(1, [(b"A", b"Mine", b"1"), (b"B", b"Mine", b"2")]),
            "empty": b"",
        },
        "settings_record": {
            "template": b"\x02\x40" + settings_record(rows=(3, 0, -1)),
            "blank": b"\x00\x00" + settings_record(folder=b"", font=b""),
            "short": b"\x01\x01" + settings_record()[:300],
        },
        "translation_table": {
            "identity": two_parts(identity_disc, two_parts(identity_kar, settings_record())),
            "short_kar": two_parts(identity_disc, two_parts(identity_kar[:100], settings_record())),
            "short_param": two_parts(identity_disc[:10], two_parts(identity_kar, settings_record()[:20])),
        },
        "disc_extraction": {"three": disc(), "huge_count": disc(0x7FFF), "no_count": disc(0)},
        "tempo_map": {f"{kind}_{name}": data for kind in ("karaoke_extractor", "marker_reader")
                      for name, data in seeds[kind].items()},
        "karaoke_path": {f"{setup:02x}_{name}": bytes([setup]) + data
                         for setup, (name, data) in zip((0x00, 0x3B, 0x64, 0x1D),
                                                        seeds["karaoke_extractor"].items())},
    })
    song_zip = zip_bytes([("a/Song.mp3", b"ID3" + bytes(200), zipfile.ZIP_DEFLATED),
                          ("a/Song.cdg", cdg_stream(), zipfile.ZIP_STORED),
                          ("Other.CDG", b"x" * 50, zipfile.ZIP_DEFLATED)])
    deflate64 = pathlib.Path(__file__).resolve().parent.parent / "player/songs/testdata/deflate64.zip"
    seeds.update({
        "cdg_stream": {"instructions": cdg_stream(), "empty_packets": bytes(24 * 40)},
        "lrc_reader": {
            "enhanced": "\ufeff[ar:Artist]\r\n[offset:+150]\r\n[00:01.00]<00:01.00>Hel<00:01.50>lo "
                        "<00:02.00>world<00:03.00>\r\n[00:04][00:08.5]again [0:05:20]and\r[1:60]x\n"
                        "[0:09]\n".encode("utf-8"),
            "cp1251": b"[ti:" + cp1251 + b"]\n[0:01]" + cp1251 + b"\n",
            "cp1252": b"[0:01]caf\xe9 <0:02>na\xefve\n[offset:-99]",
        },
        "zip_archive": {"song": song_zip, "truncated": song_zip[:len(song_zip) // 2],
                        "deflate64": deflate64.read_bytes(),
                        # Raw Deflate streams of every block kind, for the decoder itself.
                        "raw_dynamic": raw_deflate(cdg_stream() + bytes(range(256)) * 3, 9),
                        "raw_fixed": raw_deflate(b"abcabcabc xyz " * 20, 9, zlib.Z_FIXED),
                        "raw_stored": raw_deflate(bytes(range(200)), 0)},
    })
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
