#!/usr/bin/python3
"""The installed tree and the Debian and RPM packages, checked with the tools a user or a
distribution has: `cmake --install` into a temporary DESTDIR, man, desktop-file-validate,
appstreamcli, the screensaver settings file run through the program; with --package: cpack,
lintian and dpkg-deb; with --rpm: cpack, rpmlint, rpm and rpm2cpio.

Usage: install_check.py BUILD_DIR [--package | --rpm]. Exit status 77 when a tool is missing
(under CI=true: 1)."""

import email.utils
import os
import re
import stat
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from checks import check, finish, missing  # noqa: E402
from flash_warning import missing_facts  # noqa: E402

ICON_SIZES = (16, 32, 48, 64, 128, 256)
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APPSTREAM_ID = "io.github.chromaspindle.chromaspindle"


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
    # The colour speed reads "Fast" at its low end (a low LPS is fast and flashes), the
    # pattern is "Random" or one of the 69, and "Show frame rate" is a hack's "-fps".
    speed = [number for number in saver.iter("number") if number.get("arg") == "LPS:%"]
    check(len(speed) == 1 and speed[0].get("_label") == "Colour speed"
          and (speed[0].get("low"), speed[0].get("high"), speed[0].get("default")) == ("1", "159", "100")
          and speed[0].get("_low-label", "").startswith("Fast") and "flash" in speed[0].get("_low-label", "")
          and speed[0].get("_high-label") == "Slow",
          f"the colour speed goes from 'Fast (flashes)' at LPS 1 to 'Slow' at 159: "
          f"{speed[0].attrib if speed else None}")
    patterns = [select for select in saver.iter("select") if select.get("id") == "pattern"]
    choices = [option.get("arg-set") for option in patterns[0].iter("option")] if patterns else []
    check(choices == [None] + [f"Pattern:{n}" for n in range(69)]
          and patterns[0].find("option").get("_label").startswith("Random"),
          f"the pattern choice is random (no word) or one of Pattern:0..68: {choices[:3]}...")
    shows = [box for box in saver.iter("boolean") if box.get("_label") == "Show frame rate"]
    check(len(shows) == 1 and shows[0].get("arg-set") == "-fps", "the settings have 'Show frame rate', which adds -fps")
    description = saver.findtext("_description") or ""
    check(not missing_facts(description), f"the screensaver's description warns of the flashing: "
          f"{missing_facts(description)}")

    check(os.path.isfile(os.path.join(usr, "share/doc/chromaspindle/copyright")), "the licence is installed")
    check_metainfo(build, usr, version.stdout.split("\n")[0].split(" ")[-1])


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    return None


def changelog_entries():
    """(version, ISO date) of every entry of dist/changelog, newest first."""
    with open(os.path.join(SOURCE, "dist/changelog"), encoding="utf-8") as file:
        text = file.read()
    versions = re.findall(r"^chromaspindle \(([^)]+)\)", text, re.M)
    dates = [email.utils.parsedate_to_datetime(date).date().isoformat()
             for date in re.findall(r"^ -- .+?>  (.+)$", text, re.M)]
    return list(zip(versions, dates))


def appstream_clean(args):
    """Runs an appstreamcli validation; returns its report when it has any issue, pedantic ones too."""
    result = run(["appstreamcli", *args, "--no-net", "--pedantic"])
    issues = re.findall(r"^\s*[EWIP]: .*$", result.stdout, re.M)
    return result.returncode == 0 and not issues, (result.stdout + result.stderr).strip()


