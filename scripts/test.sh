#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest under a virtual display,
# then runs the suite once more under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --with-tests

# No include may run up the layers of ARCHITECTURE.md.
python3 scripts/check-layers.py

JOBS="${DAZOD_JOBS:-$(nproc)}"
export DAZOD_JOBS="$JOBS"

# Tests never touch the real user folders.
TEST_HOME="$(mktemp -d "${TMPDIR:-/tmp}/dazod-test-home.XXXXXXXX")"
JACK_PID=""
cleanup() {
    [[ -n "$JACK_PID" ]] && kill "$JACK_PID" 2>/dev/null || true
    rm -rf "$TEST_HOME"
}
trap cleanup EXIT
export HOME="$TEST_HOME"
export XDG_CONFIG_HOME="$TEST_HOME/.config"
export XDG_DOCUMENTS_DIR="$TEST_HOME/Documents"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"

# A real-time audio device for the tests that play through one. The device tests fail rather
# than skip when it is missing (DAZOD_REQUIRE_JACK), so the suite never passes without them.
export JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="dazodtest$$"
export DAZOD_REQUIRE_JACK=1
if ! command -v jackd >/dev/null 2>&1; then
    echo "jackd is missing: the device tests need it (scripts/install-deps.sh --with-tests)" >&2
    exit 1
fi
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$TEST_HOME/jackd.log" 2>&1 &
JACK_PID=$!
if ! jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 20 >/dev/null; then
    echo "the JACK test server did not start:" >&2
    cat "$TEST_HOME/jackd.log" >&2
    exit 1
fi

run_suite() {
    local dir="$1"
    xvfb-run -a -s "-screen 0 3840x1080x24 -noreset" \
        ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 600
}

DAZOD_BUILD_DIR=build DAZOD_BUILD_TYPE=RelWithDebInfo scripts/build.sh
run_suite build

# The sanitizer pass compiles our code a second time and runs each test several times slower:
# on fewer than four cores the two passes together take longer than a CI run may. There the
# plain pass runs alone unless DAZOD_SKIP_SANITIZERS=0 asks for both.
SKIP_SANITIZERS="${DAZOD_SKIP_SANITIZERS:-}"
if [[ -z "$SKIP_SANITIZERS" ]]; then
    SKIP_SANITIZERS=0
    if (( $(nproc) < 4 )); then
        SKIP_SANITIZERS=1
        echo "The sanitizer pass is skipped on $(nproc) cores (DAZOD_SKIP_SANITIZERS=0 runs it)."
    fi
fi

if [[ "$SKIP_SANITIZERS" != "1" ]]; then
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/ubsan.supp"
    # The plain build already compiles the benchmarks; this pass only needs what the tests run.
    DAZOD_BUILD_DIR=build-asan DAZOD_BUILD_TYPE=RelWithDebInfo DAZOD_BUILD_TARGET=dazod_tests \
        scripts/build.sh -DDAZOD_SANITIZE=address,undefined
    run_suite build-asan
fi
