#!/usr/bin/env python3
"""The web page in headless Chromium, served from 127.0.0.1 like any static host.

  web_page_test.py SITE_DIR CHECK [--dump-textures PROGRAM]

CHECK is one of
  textures    index.html?textures&report: the hashes the page POSTs to /report equal those of
              the native program's textures (written by tests/support/dump_textures)
  screenshot  the default page shows a non-black 4:3 picture with many colours in black bars,
              drawn 1:1 into a canvas of the page's device pixels (devicePixelRatio 1.25),
              repeating the rows and columns that every surface repeats
  keys        a typed O shows the settings screen, Space ends the run with the banner
  space       Space during a show ends the run: the banner, and the text screen never drawn
  frames      ?frames=N ends the run while the settings screen is open, as its refreshes count
  calm        the flash notice: it holds the show back until answered, the answer is kept, and
              ?calm=1/0, ?ui=0 and the browser's prefers-reduced-motion decide --calm without it

The other checks pass calm=0: the show as it is, without the notice.

The browser is driven through its DevTools protocol over a pipe (--remote-debugging-pipe).
Exits 77 (skipped) when Chromium or the built page is missing; under CI=true that fails.
"""
import argparse
import base64
import hashlib
import http.server
import io
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from checks import missing  # noqa: E402

TEXTURE_BYTES = 320 * 200
TABLE_BYTES = 6284 * 4 * 2


class Server:
    """Serves SITE_DIR on 127.0.0.1 and keeps the body of each POST to /report."""

    def __init__(self, site):
        self.reports = []
        self.report_arrived = threading.Event()
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=str(site), **kwargs)

            def do_POST(self):  # noqa: N802 (the handler's name)
                if self.path != "/report":
                    self.send_error(404)
                    return
                length = int(self.headers.get("Content-Length", "0"))
                outer.reports.append(self.rfile.read(length).decode("utf-8"))
                self.send_response(204)
                self.end_headers()
                outer.report_arrived.set()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, query=""):
        return f"http://127.0.0.1:{self.port}/index.html{query}"

    def close(self):
        self.httpd.shutdown()


class Browser:
    """Headless Chromium with one page, driven through the DevTools protocol over fds 3 and 4."""

    def __init__(self, chromium, width=1024, height=768, scale_factor=None):
        self.profile = tempfile.mkdtemp(prefix="chroma-web-")
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        args = [chromium, "--headless=new", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                f"--user-data-dir={self.profile}", "--remote-debugging-pipe",
                f"--window-size={width},{height}", "about:blank"]
        if scale_factor is not None:
            args.insert(1, f"--force-device-scale-factor={scale_factor}")
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run its sandbox as root

        def child_fds():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.process = subprocess.Popen(args, preexec_fn=child_fds, pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Runtime.enable", session=True)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from the browser")
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("the browser went away")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=False, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.1)
        raise TimeoutError(f"the page did not get to: {what}")

    def navigate(self, url):
        self.call("Page.navigate", {"url": url}, session=True)
        self.wait_for("document.readyState === 'complete'", 60, "loaded")

    def type_key(self, key, text=None):
        params = {"type": "keyDown", "key": key}
        if text is not None:
            params["text"] = text
        self.call("Input.dispatchKeyEvent", params, session=True)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key}, session=True)

    def click(self, element_id):
        """A real mouse click in the middle of the element."""
        x, y = self.evaluate(f"(() => {{ const r = document.getElementById('{element_id}').getBoundingClientRect();"
                             " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1},
                      session=True)

    def reduced_motion(self, reduce):
        """The browser reports prefers-reduced-motion: reduce, or nothing (as it did)."""
        features = [{"name": "prefers-reduced-motion", "value": "reduce"}] if reduce else []
        self.call("Emulation.setEmulatedMedia", {"features": features}, session=True)

    def screenshot(self):
        return base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"}, session=True)["data"])

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def expected_texture_lines(dump):
    data = pathlib.Path(dump).read_bytes()
    textures = data[TABLE_BYTES:]
    count = len(textures) // TEXTURE_BYTES
    return [f"{p} {hashlib.sha256(textures[p * TEXTURE_BYTES:(p + 1) * TEXTURE_BYTES]).hexdigest()}"
            for p in range(count)]


