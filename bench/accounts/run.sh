#!/usr/bin/env bash
# The account service under load on loopback: logins per second and latency
# against the argon2id cost and worker count, registrations per second, peak
# memory. Markdown tables go to standard output.
#
#   bench/accounts/run.sh [seconds per login run] [accounts]
#   defaults: 5 seconds, 40 accounts
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../../scripts/lib.sh"

ensure_packages cmake g++ make libboost-dev libsqlite3-dev libsodium-dev nlohmann-json3-dev python3
cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DMOVRA_BUILD_TESTS=OFF >/dev/null
cmake --build "$ROOT/build-bench" -j "$JOBS" --target movra-accounts >/dev/null

echo "Machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
python3 "$HERE/driver.py" "$ROOT/build-bench/movra-accounts" --seconds "${1:-5}" --users "${2:-40}"
