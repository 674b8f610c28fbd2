#!/usr/bin/env bash
# Runs the shell commands of the README and of docs/*.md, so the pages cannot
# silently go stale. Registered with CTest as check_docs (./test.sh runs it).
#
#   scripts/check-docs.sh [BUILD_DIR] [PAGE.md ...]
#
# BUILD_DIR: the build folder the commands' build/ means (default build);
# PAGE.md: the pages to check (default README.md and docs/*.md).
#
# The convention, by the info string of a fenced code block:
#
#   ```sh          run: each page's blocks in order, in one throwaway folder
#                  that looks like the checkout (build/ is BUILD_DIR, run/ is
#                  empty), stdin empty, 14330 replaced by a free port, each
#                  block with bash -euo pipefail; a failing command fails it.
#   ```sh server   one command that keeps running (a server): started in the
#                  background; the check waits for a line containing "ready"
#                  on its standard output and stops it when the page is done.
#   ```sh skip     shown only: needs a display, root, a running client, or
#                  takes minutes (builds, the whole suite, benchmarks).
#
# CHECK_DOCS_VERBOSE=1 prints every block run with its time.
#
# Other blocks (text, sql, cpp, cmake, indented) are never run, and a command
# in an indented block is refused: write it in a fenced block. Every page's
# blocks are checked in a fresh folder, so a page shows what it needs first.
set -uo pipefail

SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${1:-build}
[ $# -gt 0 ] && shift
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$SOURCE_DIR/$BUILD_DIR ;; esac
if [ $# -gt 0 ]; then
  PAGES=("$@")
else
  PAGES=("$SOURCE_DIR/README.md" "$SOURCE_DIR"/docs/*.md)
fi
if [ ! -d "$BUILD_DIR" ]; then
  echo "check-docs: no build folder $BUILD_DIR" >&2
  exit 2
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/check-docs-XXXXXX")
# The one file the commands write into the build folder (siparis --ayar-yaz
# writes Ayarlar.ini beside the client): put back as it was afterwards.
INI=$BUILD_DIR/app/Ayarlar.ini
[ -f "$INI" ] && cp -p "$INI" "$WORK/Ayarlar.ini.saved"
SERVER_PIDS=()
stop_servers() {
  local pid
  for pid in "${SERVER_PIDS[@]}"; do
    kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  SERVER_PIDS=()
}
cleanup() {
  stop_servers
  if [ -f "$WORK/Ayarlar.ini.saved" ]; then
    cp -p "$WORK/Ayarlar.ini.saved" "$INI"
  else
    rm -f "$INI"
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A port nothing listens on (bash's /dev/tcp: a refused connect is free).
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 30000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  echo "check-docs: no free port found" >&2
  exit 2
}

# A throwaway folder that looks like the checkout.
make_scratch() {
  local scratch=$1 entry links=()
  for entry in "$SOURCE_DIR"/* "$SOURCE_DIR"/.clang-format; do
    case "${entry##*/}" in build* | run) continue ;; esac
    [ -e "$entry" ] && links+=("$entry")
  done
  mkdir -p "$scratch/run"
  ln -s "${links[@]}" "$scratch/"
  ln -s "$BUILD_DIR" "$scratch/build"
}

failures=0
blocks_run=0
blocks_skipped=0
started=$SECONDS

fail() { # page line message output-file
  failures=$((failures + 1))
  echo "FAIL ${1#"$SOURCE_DIR"/}:$2: $3"
  if [ -n "${4:-}" ] && [ -s "$4" ]; then sed 's/^/    | /' "$4" | tail -n 40; fi
}

# Splits a page into blocks: BLOCKDIR/N.kind, N.line, N.sh.
split_page() {
  awk -v out="$2" '
    # A fence may be indented up to three spaces (inside a list item); then
    # the lines of the block lose that indentation.
    /^(   |  | )?```/ {
      if (!inside) {
        indent = index($0, "`") - 1
        info = substr($0, indent + 4); gsub(/^[ \t]+|[ \t]+$/, "", info)
        inside = 1; n++
        file = out "/" n ".sh"; printf "" > file
        print info > (out "/" n ".kind"); close(out "/" n ".kind")
        print NR + 1 > (out "/" n ".line"); close(out "/" n ".line")
        next
      } else { inside = 0; close(file); next }
    }
    inside { print substr($0, 1, indent) ~ /^ *$/ ? substr($0, indent + 1) : $0 >> file; next }
    # A shell command in an indented block (after a blank line) is not run.
    blank && /^    (\.\/|build\/|cmake |ctest |tsql |sqlite3 |git )/ {
      print NR ": " $0 > (out "/indented")
    }
    { blank = ($0 ~ /^[ \t]*$/) || (blank && $0 ~ /^    /) }
  ' "$1"
}

