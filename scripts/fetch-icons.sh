#!/usr/bin/env bash
# Fetches the Lucide icon set into <build dir>/npm. The version is pinned here only;
# cmake/DazodIcons.cmake reads it from this line.
set -euo pipefail

LUCIDE_STATIC_VERSION=1.87.0

if [ $# -ne 1 ]; then
    echo "usage: $0 <build dir>" >&2
    exit 2
fi

if ! command -v npm >/dev/null 2>&1; then
    echo "npm is not installed: install the Debian package 'npm' to fetch the icon set (lucide-static@${LUCIDE_STATIC_VERSION})." >&2
    exit 1
fi

npm install --no-save --no-audit --no-fund --prefix "$1/npm" "lucide-static@${LUCIDE_STATIC_VERSION}"
