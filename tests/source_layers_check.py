#!/usr/bin/python3
"""The layer check on the real tree, and on copies of it with one include planted where the
table does not allow it (a folder including one that is below it but not needed, and one
including a folder above it): the check must pass on the first and fail on each of the others.

Usage: source_layers_check.py SOURCE_ROOT"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from checks import check, finish  # noqa: E402

ROOT = pathlib.Path(sys.argv[1])
CHECK = ROOT / "scripts" / "check_layers.py"


def run(src, readme):
    return subprocess.run([sys.executable, str(CHECK), str(src), str(readme)], capture_output=True, text=True)


result = run(ROOT / "src", ROOT / "README.md")
check(result.returncode == 0, "the tree passes the layer check" + (": " + result.stderr if result.stderr else ""))

PLANTS = [
    ("record/recorder.cpp", '#include "render/show.h"', "record/ includes render/"),
    ("video/frame.h", '#include "palette/palette_step.h"', "video/ includes palette/"),
    ("palette/palette_step.cpp", '#include "patterns/trig_tables.h"', "palette/ includes patterns/"),
]
for file, include, what in PLANTS:
    with tempfile.TemporaryDirectory() as temp:
        src = pathlib.Path(temp) / "src"
        shutil.copytree(ROOT / "src", src)
        target = src / file
        target.write_text(include + "\n" + target.read_text(encoding="utf-8"), encoding="utf-8")
        result = run(src, ROOT / "README.md")
        check(result.returncode == 1 and what in result.stderr, f"a planted include is refused: {what}")

with tempfile.TemporaryDirectory() as temp:
    readme = pathlib.Path(temp) / "README.md"
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    readme.write_text(text.replace("| `platform`, `video`, `flash`, `render`, `record` |", "| `platform`, `video` |", 1), encoding="utf-8")
    result = run(ROOT / "src", readme)
    check(result.returncode == 1 and "src/backend/" in result.stderr, "a README table that disagrees is refused")

finish()
