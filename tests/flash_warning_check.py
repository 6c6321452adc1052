#!/usr/bin/python3
"""The flash warning, with every one of its facts, wherever a user meets it first: the top of
the README (before its first section), the help before its settings, the manual page's
WARNING section, the package description, the screensaver's description, the web page's
notice. The installed page and the built package are checked by install_check.py.

Usage: flash_warning_check.py SOURCE_DIR PROGRAM."""

import html
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from checks import check, finish  # noqa: E402
from flash_warning import missing_facts  # noqa: E402


def read(source, path):
    with open(os.path.join(source, path), encoding="utf-8") as file:
        return file.read()


def roff_section(page, name):
    """The text of one section of a manual page's source, its macros' names and escapes
    dropped."""
    match = re.search(rf"^\.SH {name}\n(.*?)^\.SH ", page, re.DOTALL | re.MULTILINE)
    if not match:
        return ""
    lines = [re.sub(r"^\.[A-Z]+ ?", "", line) for line in match.group(1).splitlines()]
    return re.sub(r"\\f[BIRP]", "", "\n".join(lines)).replace("\\-", "-")


def main():
    source, program = os.path.abspath(sys.argv[1]), sys.argv[2]
    texts = {}
    readme = read(source, "README.md")
    texts["the README's top"] = readme.split("\n## ", 1)[0]
    help_text = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=30).stdout
    texts["--help before its settings"] = help_text.split("\nSettings", 1)[0]
    texts["the manual page's WARNING section"] = roff_section(read(source, "dist/chromaspindle.6"), "WARNING")
    package = re.search(r'set\(CPACK_PACKAGE_DESCRIPTION "(.*?)"\)', read(source, "cmake/Install.cmake"), re.DOTALL)
    texts["the package description"] = package.group(1) if package else ""
    saver = ElementTree.parse(os.path.join(source, "dist/chromaspindle.xml")).getroot()
    texts["the screensaver's description"] = saver.findtext("_description") or ""
    notice = re.search(r'<div id="notice".*?</div>', read(source, "src/web/page/index.html"), re.DOTALL)
    texts["the web page's notice"] = html.unescape(re.sub(r"<[^>]*>", " ", notice.group(0))) if notice else ""
    for where, text in texts.items():
        check(text.strip() != "", f"{where} is there")
        missing = missing_facts(text)
        check(not missing, f"{where} warns of the flashing; missing: {missing}")
    # The way out of the show is said with the warning where a show starts from it.
    for where in ("the README's top", "--help before its settings", "the manual page's WARNING section",
                  "the web page's notice"):
        check("Space" in texts[where], f"{where} says that Space ends the show")
    finish()


if __name__ == "__main__":
    main()