def check_textures(browser, server, dump_program):
    with tempfile.TemporaryDirectory() as directory:
        dump = pathlib.Path(directory) / "textures.bin"
        subprocess.run([dump_program, str(dump)], check=True, timeout=300)
        expected = expected_texture_lines(dump)
    browser.navigate(server.url("?textures&report"))
    if not server.report_arrived.wait(timeout=600):
        raise TimeoutError("the page sent no report")
    got = server.reports[0].strip().split("\n")
    shown = browser.evaluate("document.getElementById('textures').textContent").strip().split("\n")
    assert shown == got, "the page shows other lines than it reported"
    summary = browser.evaluate("document.getElementById('texture-times').textContent.split('\\n')[0]")
    print(f"page: {summary}")
    wrong = [line for line, want in zip(got, expected) if line != want]
    assert len(got) == len(expected) == 69, f"{len(got)} lines reported, {len(expected)} expected"
    assert not wrong, f"{len(wrong)} textures differ from the native program's, first: {wrong[0]}"
    print(f"all {len(got)} textures equal the native program's")


def picture_of(png):
    from PIL import Image  # python3-pil
    return Image.open(io.BytesIO(png)).convert("RGB")


def letterbox(width, height):
    """The 4:3 picture's place on a width x height surface, as the program puts it."""
    if width * 3 > height * 4:
        w, h = height * 4 // 3, height
    else:
        w, h = width, width * 3 // 4
    return (width - w) // 2, (height - h) // 2, w, h


def source_index(r, out, source):
    """The source row (or column) that output row r of out shows: floor(r * source / out)."""
    return r * source // out


def repeats_of(lines):
    """For each line after the first, whether it equals the line before."""
    return [lines[i] == lines[i - 1] for i in range(1, len(lines))]


def check_repeats(lines, source, what):
    """The picture's lines (rows or columns, bytes each) repeat exactly where the shared map
    repeats a source line; where the map moves on they differ (nearly always: two neighbouring
    lines of a kaleidoscope are rarely the same)."""
    out = len(lines)
    repeats = repeats_of(lines)
    mapped = [source_index(i, out, source) == source_index(i - 1, out, source) for i in range(1, out)]
    wrong = [i + 1 for i, (got, want) in enumerate(zip(repeats, mapped)) if want and not got]
    assert not wrong, f"{what} {wrong[:10]} differ from the {what} before, which show the same source line"
    moved = [got for got, want in zip(repeats, mapped) if not want]
    alike = sum(moved)
    assert alike <= len(moved) // 20, f"{alike} of {len(moved)} {what} equal the one before where the map moves on"
    print(f"{out} {what}: repeated where floor(r * {source} / {out}) repeats ({alike} neighbours alike elsewhere)")


def check_screenshot(browser, server):
    browser.navigate(server.url("?calm=0&seed=5&Pattern=17&Mirror=1"))
    # The first texture is drawn and the show runs once frames are counted by the page.
    browser.wait_for("Module.chromaPage.timing.frames > 30", 120, "30 frames of the show")
    canvas, device, ratio = browser.evaluate(
        "(() => { const c = document.getElementById('screen'); const r = c.getBoundingClientRect();"
        " return [[c.width, c.height], [Math.round(r.width * devicePixelRatio), Math.round(r.height * devicePixelRatio)],"
        " devicePixelRatio]; })()")
    assert canvas == device, f"the canvas holds {canvas} pixels for the {device} device pixels it covers"
    image = picture_of(browser.screenshot())
    assert list(image.size) == device, f"the screenshot is {image.size}, the page {device} device pixels"
    left, top, width, height = letterbox(*device)
    print(f"page {device[0]}x{device[1]} device pixels (ratio {ratio}), picture {width}x{height} at ({left}, {top})")
    picture = image.crop((left, top, left + width, top + height))
    colours = picture.getcolors(maxcolors=1 << 20)
    black = sum(n for n, c in colours if c == (0, 0, 0))
    total = picture.width * picture.height
    print(f"{len(colours)} colours, {100 * black / total:.1f}% black")
    assert len(colours) >= 64, f"only {len(colours)} colours"
    assert black < total / 2, "the picture is mostly black"
    # Outside the picture the page is black (letterboxing), up to the picture's first pixel.
    outside = image.crop((0, 0, left, image.height)) if left > 0 else image.crop((0, 0, image.width, top))
    assert outside.width > 0 and outside.height > 0, "no bars on a page not of the picture's shape"
    assert set(c for _, c in outside.getcolors(maxcolors=1 << 20)) == {(0, 0, 0)}, "the bars are not black"
    data = picture.tobytes()
    rows = [data[y * width * 3:(y + 1) * width * 3] for y in range(height)]
    check_repeats(rows, 200, "rows")
    columns = [picture.crop((x, 0, x + 1, height)).tobytes() for x in range(width)]
    check_repeats(columns, 320, "columns")


