#!/usr/bin/python3
"""The program as a hack of the real screensaver daemon (Debian's xscreensaver) on a virtual
X server, put in the daemon's list as the README says, with "chromaspindle
--xscreensaver-setup" on a configuration without a list of hacks, and chosen as the one to
run; activated with xscreensaver-command, the hack must run with --root --calm and the
kaleidoscope must be on screen, and after every cycle and every deactivation, twenty times,
no process of the program may be left. Then its entry gets the words its settings file
(dist/chromaspindle.xml) makes with a colour speed, a pattern, "Limit flashing" and "Show
frame rate" chosen, and the hack must run with exactly those words. The daemon refuses to
run hacks as root, so it runs as the unprivileged user nobody, with a home directory made
here.

Usage: xscreensaver_check.py PROGRAM. Exit status 77 when a tool is missing (under CI=true: 1)."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from checks import SKIP, check, failures, finish, missing, start_server  # noqa: E402

ROUNDS = 20
NOBODY = 65534
for tool in ("/usr/bin/Xvfb", "/usr/bin/xscreensaver", "/usr/bin/xscreensaver-command", "/usr/bin/setpriv"):
    if not os.access(tool, os.X_OK):
        missing(f"{tool} is not installed")
try:
    from PIL import Image
    from Xlib import X, display as xdisplay
except ImportError as absent:
    missing(str(absent))
if os.getuid() != 0 and os.getuid() != NOBODY:
    print("skipped: needs root to run the daemon as another user")
    sys.exit(SKIP)





def our_processes(program):
    """Pids of processes running the program (by the executable they run)."""
    return [pid for pid, _ in our_commands(program)]


def our_commands(program):
    """Pids and command lines of processes running the program (by the executable they run)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") == program:
                with open(f"/proc/{entry}/stat") as stat:
                    if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                        continue
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    found.append((int(entry), cmdline.read().decode().split("\0")[:-1]))
        except OSError:
            pass
    return found


def settings_command():
    """The hack's words as its settings file gives them with a colour speed of 40, the
    pattern 5, "Limit flashing" and "Show frame rate" ticked: the fixed ones of <command>,
    then the controls' in the file's order."""
    config = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dist", "chromaspindle.xml")
    saver = ElementTree.parse(config).getroot()
    words = []
    for element in saver.iter():
        if element.tag == "command":
            words.append(element.get("arg"))
        elif element.tag == "number" and element.get("_label") == "Colour speed":
            words.append(element.get("arg").replace("%", "40"))
        elif element.tag == "option" and element.get("_label") == "Pattern 5":
            words.append(element.get("arg-set"))
        elif element.tag == "boolean" and element.get("_label") in ("Limit flashing", "Show frame rate"):
            words.append(element.get("arg-set"))
    return words


def hack_entries(text):
    """The entries of the "programs:" list of a resource file, in order."""
    lines = text.split("\n")
    for start, line in enumerate(lines):
        if line.startswith("programs:"):
            break
    else:
        return []
    value = ""
    for line in lines[start:]:
        value += line[:-1] if line.endswith("\\") else line
        if not line.endswith("\\"):
            break
    entries = [entry.strip() for entry in value[len("programs:"):].split("\\n")]
    return [entry for entry in entries if entry]


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return condition()


