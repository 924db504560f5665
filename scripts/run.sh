#!/usr/bin/env bash
# Builds the Launcher for this machine and starts it: the application opens in
# an Edge, Chrome or Chromium app window at http://127.0.0.1:19744/.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages cmake g++ make libboost-dev
cmake -S "$ROOT" -B "$ROOT/build" -DMOVRA_BUILD_TESTS=OFF >/dev/null
cmake --build "$ROOT/build" -j "$JOBS" --target MOVRA-CONTRACTOR-MANAGEMENT
exec "$ROOT/build/MOVRA-CONTRACTOR-MANAGEMENT"
