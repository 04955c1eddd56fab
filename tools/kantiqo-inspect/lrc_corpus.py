#!/usr/bin/env python3
"""LRC files generated at random, read by `INSPECT lrc` and by this script's own reader,
compared field for field.

    lrc_corpus.py check INSPECT DIR [FILES]

The reader here is written apart from the program's, with regular expressions, from the rules:
BOM dropped; UTF-8 / cp1252 / cp1251 as the karaoke words are decided; lines end at CR LF, LF
or CR; times M:SS, M:SS.F (up to three digits) or M:SS:FF; leading [time] tags make one entry
each, [key:value] an ID tag; <time> and [time] in the text are word tags; parts start at
max(tag, previous start, entry) and end at the next cut, else the next entry, else never; word
tags shift with each repeat; times less the last offset, not below 0; entries sorted, stable.
"""
import json
import os
import random
import re
import subprocess
import sys

TIME = r"(\d+):(\d{1,2})(?:\.(\d{1,3})|:(\d{2}))?"
LEADING = re.compile(r"\[" + TIME + r"\]")
WORD = re.compile(r"<" + TIME + r">|\[" + TIME + r"\]")  # groups 1-4 or 5-8
IDTAG = re.compile(r"\[([A-Za-z#]+):([^\]]*)\]")


def ms(m):
    groups = m.groups()
    if groups[0] is None:
        groups = groups[4:]
    minutes, seconds, fraction, hundredths = groups[:4]
    if int(seconds) >= 60:
        return None
    t = int(minutes) * 60000 + int(seconds) * 1000
    if fraction is not None:
        t += int(fraction.ljust(3, "0"))
    if hundredths is not None:
        t += int(hundredths) * 10
    return t


def encoding(data):
    high = any(b >= 0x80 for b in data)
    try:
        data.decode("utf-8")
        if high:
            return "utf-8"
    except UnicodeDecodeError:
        pass
    letters = any(b >= 0xC0 for b in data)
    if letters and not re.search(rb"[\xc0-\xff]{3}", data):
        return "cp1252"
    return "cp1251"


def decode(data, enc):
    if enc == "utf-8":
        return data.decode("utf-8")
    return "".join(bytes([b]).decode(enc, errors="ignore") or chr(b) for b in data)


def read(data):
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    enc = encoding(data)
    text = decode(data, enc)
    tags, offset, entries = {}, 0, []
    for line in re.split(r"\r\n|\n|\r", text):
        line = line.lstrip(" \t")
        times, pos = [], 0
        while True:
            m = LEADING.match(line, pos)
            if not m or ms(m) is None:
                break
            times.append(ms(m))
            pos = m.end()
        if not times:
            m = IDTAG.match(line)
            if m:
                key, value = m.group(1).lower(), m.group(2).strip(" \t")
                tags[key] = value
                if key == "offset" and re.fullmatch(r"[+-]?\d+", value):
                    offset = int(value)
            continue
        cuts, rest, start = [], line[pos:], 0
        tag = None
        for m in WORD.finditer(rest):
            if ms(m) is None:
                continue
            cuts.append((tag, rest[start:m.start()]))
            tag, start = ms(m), m.end()
        cuts.append((tag, rest[start:]))
        for t in times:
            entries.append((t, times[0], cuts))
    shift = lambda t: max(0, t - offset)
    order = sorted(range(len(entries)), key=lambda i: shift(entries[i][0]))
    lines = []
    for n, i in enumerate(order):
        t, first, cuts = entries[i]
        start = shift(t)
        nxt = shift(entries[order[n + 1]][0]) if n + 1 < len(order) else None
        starts, s = [], start
        for tag, _ in cuts:
            if tag is not None:
                s = max(s, shift(tag + t - first))
            starts.append(s)
        parts = []
        for k, (_, words) in enumerate(cuts):
            if not words.strip(" \t"):
                continue
            end = starts[k + 1] if k + 1 < len(cuts) else (max(nxt, starts[k]) if nxt is not None else None)
            parts.append({"start": starts[k], "end": end, "text": words if parts else words.lstrip(" \t")})
        if parts:
            parts[-1]["text"] = parts[-1]["text"].rstrip(" \t")
        lines.append({"start": start, "end": parts[-1]["end"] if parts else None, "parts": parts})
    return {"encoding": enc, "offset": offset, "tags": tags, "lines": lines}


def make(rng):
    def t():
        m, s = rng.randrange(4), rng.randrange(62)
        f = rng.choice(["", "." + str(rng.randrange(10)), ".%02d" % rng.randrange(100),
                        ".%03d" % rng.randrange(1000), ":%02d" % rng.randrange(100), ".1234", ":5"])
        return "%0*d:%0*d%s" % (rng.choice([1, 2]), m, rng.choice([1, 2]), s, f)
    words = ["la", "Ка", "лин", "café", "naïve", " ", "  ", "[x]", "<y", "a]b", "\t"]
    out = []
    for _ in range(rng.randrange(1, 15)):
        kind = rng.random()
        if kind < 0.1:
            out.append("[%s:%s]" % (rng.choice(["ar", "TI", "offset", "Offset", "#", "a1"]),
                                    rng.choice(["%+d" % rng.randrange(-3000, 3000), " x ", "12", ""])))
        elif kind < 0.15:
            out.append(rng.choice(["junk", "", "   ", "[1:60]x"]))
        else:
            line = " " * rng.randrange(2) + "".join("[%s]" % t() for _ in range(rng.randrange(1, 4)))
            for _ in range(rng.randrange(0, 6)):
                line += rng.choice(words)
                if rng.random() < 0.6:
                    line += rng.choice("<[") + t() + rng.choice(">]")
            out.append(line)
    text = rng.choice(["\n", "\r\n", "\r"]).join(out)
    enc = rng.choice(["utf-8", "utf-8-sig", "cp1251", "cp1252"])
    return text.encode(enc, errors="replace")


def main():
    if len(sys.argv) < 4 or sys.argv[1] != "check":
        sys.exit(__doc__)
    inspect, folder = sys.argv[2], sys.argv[3]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 300
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(3)
    failures = 0
    for n in range(count):
        data = make(rng)
        path = os.path.join(folder, f"f{n}.lrc")
        open(path, "wb").write(data)
        got = json.loads(subprocess.run([inspect, "lrc", path], check=True, capture_output=True).stdout)
        want = read(data)
        if got != want:
            failures += 1
            if failures <= 3:
                print(f"{path}:\n  program {json.dumps(got, ensure_ascii=False)}\n"
                      f"  script  {json.dumps(want, ensure_ascii=False)}")
    print(f"{count} files compared, {failures} differences")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
