#!/usr/bin/env bash
# The sound on real servers: 30 s of a held note and of a click track on a private PulseAudio and
# PipeWire (dropouts, pace, heard-vs-reported lag, song start), then the media device's CPU idle
# and playing on each. Needs the packages of scripts/install-deps; run under nice on a shared box.
#   bench/real_server_bench.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
exec "$root/platform/media/real_server_test.sh" "$build/bin/kantiqo-inspect" 30 --report --starts 9 \
    --also "$build/bin/media_bench" --server --quick
