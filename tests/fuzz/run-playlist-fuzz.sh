#!/usr/bin/env bash
# Runs the playlist text fuzz target for a bounded number of inputs over the corpus in
# tests/fixtures/playlist-corpus. Builds the target first with clang in its own build folder
# unless a built binary is given.
#   run-playlist-fuzz.sh <build folder> [runs] [fuzz binary]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$1"
runs="${2:-20000}"
binary="${3:-}"

if [[ -z "$binary" ]]; then
    CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target playlist_text_fuzz -j "${DAZOD_JOBS:-2}"
    binary="$build/playlist_text_fuzz"
fi

# New inputs go to a private scratch corpus, never into the source tree.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/dazod-fuzz.XXXXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build"
"$binary" -runs="$runs" -seed=1 -artifact_prefix="$build/" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$scratch" "$root/tests/fixtures/playlist-corpus"
