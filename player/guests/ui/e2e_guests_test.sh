#!/usr/bin/env bash
# End-to-end: guests on the local network. `Kantiqo --guests=0 FILE` prints its address; the
# page and the song search answer with the token and refuse without; six songs of three singers
# come back in fair rotation; a 500-letter name, a 2 MB body, an unknown song id, ".." paths
# and a flood are refused while the server goes on answering; slow clients block no one; and in
# headless Chromium the page searches, queues a song and shows it in the queue.
# usage: e2e_guests_test.sh PROGRAM_FOLDER (the folder holding Kantiqo and data/)
set -euo pipefail
program_folder=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/melodrix-e2e-guests.XXXXXX)
trap 'keep_shots; stop_started "${pid:-}"; rm -rf "$work"' EXIT

source "$here/../../../tests/e2e_support.sh"
install_program "$program_folder"
program=$work/program/Kantiqo
songs="$work/songs"
mkdir -p "$songs"
cp "$work/program/data/demo/karaoke/"*.kar "$songs/"

set_up_and_end
"$program" --guests=0 "$songs/kalinka.kar" > "$work/program.log" 2>&1 &
pid=$!
address=
for _ in $(seq 1 80); do
    address=$(grep -m1 -o '^http://[^ ]*' "$work/program.log" || true)
    [ -n "$address" ] && break
    sleep 0.25
done
[ -n "$address" ] || fail "no address on standard output"
[[ "$address" =~ ^http://([0-9.]+):([0-9]+)/\?t=([0-9a-f]{32})$ ]] ||
    fail "an address of another form: $address"
port=${BASH_REMATCH[2]}
token=${BASH_REMATCH[3]}
base=http://127.0.0.1:$port
echo "e2e: the guests' address: $address"

# The status of one request; curl's own options after the address.
status() { curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$@"; }
expect() {
    local want=$1 what=$2
    shift 2
    local got
    got=$(status "$@")
    [ "$got" = "$want" ] || fail "$what: status $got, expected $want"
    echo "e2e: $what: $got"
}
# The song list is gathered on a thread of its own once the window has opened on the folder.
for _ in $(seq 1 40); do
    # Read whole before grep: `grep -q` leaves at the first match, and a curl still writing then
    # fails the pipeline.
    songs=$(curl -s "$base/api/songs?t=$token&q=kalinka" || true)
    grep -q '"kalinka"' <<< "$songs" && break
    sleep 0.25
done

expect 200 "the page with the token" "$base/?t=$token"
page=$(curl -s "$base/?t=$token")
grep -q 'Сейчас поёт' <<< "$page" || fail "the page lacks its texts"
expect 401 "the page without a token" "$base/"
expect 403 "the page with another token" "$base/?t=0000000000000000000000000000000${token: -1}x"
expect 200 "a search with the token" "$base/api/songs?t=$token&q=a"
expect 401 "a search without it" "$base/api/songs?q=a"

id_of() {
    curl -s "$base/api/songs?t=$token&q=$1" |
        python3 -c 'import json, sys; print(json.load(sys.stdin)["songs"][0]["id"])'
}
kalinka=$(id_of kalinka)
twinkle=$(id_of twinkle)
grace=$(id_of amazing)
ask() {
    curl -s -o /dev/null -w '%{http_code}' --max-time 10 -H 'Content-Type: application/json' \
        --data-binary "{\"singer\":\"$1\",\"song\":\"$2\"}" "$base/api/queue?t=$token"
}
for pair in "Аня $kalinka" "Аня $twinkle" "Боря $grace" "Боря $kalinka" "Вика $twinkle" \
    "Вика $grace"; do
    set -- $pair
    [ "$(ask "$1" "$2")" = 201 ] || fail "queueing $pair was refused"
done
order=$(curl -s "$base/api/queue?t=$token" |
    python3 -c 'import json, sys; print(" ".join(s["singer"] for s in json.load(sys.stdin)["queue"]))')
[ "$order" = "Аня Боря Вика Аня Боря Вика" ] || fail "not in fair rotation: $order"
echo "e2e: six songs of three singers in rotation: $order"

expect 400 "a 500-letter name" -H 'Content-Type: application/json' \
    --data-binary "{\"singer\":\"$(printf 'я%.0s' $(seq 1 500))\",\"song\":\"$kalinka\"}" \
    "$base/api/queue?t=$token"
head -c 2000000 /dev/zero | tr '\0' 'x' > "$work/big.json"
expect 413 "a 2 MB body" -H 'Expect:' --data-binary "@$work/big.json" "$base/api/queue?t=$token"
expect 400 "an unknown song id" --data-binary '{"singer":"Гость","song":"d99999"}' \
    "$base/api/queue?t=$token"
expect 400 "a path for a song id" --data-binary '{"singer":"Гость","song":"../../etc/passwd"}' \
    "$base/api/queue?t=$token"
expect 404 "a .. path" --path-as-is "$base/../../etc/passwd?t=$token"
expect 404 "an escaped .. path" --path-as-is "$base/%2e%2e/%2e%2e/etc/passwd?t=$token"
expect 404 "a file of the data folder" "$base/Param.prm?t=$token"

# A flood from one address: refused in part, while another address is answered.
flood=$(curl -s -w '%{http_code}\n' $(for _ in $(seq 1 80); do
    echo "-o /dev/null $base/api/queue?t=$token"; done) | sort | uniq -c | tr -s ' \n' ' ')
echo "e2e: a flood of 80 requests: $flood"
[[ "$flood" == *429* ]] || fail "a flood was not refused: $flood"
expect 200 "another phone during the flood" --interface 127.0.0.2 "$base/api/queue?t=$token"

# Slow clients: ten connections that send half a request and wait. Another phone is answered
# while all ten still hold their connections, and the server cuts them off later.
python3 - "$port" "$token" <<'PY' || fail "slow clients held the others"
import socket, sys, time, urllib.request
port, token = int(sys.argv[1]), sys.argv[2]
def still_open(s):
    s.setblocking(False)
    try:
        return s.recv(1) != b""
    except BlockingIOError:
        return True
    except OSError:
        return False
slow = []
for _ in range(10):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /api/queue HTTP/1.1\r\nHo")
    slow.append(s)
other = socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.3", 0))
other.sendall(f"GET /api/songs?t={token} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
answer = other.recv(100)
held = sum(still_open(s) for s in slow)
print(f"e2e: answered ({answer.split(b' ')[1].decode()}) while {held} of 10 slow clients held on")
if not answer.startswith(b"HTTP/1.1 200") or held != 10:
    sys.exit(1)
for s in slow:
    s.setblocking(True)
    s.settimeout(30)
    if s.recv(1) != b"":
        sys.exit(1)
print("e2e: the slow clients were cut off")
PY

# A port that is no port is refused before anything starts.
status=0
"$program" --guests=http > /dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "--guests=http ended with status $status"

# The page in a real browser.
if command -v chromium > /dev/null; then
    python3 "$here/browser_check.py" "$base/?t=$token" kalinka kalinka "$work/guests-page.png" ||
        fail "the page in Chromium"
    grep -q '<b>Гость</b>' "$XDG_DATA_HOME/Melodrix Video/GuestQueue.txt" ||
        fail "the browser's song is not kept in the queue file"
else
    echo "e2e: no chromium: the browser part is left out"
fi
kill "$pid" 2>/dev/null || true
echo "e2e: guests: all checks passed"