def check_metainfo(build, usr, version):
    """The AppStream data: valid, tied to the desktop entry, its screenshots under the configured
    home page, its releases those of the changelog, and the flashing note."""
    folder = os.path.join(usr, "share/metainfo")
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    if not check(names == [APPSTREAM_ID + ".metainfo.xml"], f"share/metainfo holds the program's metainfo: {names}"):
        return
    path = os.path.join(folder, names[0])
    clean, report = appstream_clean(["validate", path])
    check(clean, f"appstreamcli validate --no-net --pedantic finds no issue: {report}")
    clean, report = appstream_clean(["validate-tree", usr])
    check(clean, f"appstreamcli validate-tree finds no issue in the installed tree: {report}")

    component = ElementTree.parse(path).getroot()
    check(component.get("type") == "desktop-application" and component.findtext("id") == APPSTREAM_ID,
          "the metainfo describes a desktop application under its file's id")
    check(component.findtext("project_license") == "MIT", "the metainfo gives the program's licence, MIT")
    launchable = component.find("launchable[@type='desktop-id']")
    desktop = os.path.join(usr, "share/applications", launchable.text if launchable is not None else "")
    check(os.path.isfile(desktop), f"the metainfo's launchable is the installed desktop entry: {desktop}")
    if os.path.isfile(desktop):
        with open(desktop, encoding="utf-8") as file:
            entry = re.search(r"^Categories=(.*)$", file.read(), re.M)
        categories = [element.text for element in component.iter("category")]
        check(entry is not None and categories == [c for c in entry.group(1).split(";") if c],
              f"the metainfo's categories are the desktop entry's: {categories}")

    homepage = cache_value(build, "CHROMA_HOMEPAGE")
    check(bool(homepage) and component.findtext("url[@type='homepage']") == homepage,
          f"the metainfo's home page is CHROMA_HOMEPAGE: {homepage}")
    from PIL import Image
    shots = os.path.join(SOURCE, "docs/screenshots")
    expected = sorted(name for name in os.listdir(shots) if name.endswith(".png"))
    images = list(component.iter("image"))
    addresses = sorted(image.text for image in images)
    check(addresses == sorted(f"{homepage}/screenshots/{name}" for name in expected),
          f"the screenshots are docs/screenshots/*.png under the home page: {addresses}")
    for image in images:
        name = os.path.join(shots, image.text.rsplit("/", 1)[-1])
        if os.path.isfile(name):
            with Image.open(name) as picture:
                check((image.get("width"), image.get("height")) == tuple(str(n) for n in picture.size),
                      f"{os.path.basename(name)}: the metainfo gives its size {picture.size}")
    check(len(component.findall("screenshots/screenshot[@type='default']")) == 1, "one screenshot is the default")

    releases = [(release.get("version"), release.get("date")) for release in component.iter("release")]
    check(releases == changelog_entries(), f"the metainfo's releases are the changelog's: {releases}")
    check(bool(releases) and releases[0][0] == version, f"the newest release is the program's version {version}")
    rating = component.find("content_rating")
    check(rating is not None and rating.get("type") == "oars-1.1", "the metainfo has an OARS content rating")
    description = " ".join("".join(component.find("description").itertext()).split())
    check("flash" in description and "--calm" in description and "3 flashes a second" in description,
          f"the description warns of flashing and names --calm: {description}")


TREE_TOOLS = ("man", "desktop-file-validate", "appstreamcli")


