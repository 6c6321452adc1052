#!/usr/bin/env python3
"""Fails when a source file includes a folder above its own.

The folders of src/ stack: each may include its own folder and the folders on lower rows
of LAYERS, never a folder on its own row or above (the README's folder table shows the
same order).
"""
import pathlib
import re
import sys

# Bottom first; folders on one row are independent of each other.
LAYERS = [
    ["state"],
    ["platform"],
    ["patterns"],
    ["video"],
    ["palette", "flash"],
    ["render"],
    ["screens"],
    ["record"],
    ["backend", "ffmpeg"],
    ["window", "terminal", "headless", "web"],
    ["shell"],
]
RANK = {folder: rank for rank, row in enumerate(LAYERS) for folder in row}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in RANK:
            faults.append(f"{path}: folder {folder}/ has no row in the layer table")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if target == folder:
                continue
            if target not in RANK:
                faults.append(f"{path}: includes {target}/, which has no row in the layer table")
            elif RANK[target] >= RANK[folder]:
                faults.append(f"{path}: {folder}/ includes {target}/, which is not below it")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