def check_keys(browser, server):
    browser.navigate(server.url("?calm=0&seed=5&Pattern=3"))
    browser.wait_for("Module.chromaPage.timing.frames > 5", 120, "the show")
    browser.type_key("O", "O")
    text = browser.wait_for("(() => { const t = UTF8ToString(Module._chroma_web_screen_text());"
                            " return t.includes('Chromaspindle Config') ? t : ''; })()", 60, "the settings screen")
    assert "The pattern is-" in text and "3" in text, text
    # The canvas follows at the page's next show, within a refresh, at the page's device size.
    device = browser.evaluate("[innerWidth * devicePixelRatio, innerHeight * devicePixelRatio]")
    size = "[document.getElementById('screen').width, document.getElementById('screen').height]"
    browser.wait_for(f"JSON.stringify({size}) === JSON.stringify({json.dumps(device)})", 10,
                     f"the text picture on the canvas at the page's {device} device pixels")
    print("O: the settings screen")
    browser.type_key(" ", " ")  # closes the settings screen
    browser.wait_for("Module.chromaPage.timing.frames > 10 && UTF8ToString(Module._chroma_web_screen_text()) === ''",
                     60, "the show again")
    browser.type_key(" ", " ")  # ends the run
    console = browser.wait_for("(() => { const c = document.getElementById('console');"
                               " return c.style.display === 'block' ? c.textContent : ''; })()", 60, "the banner")
    assert console.startswith("Chromaspindle v5\n"), console
    assert len(console.strip().split("\n")) >= 3, f"no quotation after the banner: {console!r}"
    print("Space: the banner and the quotation")


CONSOLE_SHOWN = ("(() => { const c = document.getElementById('console');"
                 " return c.style.display === 'block' ? c.textContent : ''; })()")
SCREEN_TEXT = "UTF8ToString(Module._chroma_web_screen_text())"


def check_space(browser, server):
    browser.navigate(server.url("?calm=0&seed=5&Pattern=3&Quotes=Off"))
    browser.wait_for("Module.chromaPage.timing.frames > 30", 120, "the show")
    draws = browser.evaluate("Module.chromaPage.timing.frames")
    browser.type_key(" ", " ")
    console = browser.wait_for(CONSOLE_SHOWN, 60, "the banner")
    assert console == "Chromaspindle v5\n\n", f"not the banner alone (Quotes:Off): {console!r}"
    # The run ended as a quit: the text mode it leaves through (a black screen) was never
    # drawn on the canvas, which still holds the show's picture.
    lit, area = browser.evaluate(
        "(() => { const c = document.getElementById('screen');"
        " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
        " let n = 0; for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) n++;"
        " return [n, c.width * c.height]; })()")
    assert lit > area // 4, f"the canvas last showed a black screen ({lit} of {area} pixels lit), not the show"
    print(f"Space after {draws} pictures: the banner, the canvas left on the show's picture")


