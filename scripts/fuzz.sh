#!/usr/bin/env bash
# Fuzzes the stand-in server's message handling for SECONDS (default 60):
# builds fuzz/tds_fuzz with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build folder (build-fuzz, or
# $FUZZ_BUILD_DIR) and runs it over a working copy of the seed corpus.
# Findings (crash-*, leak-*, timeout-*) land in $FUZZ_BUILD_DIR/findings.
# One input may take a few seconds by design (it waits for the server to
# close its connection), more on a loaded machine: the time-out is 60 s.
set -euo pipefail
cd "$(dirname "$0")/.."
RUN_SECONDS=${1:-60}
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-2}

./scripts/install-deps.sh
missing=()
command -v clang++ >/dev/null || missing+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  missing+=("libclang-rt-$(clang++ --version 2>/dev/null | sed -n 's/.*version \([0-9]*\).*/\1/p' | head -1)-dev")
if [ ${#missing[@]} -gt 0 ]; then
  echo "fuzz.sh: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends clang "${missing[@]}"
fi

SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$SANITIZE -fno-omit-frame-pointer" \
  -DCMAKE_CXX_FLAGS="$SANITIZE -fno-omit-frame-pointer" \
  -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF -DSTANDIN_FUZZ=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target tds_fuzz

# New inputs go to a working corpus; the committed seeds stay as they are.
CORPUS="$BUILD_DIR/corpus"
FINDINGS="$BUILD_DIR/findings"
mkdir -p "$CORPUS" "$FINDINGS"
# A small quarantine (AddressSanitizer keeps 256 MB of freed memory by
# default) keeps the process's memory flat over a long run
# (docs/standin-server.md, "Fuzzing").
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$BUILD_DIR/fuzz/tds_fuzz" "$CORPUS" fuzz/corpus \
  -max_total_time="$RUN_SECONDS" -max_len=65536 -timeout=60 -rss_limit_mb=4096 \
  -artifact_prefix="$FINDINGS/" -print_final_stats=1
