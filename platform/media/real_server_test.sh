#!/usr/bin/env bash
# Plays a held note, a click track and the click track as an MP3 through `kantiqo-inspect play`
# on a private PulseAudio and, where it is installed, a private PipeWire (with WirePlumber and
# pipewire-pulse on a session bus of its own), each with a null sink whose monitor is recorded;
# prints the figures and checks them. Exits 77 (skipped) when the servers, ffmpeg or
# python3-numpy are missing.
#   real_server_test.sh KANTIQO_INSPECT [SECONDS] [--report] [--starts N] [--also COMMAND...]
#   SECONDS: length of each song (default 12); --report prints the figures without checking;
#   --starts N plays a short song N times more and prints the median time to its first sound;
#   --also runs COMMAND on each server after the songs (the benchmark's CPU figures).
set -uo pipefail
inspect=$1
seconds=${2:-12}
shift $(($# < 2 ? $# : 2))
check=1
starts=0
also=()
while [ $# -gt 0 ]; do
    case $1 in
        --report) check=0 ;;
        --starts) starts=$2; shift ;;
        --also) shift; also=("$@"); break ;;
    esac
    shift
done
here=$(cd "$(dirname "$0")" && pwd)
analyse=$here/real_server_check.py

# python3-numpy belongs to Debian's python, which another python3 on the PATH may hide.
python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import numpy' 2>/dev/null; then python=$candidate; break; fi
done
if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null ||
    ! command -v parecord >/dev/null || ! command -v ffmpeg >/dev/null || [ -z "$python" ]; then
    echo "real_server_test: SKIPPED (needs pulseaudio, pulseaudio-utils, ffmpeg and python3-numpy)"
    exit 77
fi
servers=(pulseaudio)
if command -v pipewire >/dev/null && command -v wireplumber >/dev/null &&
    command -v pipewire-pulse >/dev/null && command -v pw-record >/dev/null &&
    command -v dbus-daemon >/dev/null; then
    servers+=(pipewire)
fi

work=$(mktemp -d)
pids=()
stop_server() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    pids=()
}
trap 'stop_server; rm -rf "$work"' EXIT

"$python" "$analyse" fixtures "$work" "$seconds" || exit 1
# The program must neither print the libraries' messages nor fall back to the null output.
unset DBUS_SESSION_BUS_ADDRESS MELODRIX_NULL_AUDIO QT_LOGGING_RULES

wait_for_server() {
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

start_pulseaudio() {
    pulseaudio --daemonize=no --exit-idle-time=-1 --log-target=stderr 2>"$XDG_RUNTIME_DIR/server.log" &
    pids+=($!)
    wait_for_server
}

start_pipewire() {
    dbus-daemon --session --fork --address="unix:path=$XDG_RUNTIME_DIR/bus" --print-pid \
        >"$XDG_RUNTIME_DIR/dbus.pid"
    pids+=("$(cat "$XDG_RUNTIME_DIR/dbus.pid")")
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    pipewire 2>"$XDG_RUNTIME_DIR/server.log" &
    pids+=($!)
    sleep 0.5
    wireplumber 2>/dev/null &
    pids+=($!)
    pipewire-pulse 2>/dev/null &
    pids+=($!)
    wait_for_server
}

failures=0
report() {  # report SERVER JSON
    "$python" - "$1" "$2" "$check" "$seconds" "$here" <<'PY' || failures=$((failures + 1))
import json, sys
sys.path.insert(0, sys.argv[5])
from real_server_check import BEAT_MS
server, figures, check = sys.argv[1], json.loads(sys.argv[2]), sys.argv[3] == "1"
beats = int(float(sys.argv[4]) * 1000 / BEAT_MS)
shown = ", ".join(f"{k} {v}" for k, v in figures.items() if k not in ("kind",))
print(f"{server:10} {figures['kind']:5}  {shown}")
problems = []
if "error" in figures:
    problems.append(figures["error"])
elif figures.get("output") != "pulseaudio":
    problems.append("the program did not reach the server")
elif figures["kind"] == "held":
    if figures["dropouts"] > 3:
        problems.append("dropouts")
elif abs(figures["recorder_pace"] - 1) > 0.003:
    # On an overloaded machine the server's graph or the recorder falls behind the wall clock;
    # then the clock-based figures measure the machine, not the program, and a click may be
    # among the frames lost.
    print(f"  (the recording kept {figures['recorder_pace']:.2%} of real time: clicks, pace and lag not checked)")
elif figures["kind"] in ("click", "mp3click") and figures["clicks"] < beats:
    problems.append(f"{figures['clicks']} of {beats} beats heard")
else:
    if abs(figures["pace_error_pct"]) > 1.0:
        problems.append("pace")
    # The heard times already count the sink's own latency. The recording delivers its samples
    # up to one fragment (about 10 ms) late, so a report may seem early by that much more than
    # the -5 ms the highlight is allowed; a single click caught in a late chunk says nothing of
    # the program, so the check takes the tenth percentile (the minimum is printed and measured
    # by the benchmark). The median's upper bound leaves a loaded machine room above the
    # benchmark's 0...+10 ms.
    if not -5 <= figures["lag_ms_median"] <= 20 or figures["lag_ms_p10"] < -15:
        problems.append("highlight against the sound")
if check and problems:
    print(f"  FAILED: {', '.join(problems)}")
    sys.exit(1)
PY
}

for server in "${servers[@]}"; do
    export XDG_RUNTIME_DIR=$work/$server
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    if ! "start_$server"; then
        echo "$server: the server did not start"
        failures=$((failures + 1))
        stop_server
        continue
    fi
    pactl load-module module-null-sink sink_name=ktest sink_properties=device.description=ktest >/dev/null
    pactl set-default-sink ktest
    if [ "$server" = pipewire ]; then
        rate=48000
        recorder=(pw-record --target ktest --format f32 --rate $rate --channels 2 --latency 20ms -)
    else
        rate=44100
        recorder=(parecord --device=ktest.monitor --raw --format=float32le --rate=$rate
            --channels=2 --latency-msec=10)
    fi
    for kind in held click mp3click; do
        song=$work/$kind.mid
        [ $kind = mp3click ] && song=$work/click.mp3
        figures=$("$python" "$analyse" measure $kind "$song" $rate "$inspect" -- "${recorder[@]}")
        report "$server" "$figures"
    done
    if [ "$starts" -gt 0 ]; then
        for _ in $(seq "$starts"); do
            "$python" "$analyse" measure start "$work/start.mid" $rate "$inspect" -- "${recorder[@]}"
        done | "$python" -c '
import json, sys
starts = sorted(json.loads(line).get("start_ms", float("nan")) for line in sys.stdin)
print(f"'"$server"' song start (Play to first sound at the sink), {len(starts)} runs: median "
      f"{starts[len(starts) // 2]} ms, all {starts}")'
    fi
    if [ ${#also[@]} -gt 0 ]; then
        "${also[@]}" 2>&1 | sed "s/^/$server: /"
    fi
    stop_server
    unset DBUS_SESSION_BUS_ADDRESS
done

[ $failures -eq 0 ] || exit 1
