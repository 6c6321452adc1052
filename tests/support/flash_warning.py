"""What the flash warning says wherever a user meets it (README, --help, the manual page, the
package description, the screensaver's description, the web page's notice): each fact with
the wordings it may take there."""
import re

FACTS = (
    ("that the show flashes", ("the show flashes",)),
    ("that a low LPS flashes", ("low LPS",)),
    ("that Timer 0 flashes", ("Timer:0", "Timer of 0", '"Every frame"')),
    ("the limit", ("at most 3 flashes a second",)),
    ("the standard", ("WCAG 2.x success criterion 2.3.1",)),
    ("who is at risk", ("seizures in photosensitive viewers",)),
    ("what limits it", ("--calm", '"Limit flashing"')),
)


def plain(text):
    """The text without Markdown's quote marks, code and emphasis, with the line breaks,
    hyphenation at line ends, typographic hyphens and quotes of a rendered page undone, and
    its blanks collapsed."""
    text = re.sub(r"^> ?", "", text, flags=re.MULTILINE)  # a Markdown block quote
    text = re.sub(r"[`*]", "", text)  # Markdown code and emphasis
    text = re.sub(r"[\u2010\u00ad]\s*\n\s*", "", text)
    text = re.sub(r"[\u2010\u2011\u2212]", "-", text)
    text = re.sub(r"[\u201c\u201d]", '"', text)
    return " ".join(text.split())


def missing_facts(text):
    """The facts of the warning that `text` does not state (case aside)."""
    flat = plain(text).lower()
    return [fact for fact, wordings in FACTS if not any(wording.lower() in flat for wording in wordings)]
