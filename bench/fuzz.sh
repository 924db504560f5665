#!/usr/bin/env bash
# Fuzzes the asset server's request handling (head parser and answer function)
# with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, for a bounded time.
#
#   bench/fuzz.sh [seconds] [workers]      defaults: 600 seconds, 1 worker
#
# Builds build-fuzz with clang. The corpus grows in build-fuzz/corpus, seeded
# from tests/fuzz/corpus; findings land in build-fuzz/findings/ and the log in
# build-fuzz/fuzz.log. A finding ends the run with a non-zero status; turn it
# into a regression input under tests/fuzz/corpus once fixed.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"

SECONDS_TO_RUN="${1:-600}"
WORKERS="${2:-1}"
BUILD="$ROOT/build-fuzz"

ensure_packages cmake make clang libclang-rt-14-dev libboost-dev

CXX=clang++ build_native "$BUILD" -DMOVRA_FUZZ=ON -DMOVRA_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
mkdir -p "$BUILD/corpus" "$BUILD/findings"

echo "== fuzzing for ${SECONDS_TO_RUN} s with ${WORKERS} worker(s); log in $BUILD/fuzz.log"
cd "$BUILD"
parallel=()
if [ "$WORKERS" -gt 1 ]; then parallel=(-jobs="$WORKERS" -workers="$WORKERS"); fi
status=0
./asset_request_fuzz \
    -max_total_time="$SECONDS_TO_RUN" "${parallel[@]}" \
    -dict="$ROOT/tests/fuzz/http.dict" \
    -artifact_prefix="$BUILD/findings/" \
    -print_final_stats=1 \
    "$BUILD/corpus" "$ROOT/tests/fuzz/corpus" >"$BUILD/fuzz.log" 2>&1 || status=$?
if [ "$WORKERS" -gt 1 ]; then cat "$BUILD"/fuzz-*.log >>"$BUILD/fuzz.log" 2>/dev/null || true; fi

grep -E "^stat::|DONE|Done [0-9]+ runs" "$BUILD/fuzz.log" | tail -n 12 || true
echo "corpus: $(find "$BUILD/corpus" -type f | wc -l) inputs"
findings=$(find "$BUILD/findings" -type f | wc -l)
echo "findings: $findings"
if [ "$status" -ne 0 ] || [ "$findings" -gt 0 ]; then
    echo "fuzzing found a fault; see $BUILD/fuzz.log and $BUILD/findings/" >&2
    exit 1
fi
