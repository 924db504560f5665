#!/usr/bin/env bash
# The local store's throughput over HTTP on loopback (see driver.py).
#
#   bench/local_store/run.sh [folder for the temporary documents folder]
#
# Runs in a private network namespace; a Markdown table goes to standard output.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../../scripts/lib.sh"
BUILD="$ROOT/build-bench"

if [ -z "${MOVRA_BENCH_ISOLATED:-}" ]; then
    ensure_packages cmake g++ make libboost-dev python3 iproute2 util-linux
    build_native "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMOVRA_BUILD_TESTS=OFF
    echo "Machine: $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    exec unshare -n env MOVRA_BENCH_ISOLATED=1 bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

python3 "$HERE/driver.py" --launcher "$BUILD/MOVRA-CONTRACTOR-MANAGEMENT" ${1:+--folder "$1"}
echo
echo "Load average after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
