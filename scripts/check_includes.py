#!/usr/bin/env python3
"""Includes between the folders of src/ run downward only.

The order, lowest first, is the one docs/ARCHITECTURE.md gives; a file may
include its own folder and any folder listed before it. Prints every include
that breaks the order as file:line and exits 1; prints a one-line summary and
exits 0 when there is none."""
import re
import sys
from pathlib import Path

ORDER = [
    "platform", "core", "data", "services", "presentation", "stage", "characters",
    "animals", "factory", "wild", "progression", "ui", "game", "autoplay", "app",
]
RANK = {name: i for i, name in enumerate(ORDER)}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')


def main() -> int:
    root = Path(__file__).resolve().parent.parent / "src"
    problems = []
    checked = 0
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc") or not path.is_file():
            continue
        folder = path.relative_to(root).parts[0]
        if folder not in RANK:
            problems.append(f"{path.relative_to(root.parent)}:1: folder '{folder}' has no place in the layer order")
            continue
        checked += 1
        for no, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) not in RANK:
                continue
            target = m.group(1)
            if RANK[target] > RANK[folder]:
                problems.append(f"{path.relative_to(root.parent)}:{no}: {folder} includes {target}, a layer above it")
    for p in problems:
        print(p)
    if problems:
        print(f"include order: {len(problems)} include(s) run upward")
        return 1
    print(f"include order: {checked} files, every include runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