for page in "${PAGES[@]}"; do
  case "$page" in /*) ;; *) page=$PWD/$page ;; esac
  [ -f "$page" ] || { fail "$page" 0 "no such page"; continue; }
  blockdir=$(mktemp -d "$WORK/blocks-XXXXXX")
  split_page "$page" "$blockdir"
  if [ -f "$blockdir/indented" ]; then
    while read -r line; do
      fail "$page" "${line%%:*}" "shell command in an indented block; write it in a \`\`\`sh block:${line#*:}"
    done <"$blockdir/indented"
  fi
  scratch=$(mktemp -d "$WORK/page-XXXXXX")
  make_scratch "$scratch"
  port=$(free_port)
  n=1
  while [ -f "$blockdir/$n.sh" ]; do
    read -r kind <"$blockdir/$n.kind" || kind=
    read -r line <"$blockdir/$n.line"
    script="$blockdir/$n.run"
    case "$kind" in sh | "sh server") sed "s/14330/$port/g" "$blockdir/$n.sh" >"$script" ;; esac
    output="$blockdir/$n.out"
    block_start=$SECONDS
    case "$kind" in
      sh)
        blocks_run=$((blocks_run + 1))
        if ! (cd "$scratch" && timeout 120 bash -euo pipefail "$script" </dev/null >"$output" 2>&1); then
          fail "$page" "$line" "$(head -n 1 "$blockdir/$n.sh")" "$output"
        fi ;;
      "sh server")
        blocks_run=$((blocks_run + 1))
        (cd "$scratch" && exec bash -c "exec $(cat "$script")" </dev/null >"$output" 2>"$output.err") &
        pid=$!
        SERVER_PIDS+=("$pid")
        ready=0
        for _ in $(seq 1 600); do
          if grep -q ready "$output"; then ready=1; break; fi
          kill -0 "$pid" 2>/dev/null || break
          sleep 0.1
        done
        if [ $ready -eq 0 ]; then
          cat "$output.err" >>"$output"
          fail "$page" "$line" "no \"ready\" line on standard output from: $(head -n 1 "$blockdir/$n.sh")" \
            "$output"
        fi ;;
      "sh skip")
        blocks_skipped=$((blocks_skipped + 1)) ;;
      sh* | bash* | shell* | console*)
        fail "$page" "$line" "unknown block kind '$kind' (sh, sh server or sh skip)" ;;
    esac
    if [ -n "${CHECK_DOCS_VERBOSE:-}" ] && [ "$kind" != "sh skip" ]; then
      echo "  ${page#"$SOURCE_DIR"/}:$line [$kind] $((SECONDS - block_start)) s: $(head -n 1 "$blockdir/$n.sh")"
    fi
    n=$((n + 1))
  done
  stop_servers
done

echo "check-docs: ${#PAGES[@]} pages, $blocks_run blocks run, $blocks_skipped skipped," \
  "$failures failed, $((SECONDS - started)) s"
[ $failures -eq 0 ]
