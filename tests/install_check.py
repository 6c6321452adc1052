#!/usr/bin/python3
"""The installed tree and the Debian package, checked with the tools a user or a distribution
has: `cmake --install` into a temporary DESTDIR, man, desktop-file-validate, the screensaver
settings file run through the program, and with --package: cpack, lintian and dpkg-deb.

Usage: install_check.py BUILD_DIR [--package]. Exit status 77 when a tool is missing (under CI=true: 1)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from checks import check, finish, missing  # noqa: E402
from flash_warning import missing_facts  # noqa: E402

ICON_SIZES = (16, 32, 48, 64, 128, 256)



def need(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            missing(f"{tool} is not installed")


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)


def check_tree(build, root):
    usr = os.path.join(root, "usr")
    program = os.path.join(usr, "bin/chromaspindle")
    check(os.access(program, os.X_OK), "bin/chromaspindle is installed and executable")

    hack = os.path.join(usr, "libexec/xscreensaver/chromaspindle")
    check(os.path.islink(hack) and not os.path.isabs(os.readlink(hack)),
          "libexec/xscreensaver/chromaspindle is a relative link")
    check(os.path.realpath(hack) == os.path.realpath(program), "the hack link leads to bin/chromaspindle")

    # The video module in the program's library folder: the program itself links no FFmpeg,
    # and the installed one finds its module there (the build tree is not next to it).
    modules = [os.path.join(directory, name) for directory, _, names in os.walk(os.path.join(usr, "lib"))
               for name in names if name == "chromaspindle-video.so"]
    if check(len(modules) == 1 and os.path.dirname(modules[0]).endswith("/chromaspindle"),
             f"the video module is installed in a chromaspindle folder under lib: {modules}"):
        mode = os.stat(modules[0]).st_mode & 0o777
        check(mode == 0o644, f"the video module is not executable: {oct(mode)}")
        check("libavcodec" in run(["ldd", modules[0]]).stdout, "the video module links FFmpeg's libavcodec")
    check("libav" not in run(["ldd", program]).stdout, "the program itself links none of FFmpeg's libraries")
    with tempfile.TemporaryDirectory() as out:
        video = os.path.join(out, "show.mp4")
        recorded = run([program, "--display=none", "--frames=5", "Quotes:Off", "--record=" + video])
        head = b""
        if os.path.exists(video):
            with open(video, "rb") as file:
                head = file.read(8)
        check(recorded.returncode == 0 and head[4:8] == b"ftyp",
              f"the installed program records an MP4 with its installed module: {recorded.stderr}")

    version = run([program, "--version"])
    check(version.returncode == 0 and version.stdout.startswith("chromaspindle "),
          "the installed program answers --version")

    # The manual page renders without a warning and names every option of --help.
    page = os.path.join(usr, "share/man/man6/chromaspindle.6.gz")
    env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
    man = run(["man", "--warnings", "-l", page], env=env)
    check(man.returncode == 0, f"man -l renders the page: {man.stderr}")
    check(man.stderr.strip() == "", f"man -l gives no warning: {man.stderr}")
    text = man.stdout
    check("CHROMASPINDLE(6)" in text and "SYNOPSIS" in text, "the page has its title and synopsis")
    help_text = run([program, "--help"]).stdout
    flat = re.sub(r"[\u2010\u2011]", "-", text)
    for option in sorted(set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*|-h)\b", help_text))):
        check(option in flat, f"the manual page names {option}")
    warning = re.search(r"^WARNING\n(.*?)^[A-Z]", text, re.DOTALL | re.MULTILINE)
    check(warning and not missing_facts(warning.group(1)),
          f"the page's WARNING section warns of the flashing: {missing_facts(warning.group(1)) if warning else 'none'}")

    desktop = os.path.join(usr, "share/applications/chromaspindle.desktop")
    validate = run(["desktop-file-validate", desktop])
    check(validate.returncode == 0 and validate.stdout.strip() == "",
          f"desktop-file-validate accepts the desktop file: {validate.stdout}{validate.stderr}")
    # The menu entry starts the show with the flash limit, and the program takes its words.
    with open(desktop, encoding="utf-8") as entry:
        execs = [line.split("=", 1)[1].split() for line in entry.read().splitlines() if line.startswith("Exec=")]
    check(execs == [["chromaspindle", "--calm"]], f"the menu entry starts 'chromaspindle --calm': {execs}")
    if execs:
        result = run([program] + execs[0][1:] + ["--display=none", "--frames=1", "Quotes:Off"])
        check(result.returncode == 0 and result.stderr == "", f"the program takes the menu entry's words: {result.stderr}")

    from PIL import Image
    for size in ICON_SIZES:
        path = os.path.join(usr, f"share/icons/hicolor/{size}x{size}/apps/chromaspindle.png")
        if not check(os.path.isfile(path), f"the {size}x{size} icon is installed"):
            continue
        with Image.open(path) as icon:
            check(icon.size == (size, size) and icon.mode == "RGBA", f"the {size}x{size} icon is RGBA of its size")
            check(icon.getpixel((0, 0))[3] == 0, f"the {size}x{size} icon is round (clear corners)")
            check(icon.getpixel((size // 2, size // 2))[3] == 255, f"the {size}x{size} icon is opaque inside")
            colours = len(set(icon.getdata()))
            check(colours >= min(size * size // 16, 200), f"the {size}x{size} icon is a picture ({colours} colours)")

    # The screensaver's settings file: every word it can add is one the program takes.
    config = os.path.join(usr, "share/xscreensaver/config/chromaspindle.xml")
    saver = ElementTree.parse(config).getroot()
    check(saver.tag == "screensaver" and saver.get("name") == "chromaspindle", "the settings file names the hack")
    command = [element.get("arg") for element in saver.iter("command")]
    check("--root" in command, "the hack draws on the root window")
    words = [element.get("arg-set") for element in saver.iter() if element.get("arg-set")]
    for number in saver.iter("number"):
        for value in (number.get("low"), number.get("high"), number.get("default")):
            words.append(number.get("arg").replace("%", value))
    check(len(words) > 10, "the settings file has its controls")
    for word in words:
        result = run([program, "--display=none", "--frames=1", "Quotes:Off", word])
        check(result.returncode == 0 and result.stderr == "", f"the program takes '{word}': {result.stderr}")
    # "Limit flashing" adds --calm, and is ticked for the command the README and the manual
    # page give: the settings tick a box whose word is in the command.
    calm = [element for element in saver.iter("boolean") if element.get("_label") == "Limit flashing"]
    check(len(calm) == 1 and calm[0].get("arg-set") == "--calm" and calm[0].get("arg-unset") is None,
          "the settings have 'Limit flashing', which adds --calm")
    suggested = command + ["--calm"]
    check("chromaspindle " + " ".join(suggested) in flat,
          f"the manual page gives the screensaver 'chromaspindle {' '.join(suggested)}'")
    timer = [number for number in saver.iter("number") if number.get("arg") == "Timer:%"]
    check(len(timer) == 1 and timer[0].get("low") == "0" and "flash" in timer[0].get("_low-label", ""),
          f"the timer's 'Every frame' says it flashes: {timer[0].get('_low-label') if timer else None}")
    description = saver.findtext("_description") or ""
    check(not missing_facts(description), f"the screensaver's description warns of the flashing: "
          f"{missing_facts(description)}")

    check(os.path.isfile(os.path.join(usr, "share/doc/chromaspindle/copyright")), "the licence is installed")


def check_install(build):
    need("cmake", "man", "desktop-file-validate")
    with tempfile.TemporaryDirectory() as root:
        result = run(["cmake", "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=root))
        if check(result.returncode == 0, f"cmake --install works: {result.stderr}"):
            check_tree(build, root)


def check_package(build):
    need("cpack", "lintian", "dpkg-deb", "dpkg-shlibdeps")
    with tempfile.TemporaryDirectory() as out:
        result = run(["cpack", "-G", "DEB", "-B", out], cwd=build)
        if not check(result.returncode == 0, f"cpack builds the package: {result.stdout}{result.stderr}"):
            return
        debs = [name for name in os.listdir(out) if name.endswith(".deb")]
        if not check(len(debs) == 1, f"one .deb is made: {debs}"):
            return
        deb = os.path.join(out, debs[0])
        depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
        description = run(["dpkg-deb", "-f", deb, "Description"]).stdout
        check(not missing_facts(description),
              f"the package description warns of the flashing: {missing_facts(description)}")
        for library in ("libc6", "libpng16-16", "libsdl2-2.0-0", "libavcodec59", "libavformat59", "libavutil57"):
            check(library in depends, f"the package depends on {library}: {depends.strip()}")
        lintian = run(["lintian", deb])
        print(lintian.stdout, end="")
        errors = [line for line in lintian.stdout.splitlines() if line.startswith("E:")]
        check(lintian.returncode == 0 and not errors, f"lintian reports no error: {errors}")
        root = os.path.join(out, "root")
        check(run(["dpkg-deb", "-x", deb, root]).returncode == 0, "dpkg-deb -x unpacks the package")
        check_tree(build, root)
        built = run([os.path.join(build, "chromaspindle"), "--version"]).stdout
        unpacked = run([os.path.join(root, "usr/bin/chromaspindle"), "--version"]).stdout
        check(unpacked == built and unpacked.startswith("chromaspindle "),
              "the packaged program gives the built one's --version")


def main():
    build = os.path.abspath(sys.argv[1])
    if "--package" in sys.argv[2:]:
        check_package(build)
    else:
        check_install(build)
    finish()


if __name__ == "__main__":
    main()
