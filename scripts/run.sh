#!/usr/bin/env bash
# Installs what is missing, builds and starts Dazod.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found. Dazod needs a desktop session; to try it without one, run:"
    echo "  xvfb-run -a -s '-screen 0 1920x1080x24' build/Dazod"
    exit 1
fi
exec build/Dazod
