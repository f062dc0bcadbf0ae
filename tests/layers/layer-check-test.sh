#!/usr/bin/env bash
# The layer check on small trees: it passes a tree that keeps to its table, and names the file
# and line of an upward include, a crossing the table does not allow, a file no row holds and a
# cycle the table would allow.
set -u
CHECK="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.py"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/layer-check.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
failures=0

tree() { # $1 name; the rest: "path|text" pairs
    local dir="$WORK/$1"; shift
    mkdir -p "$dir"
    cat >"$dir/ARCHITECTURE.md" <<'TABLE'
# Architecture
## Layers
| layer | name | folders and files |
|---|---|---|
| 1 | common | `src/common` |
| 2 | owners | `src/a`, `src/b` |
| 3 | screens | `src/a/*Panel.*` |
## Across
| from | may include |
|---|---|
| `a` | `b` |
TABLE
    for pair in "$@"; do
        mkdir -p "$dir/$(dirname "${pair%%|*}")"
        printf '%b\n' "${pair#*|}" >"$dir/${pair%%|*}"
    done
    echo "$dir"
}

expect() { # $1 wanted exit code, $2 text the output must hold ('' for none), $3 tree
    local out rc
    out="$(python3 "$CHECK" --root "$3" 2>&1)"; rc=$?
    if [[ $rc -ne $1 ]] || [[ -n "$2" && "$out" != *"$2"* ]]; then
        echo "FAIL $(basename "$3"): exit $rc (wanted $1), output:"; echo "$out"
        failures=$((failures + 1))
    fi
}

ok=$(tree ok "src/common/C.h|// nothing" "src/b/B.h|#include \"common/C.h\"" \
     "src/a/A.h|#include \"b/B.h\"\n#include \"common/C.h\"" "src/a/APanel.cpp|#include \"a/A.h\"")
expect 0 "No include runs upward" "$ok"

up=$(tree up "src/common/C.h|// nothing" "src/a/A.h|#include \"common/C.h\"" \
     "src/common/D.h|// one\n#include \"a/A.h\"")
expect 1 "src/common/D.h:2: includes a/A.h from layer 2" "$up"

screen=$(tree screen "src/a/A.h|// owner\n\n#include \"a/APanel.h\"" "src/a/APanel.h|// view")
expect 1 "src/a/A.h:3: includes a/APanel.h from layer 3" "$screen"

across=$(tree across "src/a/A.h|// a" "src/b/B.h|#include \"a/A.h\"")
expect 1 "src/b/B.h:1: includes a/A.h across layer 2 (b -> a)" "$across"

stray=$(tree stray "src/other/X.h|// no row")
expect 1 "src/other/X.h:1: no layer" "$stray"

cycle=$(tree cycle "src/a/A.h|// a")
printf '| `b` | `a` |\n' >>"$cycle/ARCHITECTURE.md"
expect 1 "allows a cycle" "$cycle"

[[ $failures -eq 0 ]] && echo "layer check: all cases pass"
exit $((failures > 0))