def check_frames(browser, server):
    # 600 frames are ten seconds of the show at the page's 60 a second: time to open the
    # settings screen, which then uses up the rest at the text mode's 70 refreshes a second.
    browser.navigate(server.url("?calm=0&seed=5&Pattern=3&frames=600"))
    browser.wait_for("Module.chromaPage.timing.frames > 5", 120, "the show")
    browser.type_key("O", "O")
    browser.wait_for(f"{SCREEN_TEXT}.includes('Chromaspindle Config')", 60, "the settings screen")
    opened = time.monotonic()
    assert not browser.evaluate(CONSOLE_SHOWN), "the run ended before the settings screen opened"
    console = browser.wait_for(CONSOLE_SHOWN, 60, "the banner, with the settings screen left open")
    assert console.startswith("Chromaspindle v5\n"), console
    print(f"frames=600: the run ended {time.monotonic() - opened:.1f} s after the settings screen opened, "
          "with no key typed")


NOTICE_SHOWN = ("(() => { const n = document.getElementById('notice');"
                " return !n.hidden && getComputedStyle(n).display !== 'none'; })()")
SHOW_RUNS = "Module.chromaPage.timing.frames > 5"
WORDS = "Module.chromaPage.words"
STORED = "localStorage.getItem('chromaspindle.calm')"


