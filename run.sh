#!/usr/bin/env bash
# The client on the embedded demo server, in one command. What it does step
# by step: README.md, "Running the client".
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'EOF'
usage: ./run.sh [bayi|plasiyer|destek]

Builds the client and the stand-in server, starts the server on 127.0.0.1
with the demo company in run/data, and the client set up as one of the demo
installations (password 1234 for each login):

  bayi       dealer installation, log in as BAYI01 (the default)
  plasiyer   sales representative installation, log in as PLS01
  destek     sales representative installation for sales support, DESTEK

Environment:
  SIPARIS_PORT  port of the stand-in server (default 14330, the client's own)
  BUILD_DIR     build folder (default build)
  DEMO_SIZE     products of a newly created demo company (default 2000)
  OZEL_YASLANDIRMA  1: the on-screen ageing after login and customer change
                (Ayarlar.ini [Derleme] OzelYaslandirma; default 0, off)

Needs a display; without one: xvfb-run -a ./run.sh
EOF
}

kurulum=${1:-bayi}
case "$kurulum" in
  bayi)     mod=1; kod=BAYI01; terminal=1 ;;
  plasiyer) mod=0; kod=PLS01;  terminal=1 ;;
  destek)   mod=0; kod=DESTEK; terminal=1 ;;
  -h|--help)
    usage
    exit 0 ;;
  *)
    echo "run.sh: unknown installation '$kurulum'" >&2
    usage >&2
    exit 2 ;;
esac

# Packages first, so that xvfb-run is there for the advice below.
./scripts/install-deps.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display to show the client on (DISPLAY is not set)." >&2
  echo "        Run it from a desktop session, or under a virtual display:" >&2
  echo "          xvfb-run -a ./run.sh $kurulum" >&2
  exit 2
fi

BUILD_DIR=${BUILD_DIR:-build}
PORT=${SIPARIS_PORT:-14330}
DEMO_SIZE=${DEMO_SIZE:-2000}
RUN_DIR=$PWD/run
DATA_DIR=$RUN_DIR/data
LOG=$RUN_DIR/standin-server.log

echo "run.sh: building siparis and standin-server in $BUILD_DIR ..."
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target siparis standin-server -j "$(nproc)" >/dev/null
CLIENT=$BUILD_DIR/app/siparis
SERVER=$BUILD_DIR/server/standin-server

mkdir -p "$DATA_DIR"
if command -v ss >/dev/null 2>&1 && ss -ltn "( sport = :$PORT )" | grep -q ":$PORT"; then
  echo "run.sh: port $PORT on this machine is already taken; set SIPARIS_PORT to a free one." >&2
  exit 1
fi

# The stand-in server in the background; stopped whatever way we leave.
echo "run.sh: starting the stand-in server on 127.0.0.1:$PORT (data in $DATA_DIR) ..."
: >"$LOG"
# The ready line comes on standard output, the log on standard error: both
# go to the log file.
"$SERVER" --port "$PORT" --data "$DATA_DIR" --demo-size "$DEMO_SIZE" >>"$LOG" 2>&1 &
server_pid=$!
stop_server() {
  if kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 600); do
  if grep -q "ready" "$LOG"; then break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the stand-in server stopped:" >&2
    cat "$LOG" >&2
    exit 1
  fi
  sleep 0.2
done
if ! grep -q "ready" "$LOG"; then
  echo "run.sh: the stand-in server did not get ready in 2 minutes; see $LOG" >&2
  exit 1
fi
# What the server said while starting (also whether it kept an existing
# company of another size).
sed 's/^/  /' "$LOG"

# Ayarlar.ini beside the client: host and port enciphered by the client
# itself; the installation's login mode, terminal and user code. The demo
# stays on this machine, so no public-IP service is asked at login, and the
# company web address (the login window's picture) is a local port where
# nothing answers: the picture frame keeps the built-in picture.
"$CLIENT" --ayar-yaz --host 127.0.0.1 --port "$PORT" --giris-modu "$mod" --terminal "$terminal" \
  --kullanici "$kod" --public-ip-url "" --web-adresi "http://127.0.0.1:$((PORT + 1))" >/dev/null
# The build setting OzelYaslandirma, in a group of its own: the old lines
# go, the current value is appended.
ini="$(dirname "$CLIENT")/Ayarlar.ini"
sed -i -e '/^\[Derleme\]$/d' -e '/^OzelYaslandirma=/d' "$ini"
if [ "${OZEL_YASLANDIRMA:-0}" = 1 ]; then ozel=true; else ozel=false; fi
printf '[Derleme]\nOzelYaslandirma=%s\n' "$ozel" >>"$ini"
echo "run.sh: $kurulum installation; log in as $kod with password 1234"

set +e
"$CLIENT"
status=$?
set -e
exit $status
