#!/usr/bin/env python3
"""Karaoke files whose words are stored in UTF-8, cp1252 or cp1251, borderline cases included.

    encoding_corpus.py make DIR             writes the files and DIR/corpus.json (what each
                                            should read as, by this script's own reading)
    encoding_corpus.py check INSPECT DIR    makes the corpus and compares what
                                            `INSPECT preview` and `INSPECT karaoke` print

The reading here is written apart from the program's: the encoding of a file is decided from
the joined bytes of the Text events of its third track (well-formed UTF-8 with a multi-byte
character: utf-8; else a byte >= 0xC0 and no three such bytes in a row: cp1252; else cp1251,
through an identity setkar.set), and the preview joins the events with CR LF for "/".
"""
import json
import os
import subprocess
import sys

# name, Text events of the words track, one sixteenth apart
CORPUS = [
    ("utf8_cyrillic", ["Ка", "лин", "ка/", "ма", "лин", "ка"], "utf8"),
    ("utf8_portuguese", ["ó ", "pé ", "dos ", "meus/", "ação"], "utf8"),
    ("utf8_split_character", [b"p\xc3", b"\xa9 ", b"dos"], None),
    ("utf8_byte_order_mark", ["\ufeffla ", "la"], "utf8"),
    ("utf8_four_bytes", ["la \U0001F3A4", " la"], "utf8"),
    ("utf8_noncharacter", ["a\ufdd0b"], "utf8"),
    ("cp1251_pair_as_utf8", [b"\xd0\xb8 ", b"la"], None),  # cp1251 "Рё" is UTF-8 "и"
    ("invalid_cut_sequence", [b"la p\xc3", b" la"], None),
    ("invalid_overlong", [b"a\xc0\xaf b"], None),
    ("invalid_surrogate", [b"a\xed\xa0\x80"], None),
    ("invalid_overlong_long_run", [b"\xe0\x80\xaf ", b"\xc1\xc1\xc1"], None),
    ("cp1252_runs_of_one_and_two", ["Ação ", "e ", "café"], "cp1252"),
    ("cp1252_unassigned", [b"\x81\x8d\x8f\x90\x9d \xe9"], None),
    ("cp1252_quotes_only_is_cp1251", [b"\x93la\x94"], None),
    ("cp1251_russian", ["При", "вет/", "мир"], "cp1251"),
    ("cp1251_run_across_events", [b"a\xe0\xe1", b"\xe2"], None),
    ("ascii", ["la ", "la/", "la"], "ascii"),
    ("no_words", [], None),
]

CP1252_UNASSIGNED = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def track(data):
    return b"MTrk" + len(data).to_bytes(4, "big") + data


def karaoke_file(texts):
    words = b"".join(vlq(1) + b"\xff\x01" + vlq(len(t)) + t for t in texts)
    end = b"\x00\xff\x2f\x00"
    header = b"MThd" + (6).to_bytes(4, "big") + (1).to_bytes(2, "big") + (3).to_bytes(2, "big") \
        + (4).to_bytes(2, "big")
    return header + track(end) + track(end) + track(words + end)


def encoded(texts, how):
    if how is None:
        return [t for t in texts]
    codec = {"utf8": "utf-8", "cp1252": "cp1252", "cp1251": "cp1251", "ascii": "ascii"}[how]
    return [t.encode(codec) for t in texts]


def decide(texts):
    joined = b"".join(texts)
    try:
        joined.decode("utf-8", "strict")
        if any(b >= 0x80 for b in joined):
            return "utf-8"
    except UnicodeDecodeError:
        pass
    run = 0
    letters = long_run = False
    for b in joined:
        run = run + 1 if b >= 0xC0 else 0
        letters = letters or run > 0
        long_run = long_run or run >= 3
    return "cp1252" if letters and not long_run else "cp1251"


def decode(texts, encoding):
    """The characters of each event; a UTF-8 character belongs to the event it starts in."""
    if encoding == "utf-8":
        joined = b"".join(texts)
        out, pos = [], 0
        starts = []
        for t in texts:
            starts.append(pos)
            pos += len(t)
        per_event = [[] for _ in texts]
        pos = 0
        for i, t in enumerate(texts):
            end = starts[i] + len(t)
            while pos < end:
                lead = joined[pos]
                length = 1 if lead < 0x80 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
                per_event[i].append(joined[pos:pos + length].decode("utf-8"))
                pos += length
        return per_event
    if encoding == "cp1252":
        return [[chr(b) if b in CP1252_UNASSIGNED else bytes([b]).decode("cp1252") for b in t]
                for t in texts]
    # cp1251 through an identity translation column; 0x98 has no character there
    return [[chr(0x98) if b == 0x98 else bytes([b]).decode("cp1251") for b in t] for t in texts]


def preview(per_event):
    text = ""
    for chars in per_event:
        nothing_shown = text == ""
        piece, previous = "", None
        for ch in chars:
            if ch == "\0":
                continue
            if ch == "@":
                break
            if ch in "/\\":
                if not nothing_shown:
                    piece += "\r\n"
            elif not (ch == " " and previous == " "):
                piece += ch
            previous = ch
        text += piece
    return text


def make(folder):
    os.makedirs(folder, exist_ok=True)
    manifest = []
    for name, texts, how in CORPUS:
        stored = encoded(texts, how)
        encoding = decide(stored)
        path = os.path.join(folder, name + ".kar")
        with open(path, "wb") as f:
            f.write(karaoke_file(stored))
        manifest.append({"file": name + ".kar", "encoding": encoding,
                         "preview": preview(decode(stored, encoding))})
    with open(os.path.join(folder, "setkar.set"), "wb") as f:
        f.write(bytes(range(256)))
    with open(os.path.join(folder, "corpus.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=1)
    return manifest


def check(inspect, folder):
    failures = 0
    setkar = os.path.join(folder, "setkar.set")
    for entry in make(folder):
        path = os.path.join(folder, entry["file"])
        got = {}
        for command in ("preview", "karaoke"):
            out = subprocess.run([inspect, command, path, "--setkar", setkar], check=True,
                                 capture_output=True).stdout
            got[command] = json.loads(out.decode("utf-8"))
        rows = "\r\n".join(r["text"] for r in got["karaoke"]["rows"]).replace("\0", "")
        problems = []
        for command in ("preview", "karaoke"):
            if got[command]["encoding"] != entry["encoding"]:
                problems.append(f"{command} encoding {got[command]['encoding']!r}")
        if got["preview"]["text"] != entry["preview"]:
            problems.append(f"preview text {got['preview']['text']!r}")
        if rows != entry["preview"]:
            problems.append(f"karaoke rows {rows!r}")
        if problems:
            failures += 1
            print(f"{entry['file']}: expected {entry['encoding']} {entry['preview']!r}; got "
                  + ", ".join(problems))
    print(f"{len(CORPUS) - failures} of {len(CORPUS)} files read as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
