#!/usr/bin/env bash
# The asset server against nginx and python's http.server, side by side, with
# wrk on loopback; the Launcher's start-up time, peak memory and sizes.
#
#   bench/asset_server/run.sh [seconds per run] [repeats] [connection counts]
#   defaults: 5 seconds, 3 repeats, "1,16,256"
#
# With two cores or more, every server runs pinned to core 0 and wrk to core 1
# (taskset), so neither migrates between cores mid-run; MOVRA_BENCH_PIN=0
# leaves them unpinned.
#
# Everything runs in a private network namespace: the Launcher's port 19744,
# nginx on 19745, python on 19746, all on 127.0.0.1. Markdown tables go to
# standard output, progress to standard error, raw wrk figures to
# build-bench/asset_server.json.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../../scripts/lib.sh"

RUN_SECONDS="${1:-5}"
REPEATS="${2:-3}"
CONNECTIONS="${3:-1,16,256}"
BUILD="$ROOT/build-bench"
LAUNCHER="$BUILD/MOVRA-CONTRACTOR-MANAGEMENT"

if [ -z "${MOVRA_BENCH_ISOLATED:-}" ]; then
    ensure_packages cmake g++ make libboost-dev g++-mingw-w64-x86-64-posix \
        nginx wrk python3 iproute2 util-linux
    build_native "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMOVRA_BUILD_TESTS=OFF
    build_native "$BUILD-win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DMOVRA_BUILD_TESTS=OFF

    echo "## Executable sizes"
    echo
    echo "| program | bytes | MiB |"
    echo "|---|---:|---:|"
    for program in "$BUILD-win/MOVRA-CONTRACTOR-MANAGEMENT.exe" "$BUILD-win/MOVRA-CONTRACTOR-MANAGEMENT-Setup.exe" \
                   "$LAUNCHER" "$BUILD/MOVRA-CONTRACTOR-MANAGEMENT-Setup"; do
        bytes=$(stat -c %s "$program")
        echo "| ${program#"$ROOT/"} | $bytes | $(awk "BEGIN { printf \"%.2f\", $bytes / 1048576 }") |"
    done
    echo
    echo "Machine: $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
    echo

    exec unshare -n env MOVRA_BENCH_ISOLATED=1 bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

python3 "$HERE/driver.py" --launcher "$LAUNCHER" --web "$ROOT/web" --seconds "$RUN_SECONDS" \
    --repeats "$REPEATS" --connections "$CONNECTIONS" --raw "$BUILD/asset_server.json" \
    $([ "${MOVRA_BENCH_PIN:-1}" = 1 ] && [ "$(nproc)" -ge 2 ] && echo --pin 0,1) ${MOVRA_BENCH_ARGS:-}
echo
echo "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
