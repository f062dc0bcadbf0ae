#!/usr/bin/env bash
# Configures and builds into build/ (or $DAZOD_BUILD_DIR). Extra arguments go to cmake.
# DAZOD_BUILD_TARGET names one target to build instead of all.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${DAZOD_BUILD_DIR:-build}"
BUILD_TYPE="${DAZOD_BUILD_TYPE:-RelWithDebInfo}"
JOBS="${DAZOD_JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" ${DAZOD_BUILD_TARGET:+--target "$DAZOD_BUILD_TARGET"}