def check_install(build):
    need("cmake", *TREE_TOOLS)
    with tempfile.TemporaryDirectory() as root:
        result = run(["cmake", "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=root))
        if check(result.returncode == 0, f"cmake --install works: {result.stderr}"):
            check_tree(build, root)


def build_package(build, generator, out):
    """cpack's package of one generator (DEB, RPM) in `out`; its path, or None when it failed."""
    result = run(["cpack", "-G", generator, "-B", out], cwd=build)
    if not check(result.returncode == 0, f"cpack builds the {generator} package: {result.stdout}{result.stderr}"):
        return None
    suffix = "." + generator.lower()
    made = [name for name in os.listdir(out) if name.endswith(suffix)]
    if not check(len(made) == 1, f"one {suffix} is made: {made}"):
        return None
    return os.path.join(out, made[0])


def check_package(build):
    need("cpack", "lintian", "dpkg-deb", "dpkg-shlibdeps", *TREE_TOOLS)
    with tempfile.TemporaryDirectory() as out:
        deb = build_package(build, "DEB", out)
        if deb is None:
            return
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


def tree_entries(root):
    """Every path under root (as installed, /usr/...), with its ls-style mode."""
    entries = {}
    for directory, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(directory, name)
            entries["/" + os.path.relpath(path, root)] = stat.filemode(os.lstat(path).st_mode)
    return entries


def needed_libraries(root):
    """The sonames the ELF files under root need."""
    sonames = set()
    for path, mode in tree_entries(root).items():
        if mode.startswith("-"):
            with open(root + path, "rb") as file:
                if file.read(4) != b"\x7fELF":
                    continue
            sonames.update(re.findall(r"\(NEEDED\).*\[(.+)\]", run(["readelf", "-d", root + path]).stdout))
    return sonames


def check_rpm_files(build, rpm_file):
    """The package's files are the installed tree's, with their modes; it owns its own folders and
    the screensaver's, never one of the system's."""
    query = run(["rpm", "-qp", "--qf", "[%{FILEMODES:perms} %{FILENAMES}\n]", rpm_file])
    packaged = dict(reversed(line.split(" ", 1)) for line in query.stdout.splitlines())
    listed = set(run(["rpm", "-qlp", rpm_file]).stdout.split())
    check(query.returncode == 0 and listed == set(packaged), "rpm -qlp lists the package's files")
    with tempfile.TemporaryDirectory() as root:
        run(["cmake", "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=root))
        installed = tree_entries(root)
    files = {path: mode for path, mode in installed.items() if not mode.startswith("d")}
    check({path: mode for path, mode in packaged.items() if not mode.startswith("d")} == files,
          f"the package holds the installed tree's files with their modes: {sorted(files)}")
    folders = sorted(path for path, mode in packaged.items() if mode.startswith("d"))
    own = sorted(path for path, mode in installed.items()
                 if mode.startswith("d") and re.search(r"/(chromaspindle|xscreensaver)(/|$)", path))
    check(folders == own, f"the package owns its own folders and the screensaver's, none of the system's: {folders}")


def check_rpm(build):
    need("cpack", "rpmbuild", "rpmlint", "rpm", "rpm2cpio", "cpio", "readelf", *TREE_TOOLS)
    with tempfile.TemporaryDirectory() as out:
        rpm_file = build_package(build, "RPM", out)
        if rpm_file is None:
            return
        rpmlint = run(["rpmlint", "--strict", "--rpmlintrc", os.path.join(SOURCE, "dist/chromaspindle.rpmlintrc"),
                       rpm_file])
        print(rpmlint.stdout, end="")
        check(rpmlint.returncode == 0 and " 0 errors, 0 warnings" in rpmlint.stdout,
              f"rpmlint --strict reports nothing beyond the rpmlintrc's filters: {rpmlint.stderr}")

        tags = run(["rpm", "-qp", "--qf", "%{NAME}\n%{LICENSE}\n%{GROUP}\n%{URL}\n%{SUMMARY}\n", rpm_file])
        name, licence, group, url, summary = (tags.stdout.split("\n") + [""] * 5)[:5]
        check(name == "chromaspindle" and licence == "MIT" and group == "Amusements/Graphics",
              f"the package's name, licence and group: {name}, {licence}, {group}")
        check(url == cache_value(build, "CHROMA_HOMEPAGE"), f"the package's URL is CHROMA_HOMEPAGE: {url}")
        description = run(["rpm", "-qp", "--qf", "%{DESCRIPTION}", rpm_file]).stdout
        check(summary[:1].isupper() and description.startswith("Chromaspindle "),
              f"the package has its summary and description: {summary}")
        check_rpm_files(build, rpm_file)

        root = os.path.join(out, "root")
        os.mkdir(root)
        unpack = subprocess.run(f"rpm2cpio '{rpm_file}' | cpio -idm --quiet", shell=True, cwd=root,
                                capture_output=True, text=True, timeout=300)
        if not check(unpack.returncode == 0, f"rpm2cpio and cpio unpack the package: {unpack.stderr}"):
            return
        requires = set(run(["rpm", "-qpR", rpm_file]).stdout.split("\n"))
        sonames = needed_libraries(root)
        check(bool(sonames) and all(f"{soname}()(64bit)" in requires for soname in sonames),
              f"the package requires every library its programs need: {sorted(sonames)}")
        check(not any(line.startswith("/") or "chromaspindle" in line for line in requires),
              f"the package requires no path and none of its own files: {sorted(requires)}")
        check_tree(build, root)
        built = run([os.path.join(build, "chromaspindle"), "--version"]).stdout
        unpacked = run([os.path.join(root, "usr/bin/chromaspindle"), "--version"]).stdout
        check(unpacked == built and unpacked.startswith("chromaspindle "),
              "the packaged program gives the built one's --version")


def main():
    build = os.path.abspath(sys.argv[1])
    if "--package" in sys.argv[2:]:
        check_package(build)
    elif "--rpm" in sys.argv[2:]:
        check_rpm(build)
    else:
        check_install(build)
    finish()


if __name__ == "__main__":
    main()
