#!/usr/bin/env python3
"""Plays songs through `kantiqo-inspect play` while a sound server's null sink is recorded, and
measures what a listener gets: dropouts in a held note, the pace of a click track, the lag between
a heard click and the first report whose position has reached it, and the time from Play to the
first sound. Every printed line and every recorded chunk is stamped on one monotonic clock.

  real_server_check.py fixtures DIR SECONDS      writes DIR/held.mid, DIR/click.mid and
                                                 DIR/click.mp3 (needs ffmpeg)
  real_server_check.py measure KIND SONG RATE INSPECT -- RECORDER...
                                                 KIND is held, click, mp3click or start; prints one JSON line
"""
import json
import os
import struct
import subprocess
import sys
import threading
import time
import wave

import numpy as np

DIVISION = 480
# A beat of 503 ms rather than 500: the reports come every 10 ms, and with beats a whole number
# of reports apart every click of a run would meet the reports at one phase, so that a run's
# lag would be one draw from 0...10 ms. At 503 ms the clicks meet the reports at every phase.
BEAT_MS = 503
TEMPO_US = BEAT_MS * 1000


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def midi_file(events, end_tick):
    """events: (tick, bytes) pairs; one track, format 0."""
    track = b""
    last = 0
    for tick, data in sorted(events, key=lambda e: e[0]) + [(end_tick, b"\xff\x2f\x00")]:
        track += vlq(tick - last) + data
        last = tick
    tempo = b"\x00\xff\x51\x03" + TEMPO_US.to_bytes(3, "big")
    track = tempo + track
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, DIVISION) + b"MTrk" +
            struct.pack(">I", len(track)) + track)


def make_fixtures(folder, seconds):
    beats = int(seconds * 1000 / BEAT_MS)
    end = beats * DIVISION
    # A church organ holds one note for the whole song: any gap in the sound is a dropout.
    held = [(0, bytes([0xC0, 19])), (0, bytes([0x90, 60, 100])), (end - 10, bytes([0x80, 60, 0]))]
    # A side stick on every beat: the first shows the song start, the others the lag.
    click = []
    for beat in range(0, beats):
        click += [(beat * DIVISION, bytes([0x99, 37, 120])),
                  (beat * DIVISION + 60, bytes([0x89, 37, 0]))]
    with open(os.path.join(folder, "held.mid"), "wb") as f:
        f.write(midi_file(held, end))
    with open(os.path.join(folder, "click.mid"), "wb") as f:
        f.write(midi_file(click, end))
    # The click track as an MP3 (a decaying 1 kHz burst on every beat), for audio songs.
    rate = 44100
    t = np.arange(int(0.02 * rate)) / rate
    burst = 0.8 * np.sin(2 * np.pi * 1000 * t) * np.exp(-t / 0.005)
    track = np.zeros(beats * BEAT_MS * rate // 1000)
    for beat in range(beats):
        start = beat * BEAT_MS * rate // 1000
        track[start: start + len(burst)] += burst
    wav = os.path.join(folder, "click.wav")
    with wave.open(wav, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes((track * 32767).astype("<i2").tobytes())
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav, "-ac", "2",
                    "-c:a", "libmp3lame", "-b:a", "192k", os.path.join(folder, "click.mp3")],
                   check=True)
    # Two beats of clicks, for repeated song starts.
    with open(os.path.join(folder, "start.mid"), "wb") as f:
        f.write(midi_file(click[:4], 2 * DIVISION))


def sink_latency_us():
    """The test sink's configured latency as its server reports it, or None."""
    try:
        listing = subprocess.run(["pactl", "list", "sinks"], capture_output=True, text=True,
                                 timeout=5).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    for block in listing.split("\n\n"):
        if "Name: ktest" in block:
            for line in block.splitlines():
                if "configured" in line and line.strip().startswith("Latency:"):
                    return int(line.rsplit("configured", 1)[1].split()[0])
    return None


