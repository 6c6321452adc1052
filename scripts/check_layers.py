#!/usr/bin/env python3
"""Fails when a source file includes a folder it may not include.

The folders of src/ stack, bottom first in LAYERS. Each names the folders below it that it
may include: the ones its code needs, nothing more, so a new dependency is a decision taken
here (and in the README's folder table, which must say the same) rather than an accident.
A folder may never include one on its own row or above.

Usage: check_layers.py [SRC_DIR [README]]
"""
import pathlib
import re
import sys

# One row per layer, bottom first: each folder of the row and the folders it may include.
# Folders on one row are independent of each other.
LAYERS = [
    {"state": set()},
    {"platform": {"state"}},
    {"patterns": {"state"}},
    {"video": {"platform"}},
    {"palette": {"state", "video"},
     "flash": {"video"}},
    {"render": {"state", "platform", "patterns", "video", "palette", "flash"}},
    {"screens": {"state", "platform", "video", "palette"}},
    {"record": {"platform", "video"}},
    {"backend": {"platform", "video", "flash", "render", "record"},
     "ffmpeg": {"record"}},
    {"window": {"platform", "video", "render", "record", "backend"},
     "terminal": {"platform", "video", "record", "backend"},
     "headless": {"platform", "video", "record", "backend"},
     "web": {"platform", "patterns", "video", "record", "backend"}},
    {"shell": {"state", "platform", "patterns", "video", "palette", "render", "screens", "record", "backend",
               "window", "terminal", "headless", "web"}},
]
RANK = {folder: rank for rank, row in enumerate(LAYERS) for folder in row}
ALLOWED = {folder: allowed for row in LAYERS for folder, allowed in row.items()}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)
README_ROW = re.compile(r"^\|\s*((?:`src/[a-z]+/`(?:,\s*)?)+)\s*\|[^|]*\|\s*([^|]*?)\s*\|\s*$", re.M)


def table_faults():
    """The table itself: every folder may include only folders below it."""
    faults = []
    for folder, allowed in ALLOWED.items():
        for target in sorted(allowed):
            if target not in RANK:
                faults.append(f"layer table: {folder}/ may include {target}/, which has no row")
            elif RANK[target] >= RANK[folder]:
                faults.append(f"layer table: {folder}/ may include {target}/, which is not below it")
    return faults


def source_faults(src):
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
            elif target not in ALLOWED[folder]:
                faults.append(f"{path}: {folder}/ includes {target}/, which the layer table does not allow")
    return faults


def readme_faults(readme):
    """The README's folder table says what each folder may include, in the same words."""
    faults = []
    said = {}
    for folders, may in README_ROW.findall(readme.read_text(encoding="utf-8")):
        names = re.findall(r"`src/([a-z]+)/`", folders)
        targets = set(re.findall(r"`([a-z]+)`", may))
        for name in names:
            said[name] = targets
    for folder, allowed in ALLOWED.items():
        if folder not in said:
            faults.append(f"{readme}: the folder table has no row for src/{folder}/")
        elif said[folder] != allowed:
            faults.append(f"{readme}: src/{folder}/ may include {sorted(said[folder])} there, "
                          f"{sorted(allowed)} here")
    return faults


def main() -> int:
    root = pathlib.Path(__file__).parent.parent
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "src"
    readme = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else root / "README.md"
    faults = table_faults() + source_faults(src) + readme_faults(readme)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