def kaleidoscope_on_screen(screen, width, height):
    """Many colours over the middle of the screen."""
    image = screen.screen().root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    picture = Image.frombytes("RGB", (width, height), image.data, "raw", "BGRX")
    middle = picture.crop((width // 4, height // 4, 3 * width // 4, 3 * height // 4))
    found = middle.getcolors(1 << 16)
    return found is None or len(found) > 50


def check_settings_words(command, config_path, program, words):
    """The entry's words replaced by the settings file's, the daemon runs the hack with them."""
    with open(config_path) as config:
        text = config.read()
    with open(config_path, "w") as config:
        config.write(text.replace("chromaspindle --root --calm", "chromaspindle " + " ".join(words)))
    command("-activate")
    running = wait_until(lambda: our_commands(program), 15)
    check(running and all(words_run[1:] == words for _, words_run in running),
          f"with the settings' words the hack runs with exactly them: {running}")
    command("-deactivate")
    check(wait_until(lambda: not our_processes(program), 10), "deactivated, no process of the program is left")


def main():
    program_source = os.path.abspath(sys.argv[1])
    width, height = 640, 480
    work = tempfile.mkdtemp(prefix="chroma-xscreensaver-")
    os.chmod(work, 0o755)
    # A copy the unprivileged user can run, wherever the build tree is.
    program = os.path.join(work, "chromaspindle")
    shutil.copy(program_source, program)
    os.chmod(program, 0o755)
    words = settings_command()
    check(words == ["--root", "LPS:40", "Pattern:5", "--calm", "-fps"], f"the settings file's command: {words}")
    home = os.path.join(work, "home")
    os.mkdir(home)
    config_path = os.path.join(home, ".xscreensaver")
    with open(config_path, "w") as config:
        config.write("mode: one\nselected: 0\ntimeout: 1:00:00\ncycle: 0\nlock: False\nfade: False\n"
                     "unfade: False\nsplash: False\ndpmsEnabled: False\n")
    os.chown(home, NOBODY, NOBODY)
    os.chown(config_path, NOBODY, NOBODY)
    env = {"PATH": f"{work}:/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8",
           "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
    as_nobody = ["/usr/bin/setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]

    # The documented step, then the hack chosen as the one to run.
    setup = subprocess.run(as_nobody + ["chromaspindle", "--xscreensaver-setup"], env=env, cwd=home,
                           capture_output=True, text=True, timeout=30)
    check(setup.returncode == 0 and setup.stderr == "", f"--xscreensaver-setup: {setup.stdout}{setup.stderr}")
    with open(config_path) as config:
        text = config.read()
    entries = hack_entries(text)
    ours = [i for i, entry in enumerate(entries) if "chromaspindle --root --calm" in entry]
    check(len(ours) == 1 and ours[0] == len(entries) - 1 and len(entries) > 10,
          f"the hack is the last of {len(entries)} hacks in the list: {ours}")
    with open(config_path, "w") as config:
        config.write(text.replace("selected: 0\n", f"selected: {ours[0] if ours else 0}\n"))

    server, display = start_server(width, height)
    env["DISPLAY"] = display
    log = open(os.path.join(work, "daemon.log"), "w")
    daemon = subprocess.Popen(as_nobody + ["/usr/bin/xscreensaver", "-no-splash", "-verbose"], env=env, cwd=home,
                              stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)

    def command(*words):
        return subprocess.run(as_nobody + ["/usr/bin/xscreensaver-command"] + list(words), env=env,
                              capture_output=True, text=True, timeout=30)

    try:
        screen = xdisplay.Display(display)
        ready = wait_until(lambda: command("-version").returncode == 0, 15)
        if not check(ready, "the screensaver daemon runs"):
            return
        for round_number in range(1, ROUNDS + 1):
            command("-activate")
            first = wait_until(lambda: our_processes(program), 15)
            shown = first and wait_until(lambda: kaleidoscope_on_screen(screen, width, height), 15)
            check(first and shown, f"round {round_number}: activated, the kaleidoscope is on screen")
            commands = [words_run for _, words_run in our_commands(program)]
            check(commands and all(words_run[1:] == ["--root", "--calm"] for words_run in commands),
                  f"round {round_number}: the hack runs with --root --calm: {commands}")
            command("-cycle")
            # The hack of before ends; the daemon starts the same one again.
            gone = wait_until(lambda: not set(first) & set(our_processes(program)), 10)
            again = wait_until(lambda: our_processes(program), 15)
            check(gone and again, f"round {round_number}: cycled, the earlier hack ended and a new one runs")
            command("-deactivate")
            left = wait_until(lambda: not our_processes(program), 10)
            check(left, f"round {round_number}: deactivated, no process of the program is left")
            # So that the next round sees a new picture, not the one left behind.
            cleared = wait_until(lambda: not kaleidoscope_on_screen(screen, width, height), 10)
            check(cleared, f"round {round_number}: deactivated, the kaleidoscope is off the screen")
            if failures:
                break
        if not failures:
            check_settings_words(command, config_path, program, words)
    finally:
        if daemon.poll() is None:
            daemon.terminate()
            try:
                daemon.wait(timeout=10)
            except subprocess.TimeoutExpired:
                daemon.kill()
        server.kill()
        server.wait()
        for pid in our_processes(program):
            os.kill(pid, 9)
        log.close()
        if failures:
            with open(os.path.join(work, "daemon.log")) as text:
                print(text.read()[-3000:])
        shutil.rmtree(work, ignore_errors=True)
    finish()


if __name__ == "__main__":
    main()
