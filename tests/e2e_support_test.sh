#!/usr/bin/env bash
# Every end-to-end script that installs the program, given a program folder without slide show
# pictures (a build that never drew them): it ends at once, says what is missing, and ends none
# but what it started. Each runs in a session of its own beside a watcher, so a "kill 0" there
# ends the watcher and not this test's runner.
# usage: e2e_support_test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/melodrix-e2e-support.XXXXXX)
trap 'rm -rf "$work"' EXIT

program=$work/program
mkdir -p "$program/data/demo/karaoke" "$program/data/Video"
printf '#!/bin/sh\nexit 3\n' > "$program/Kantiqo"
chmod +x "$program/Kantiqo"

mapfile -t scripts < <(cd "$root" && grep -rl --include='e2e_*_test.sh' install_program player | sort)
[ "${#scripts[@]}" -gt 0 ] || { echo "no end-to-end scripts found under $root/player" >&2; exit 1; }

failures=0
for script in "${scripts[@]}"; do
    log=$work/$(basename "$script").log
    # The watcher prints the script's status once it returns; killed with it, it prints nothing.
    seen=$(setsid --wait bash -c '"$1" "$2" > "$3" 2>&1; echo "status $?"' _ \
        "$root/$script" "$program" "$log" 2>/dev/null || true)
    if [ "$seen" != "status 1" ]; then
        echo "FAIL $script: ${seen:-its process group was killed} (expected status 1)"
        failures=$((failures + 1))
    elif ! grep -q "no slide show pictures in .*data/Image" "$log"; then
        echo "FAIL $script: does not say what is missing:"
        sed 's/^/    /' "$log"
        failures=$((failures + 1))
    else
        echo "ok $script"
    fi
done
echo "${#scripts[@]} scripts, $failures failures"
[ "$failures" = 0 ]
