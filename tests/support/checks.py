"""What the Python end-to-end checks share: a list of failed checks, a virtual X server, the
ending of a check that lacks a tool, and the exit status that says how the checks went."""
import os
import subprocess
import sys

failures = []

# CTest reads this exit status as "skipped".
SKIP = 77


def missing(what):
    """Ends a check that cannot run because a program or module is missing: skipped on a
    developer's machine, failed under CI (CI=true), whose set-up installs everything."""
    if os.environ.get("CI") == "true":
        print(f"FAIL: missing under CI=true: {what}", flush=True)
        sys.exit(1)
    print(f"skipped: {what}", flush=True)
    sys.exit(SKIP)


def check(condition, what):
    """Records one check; returns the condition so a caller can stop on a failed one."""
    print(("ok:   " if condition else "FAIL: ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def start_server(width, height):
    """Starts Xvfb on a free display; returns the process and the display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["/usr/bin/Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 1)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def finish():
    """Ends the check script: status 1 when a check failed."""
    if failures:
        print(f"{len(failures)} checks failed")
        sys.exit(1)
    print("all checks passed")
