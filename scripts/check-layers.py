#!/usr/bin/env python3
"""Checks that every quoted include in src/ runs down the layers of ARCHITECTURE.md.

ARCHITECTURE.md holds two tables the check reads:
  "## Layers": | layer | name | folders and files |  - entries are `src/<folder>` or file patterns
               (`src/midi/*Panel.*`); a file pattern wins over its folder, so a screen that sits
               beside its owner counts as a screen.
  "## Across": | from | may include |  - the includes allowed between two parts of one layer.
A part is a folder, or "<folder> screens" for the files a pattern of another layer takes.
An include may go to a lower layer, within its own part, or across as the second table allows.
The allowed edges must not form a cycle. Prints the graph of parts; exits 1 on any fault.
Usage: check-layers.py [--root FOLDER]   (default: this repository)
"""
import fnmatch, os, re, sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def read_tables(path):
    layers, across, section = [], [], None
    for line in open(path, encoding="utf-8"):
        if line.startswith("## "):
            section = line[3:].strip().lower()
            continue
        if not line.startswith("|") or set(line.strip()) <= set("|-: "):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if section == "layers" and len(cells) >= 3 and cells[0].isdigit():
            entries = re.findall(r"`([^`]+)`", cells[2])
            layers.append((int(cells[0]), cells[1], entries))
        elif section == "across" and len(cells) >= 2 and cells[0].startswith("`"):
            src = re.findall(r"`([^`]+)`", cells[0])[0]
            for dst in re.findall(r"`([^`]+)`", cells[1]):
                across.append((src, dst))
    return layers, across


def classify(rel, layers):
    """(layer, part) of a file under src/, or None when no row names it."""
    folder = rel.split("/")[1] if rel.count("/") >= 2 else ""
    own = None
    for layer, _, entries in layers:
        for e in entries:
            if not any(ch in e for ch in "*?[") and rel.startswith(e.rstrip("/") + "/"):
                own = layer
    for layer, _, entries in layers:
        for e in entries:
            if any(ch in e for ch in "*?[") and fnmatch.fnmatch(rel, e):
                return layer, folder if layer == own else folder + " screens"
    return (own, folder) if own is not None else None


def main():
    global ROOT
    if len(sys.argv) == 3 and sys.argv[1] == "--root":
        ROOT = os.path.abspath(sys.argv[2])
    arch = os.path.join(ROOT, "ARCHITECTURE.md")
    layers, across = read_tables(arch)
    if not layers:
        print("check-layers: no \"## Layers\" table in ARCHITECTURE.md")
        return 1
    allowed = set(across)
    faults, edges = [], {}
    files = []
    for base, _, names in os.walk(os.path.join(ROOT, "src")):
        for n in names:
            if n.endswith((".h", ".cpp")):
                files.append(os.path.relpath(os.path.join(base, n), ROOT).replace(os.sep, "/"))
    files.sort()
    for rel in files:
        mine = classify(rel, layers)
        if mine is None:
            faults.append(f"{rel}:1: no layer in ARCHITECTURE.md holds this file")
            continue
        with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                if not m:
                    continue
                target = "src/" + m.group(1)
                if not os.path.exists(os.path.join(ROOT, target)):
                    target = os.path.normpath(os.path.join(os.path.dirname(rel), m.group(1))).replace(os.sep, "/")
                if not os.path.exists(os.path.join(ROOT, target)):
                    continue  # generated headers and the like
                theirs = classify(target, layers)
                if theirs is None or theirs[1] == mine[1]:
                    continue
                edges.setdefault((mine[1], theirs[1]), []).append(f"{rel}:{number}")
                if theirs[0] > mine[0]:
                    faults.append(f"{rel}:{number}: includes {m.group(1)} from layer {theirs[0]} ({theirs[1]}) "
                                  f"above its own layer {mine[0]} ({mine[1]})")
                elif theirs[0] == mine[0] and (mine[1], theirs[1]) not in allowed:
                    faults.append(f"{rel}:{number}: includes {m.group(1)} across layer {mine[0]} "
                                  f"({mine[1]} -> {theirs[1]}), which the Across table does not allow")

    # The allowed edges between parts of one layer must not close a cycle.
    graph = {}
    for a, b in allowed:
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                faults.append("ARCHITECTURE.md: the Across table allows a cycle: "
                              + " -> ".join(path[path.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])

    parts = {}
    for (a, b), where in edges.items():
        parts.setdefault(a, []).append(f"{b} ({len(where)})")
    print("Folder graph (part -> parts it includes, with the number of includes):")
    for a in sorted(parts):
        print(f"  {a} -> {', '.join(sorted(parts[a]))}")
    if faults:
        print(f"\n{len(faults)} include(s) break the layers:")
        for f in faults:
            print("  " + f)
        return 1
    print("\nNo include runs upward or across a layer the table does not allow.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