def measure(kind, song, rate, inspect, recorder):
    chunks = []  # (monotonic time of arrival, total frames so far)
    data = bytearray()
    lines = []  # (monotonic time, inspect time_s, position)
    frame_bytes = 8  # two float32 channels

    rec = subprocess.Popen(recorder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def read_recorder():
        while True:
            block = rec.stdout.read1(65536)
            if not block:
                return
            now = time.monotonic()
            data.extend(block)
            chunks.append((now, len(data) // frame_bytes))

    reader = threading.Thread(target=read_recorder)
    reader.start()
    # An idle null sink runs at its longest latency: its monitor delivers the first samples only
    # a second or two after the recorder starts, and what plays before that is never recorded.
    # The song starts once the recording runs.
    waited = time.monotonic()
    while not chunks and time.monotonic() - waited < 10:
        time.sleep(0.01)
    time.sleep(0.5)
    play = subprocess.Popen([inspect, "play", song, "--every", "10"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    output = None
    # The sink's latency is asked for while the song plays: an idle sink has another.
    latencies = []
    playing = threading.Event()
    finished = threading.Event()

    def ask_sink():
        playing.wait()
        while not finished.wait(0.5):
            latencies.append(sink_latency_us())

    asker = threading.Thread(target=ask_sink)
    asker.start()
    for line in play.stdout:
        now = time.monotonic()
        parts = line.split()
        if line.startswith("# ") and "output" in line:
            output = line.rsplit("output", 1)[1].strip()
        if len(parts) == 3 and parts[1].lstrip("-").isdigit():
            lines.append((now, float(parts[0]), int(parts[1])))
            playing.set()
    play.wait()
    finished.set()
    playing.set()
    asker.join()
    time.sleep(0.5)
    rec.terminate()
    reader.join()
    rec.wait()

    sound = np.frombuffer(bytes(data[: len(data) // frame_bytes * frame_bytes]), dtype=np.float32)
    sound = sound.reshape(-1, 2)
    # A chunk arrives at most a fragment after the sink took its last sample: the earliest arrival
    # relative to its frame count places the recording on the monotonic clock. A loaded machine
    # makes recorders drop frames now and then, so the placing is made anew for every moment
    # from the chunks of the second that follows it.
    arrivals = np.array([t for t, _ in chunks])
    counts = np.array([frames for _, frames in chunks])

    # The monitor gets a block when the sink takes it; the sink plays the block's last frame its
    # configured latency later (on a real card: what the listener hears then). A server that
    # plays what it takes at once reports 0.
    known = [value for value in latencies if value is not None]
    sink_latency = float(np.median(known)) / 1e6 if known else 0.0

    def heard_at(frame):
        window = (counts >= frame) & (counts <= frame + rate)
        if not window.any():
            window = counts >= frame
        return float(np.min(arrivals[window] - counts[window] / rate)) + frame / rate + sink_latency

    play_time = min(t - s for t, s, _ in lines)
    level = np.abs(sound).max(axis=1)
    result = {"kind": kind, "output": output, "recorded_s": round(len(sound) / rate, 2),
              "reports": len(lines), "sink_latency_ms": round(sink_latency * 1000, 1)}
    # Frames recorded per second of arrival: below 1 the recorder lost frames, and the figures
    # below drift with it.
    (t0, f0), (t1, f1) = chunks[0], chunks[-1]
    result["recorder_pace"] = round((f1 - f0) / rate / (t1 - t0), 4)
    loud = np.flatnonzero(level > 0.01)
    if len(loud) == 0:
        result["error"] = "no sound recorded"
        return result
    if kind == "held":
        first, last = loud[0], loud[-1]
        # Dropouts: runs of exact silence inside the note longer than 1 ms.
        inner = level[first + int(0.05 * rate): last - int(0.05 * rate)]
        silent = np.concatenate(([0], (inner == 0).astype(np.int8), [0]))
        edges = np.flatnonzero(np.diff(silent))
        runs = (edges[1::2] - edges[::2]) / rate * 1000
        long_enough = runs > 1.0
        runs = runs[long_enough]
        result["dropouts"] = int(len(runs))
        # Where they fall, in seconds of the note: at its very start they are the server's
        # stream starting, not the program falling behind.
        result["dropouts_at_s"] = [round((float(at) + 0.05 * rate) / rate, 2)
                                   for at in edges[::2][long_enough][:5]]
        result["dropout_ms_total"] = round(float(runs.sum()), 1)
        result["dropout_ms_longest"] = round(float(runs.max()) if len(runs) else 0.0, 1)
        result["held_s"] = round((last - first) / rate, 3)
        return result

    # Click onsets: the first loud sample after at least 150 ms of quiet.
    threshold = 0.2 * level.max()
    onsets = []
    quiet_until = 0
    for index in np.flatnonzero(level > threshold):
        if index >= quiet_until:
            onsets.append(index)
        quiet_until = index + int(0.15 * rate)
    result["clicks"] = len(onsets)
    if kind == "start" and onsets:
        result["start_ms"] = round((heard_at(onsets[0]) - play_time) * 1000, 1)
        return result
    if len(onsets) < 3:
        result["error"] = "too few clicks"
        return result
    heard = [heard_at(onset) for onset in onsets]
    result["start_ms"] = round((heard[0] - play_time) * 1000, 1)
    beats = (heard[-1] - heard[0]) / (BEAT_MS / 1000)
    result["pace_error_pct"] = round((beats / (len(onsets) - 1) - 1) * 100, 3)
    lags = []
    # Beat n begins at sixteenth 4n of a MIDI song, at millisecond 503n of an audio song; a
    # report at 0 says nothing, so the first click is left out.
    per_beat = BEAT_MS if kind == "mp3click" else 4
    for number, heard in enumerate(heard[1:], start=1):
        reached = [t for t, _, position in lines if position >= per_beat * number]
        if reached:
            lags.append((reached[0] - heard) * 1000)
    lags = np.array(lags)
    result["lag_at_monitor_ms_median"] = round(float(np.median(lags)) + sink_latency * 1000, 1)
    result["lag_ms_median"] = round(float(np.median(lags)), 1)
    result["lag_ms_min"] = round(float(lags.min()), 1)
    result["lag_ms_p10"] = round(float(np.percentile(lags, 10)), 1)
    result["lag_ms_max"] = round(float(lags.max()), 1)
    return result


def main():
    if sys.argv[1] == "fixtures":
        make_fixtures(sys.argv[2], float(sys.argv[3]))
        return 0
    if sys.argv[1] == "measure":
        kind, song, rate, inspect = sys.argv[2:6]
        recorder = sys.argv[sys.argv.index("--") + 1:]
        print(json.dumps(measure(kind, song, float(rate), inspect, recorder)), flush=True)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