def check_calm(browser, server):
    def show(query, words, stored=None, what=""):
        """Opens the page without a notice (after `stored` was put in this browser) and checks
        the words handed to the program and that the show runs with them."""
        if stored is not None:
            browser.evaluate(f"localStorage.setItem('chromaspindle.calm', '{stored}')")
        browser.navigate(server.url(query))
        browser.wait_for(SHOW_RUNS, 120, f"the show ({query}{what})")
        assert not browser.evaluate(NOTICE_SHOWN), f"{query}{what}: the notice is up"
        got = browser.evaluate(WORDS)
        assert got == words, f"{query}{what}: the program got {got}, not {words}"
        assert not browser.evaluate(CONSOLE_SHOWN), f"{query}{what}: the run ended: {browser.evaluate(CONSOLE_SHOWN)}"
        print(f"{query}{what}: no notice, the program runs with {got}")

    plain, calm = ["--seed=5", "Pattern:3"], ["--calm", "--seed=5", "Pattern:3"]
    # A new browser: the notice, and nothing of the program until it is answered.
    browser.navigate(server.url("?seed=5&Pattern=3"))
    browser.wait_for(NOTICE_SHOWN, 30, "the notice")
    text = browser.evaluate("document.getElementById('notice').innerText")
    for words in ("flashes", "LPS", "Timer of 0", "3 flashes a second", "photosensitive", "2.3.1",
                  "Space ends the show", "Limit flashing", "Show as it is"):
        assert words in text, f"the notice does not say '{words}': {text!r}"
    browser.type_key("x", "x")
    time.sleep(3)
    held = browser.evaluate("[Module.chromaPage.timing.frames, Module.chromaPage.words, Module.chromaPage.keys.length,"
                            " document.querySelector('script[src=\"chromaspindle.js\"]') !== null]")
    assert held == [0, None, 0, False], f"the show did not wait for the answer (frames, words, keys, loaded): {held}"
    assert browser.evaluate(NOTICE_SHOWN), "a key closed the notice"
    print("no calm in the query: the notice, and after 3 s no frame, no program, no key taken")

    browser.click("calm-off")
    browser.wait_for(SHOW_RUNS, 120, "the show after 'Show as it is'")
    assert browser.evaluate(WORDS) == plain and browser.evaluate(STORED) == "off", browser.evaluate(WORDS)
    assert not browser.evaluate(NOTICE_SHOWN), "the notice stays after the answer"
    print(f"'Show as it is' (a click): the show starts with {plain}")
    show("?seed=5&Pattern=3", plain, what=" again")

    # Enter takes the button in focus, "Limit flashing".
    browser.evaluate("localStorage.clear()")
    browser.navigate(server.url("?seed=5&Pattern=3"))
    browser.wait_for(NOTICE_SHOWN, 30, "the notice in a browser that forgot the answer")
    assert browser.evaluate("document.activeElement.id") == "calm-on", "'Limit flashing' is not in focus"
    browser.type_key("Enter", "\r")
    browser.wait_for(SHOW_RUNS, 120, "the show after 'Limit flashing'")
    assert browser.evaluate(WORDS) == calm and browser.evaluate(STORED) == "on", browser.evaluate(WORDS)
    print(f"'Limit flashing' (Enter): the show starts with {calm}")
    show("?seed=5&Pattern=3", calm, what=" again")

    # The link decides, and leaves the kept answer as it was.
    show("?calm=0&seed=5&Pattern=3", plain, stored="on")
    show("?calm=1&seed=5&Pattern=3", calm, stored="off")
    assert browser.evaluate(STORED) == "off", "a link changed the kept answer"
    # An embed: calm unless the link says calm=0, never a notice.
    browser.evaluate("localStorage.clear()")
    show("?ui=0&seed=5&Pattern=3", calm)
    show("?ui=0&calm=0&seed=5&Pattern=3", plain)

    # The browser's reduced motion: calm, over the kept answer and over calm=0.
    browser.reduced_motion(True)
    show("?seed=5&Pattern=3", calm, stored="off", what=" with reduced motion")
    show("?calm=0&seed=5&Pattern=3", calm, what=" with reduced motion")
    browser.evaluate("localStorage.clear()")
    show("?seed=5&Pattern=3", calm, what=" with reduced motion, nothing kept")
    # Followed while the page is open: the notice gives way to it ... (the running page is
    # left first, so that it does not start again itself when the preference goes)
    browser.navigate("about:blank")
    browser.reduced_motion(False)
    browser.navigate(server.url("?seed=5&Pattern=3"))
    browser.wait_for(NOTICE_SHOWN, 30, "the notice")
    browser.reduced_motion(True)
    browser.wait_for(f"{SHOW_RUNS} && JSON.stringify({WORDS}) === '{json.dumps(calm, separators=(',', ':'))}'", 120,
                     "the calm show once reduced motion is asked for")
    assert not browser.evaluate(NOTICE_SHOWN), "the notice stays"
    print("reduced motion asked for while the notice is up: the calm show starts")
    # ... and a running show starts again with the other choice, either way.
    browser.reduced_motion(False)
    show("?seed=5&Pattern=3", plain, stored="off")
    for reduce, words in ((True, calm), (False, plain)):
        browser.evaluate("window.before = true")
        browser.reduced_motion(reduce)
        browser.wait_for(f"typeof window.before === 'undefined' && {SHOW_RUNS} && "
                         f"JSON.stringify({WORDS}) === '{json.dumps(words, separators=(',', ':'))}'", 120,
                         f"the page started again with {words}")
        print(f"reduced motion {'asked for' if reduce else 'dropped'} during the show: started again with {words}")
    browser.reduced_motion(False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("check", choices=["textures", "screenshot", "keys", "space", "frames", "calm"])
    parser.add_argument("--dump-textures", help="the native dump_textures program")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    args = parser.parse_args()
    site = pathlib.Path(args.site)
    if not os.access(args.chromium, os.X_OK):
        missing(f"no Chromium at {args.chromium} (Debian package chromium)")
    if not (site / "chromaspindle.wasm").exists():
        missing(f"no web page built in {site} (scripts/web.sh; needs Debian's emscripten)")
    server = Server(site)
    # The picture check: a page neither 4:3 nor of whole CSS pixels per device pixel.
    browser = Browser(args.chromium, 800, 560, 1.25) if args.check == "screenshot" else Browser(args.chromium)
    try:
        if args.check == "textures":
            check_textures(browser, server, args.dump_textures)
        elif args.check == "screenshot":
            check_screenshot(browser, server)
        elif args.check == "space":
            check_space(browser, server)
        elif args.check == "frames":
            check_frames(browser, server)
        elif args.check == "calm":
            check_calm(browser, server)
        else:
            check_keys(browser, server)
    finally:
        browser.close()
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
