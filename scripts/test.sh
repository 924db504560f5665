#!/usr/bin/env bash
# Runs every test: the native suites, the web suites in Chromium against the
# Linux Launcher, and the Windows builds under Wine.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages cmake g++ make libboost-dev libgtest-dev googletest \
    chromium fonts-noto-core imagemagick \
    g++-mingw-w64-x86-64-posix wine64 wine iproute2 util-linux curl librsvg2-bin icoutils \
    clang libclang-rt-14-dev \
    libsqlite3-dev libsodium-dev nlohmann-json3-dev

command -v npm >/dev/null || ensure_packages nodejs npm

# Runs a command in a private network namespace when the machine allows it, so
# that the fixed port 19744 is free whatever else runs here.
isolated() {
    if unshare -n true 2>/dev/null; then
        unshare -n bash -c 'ip link set lo up && "$@"' isolated "$@"
    else
        "$@"
    fi
}

echo "== native build and tests"
cmake -S "$ROOT" -B "$ROOT/build" -DMOVRA_BUILD_TESTS=ON >/dev/null
cmake --build "$ROOT/build" -j "$JOBS"
isolated ctest --test-dir "$ROOT/build" --output-on-failure -j "$JOBS"

echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer; fuzzing corpus replayed"
cmake -S "$ROOT" -B "$ROOT/build-asan" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOVRA_FUZZ=ON -DMOVRA_BUILD_TESTS=ON >/dev/null
cmake --build "$ROOT/build-asan" -j "$JOBS" --target native_tests asset_request_fuzz accounts_tests
UBSAN_OPTIONS=print_stacktrace=1 isolated ctest --test-dir "$ROOT/build-asan" --output-on-failure -j "$JOBS"

echo "== web tests"
cd "$ROOT"
npm ci --no-audit --no-fund
MOVRA_LAUNCHER="$ROOT/build/MOVRA-CONTRACTOR-MANAGEMENT" isolated npm run --silent test:web

echo "== Windows build and tests under Wine"
cmake -S "$ROOT" -B "$ROOT/build-win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$ROOT/build-win" -j "$JOBS"
if [ -x "$ROOT/tests/windows/run.sh" ]; then
    isolated "$ROOT/tests/windows/run.sh" "$ROOT/build-win"
fi

echo "== all tests passed"
