#!/usr/bin/python3
"""Drawing into a window the program did not open, as a screensaver hack does, checked on a
virtual X server (Xvfb) with a window this test creates (python3-xlib): --window-id (the
space form a screensaver's preview passes) and $XSCREENSAVER_WINDOW get a 4:3 picture fitted
into that window and nothing outside it, no window of the program's own is mapped, the
window is neither moved nor resized nor asked for keys, a resize re-fits the picture, a 4:3
window of 320x240 or 640x480 shows pixel for pixel a frame that the run's own recording at
that scale holds, SIGTERM ends the run at once through the normal exit (whose banner goes only to a terminal, a
screensaver's output being a log); "-fps" draws the frame rate in the lower-left corner over the picture and not
into the recorded frames; --root paints the root window; with --saver a key, a click or
a 100-pixel pointer move anywhere on the display (XInput2 raw events, sent here through XTEST)
ends a --window-id or --root run with status 0, a 1-pixel jitter does not; a window
destroyed under the picture, or the X server going away, ends the run (the latter also
under the program's own window, with its recording completed).

Usage: given_window_check.py PROGRAM. Exit status 77 when Xvfb or python3-xlib is missing (under CI=true: 1)."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from checks import check, finish, missing, start_server  # noqa: E402

try:
    from PIL import Image, ImageChops
    from Xlib import X, display as xdisplay
    from Xlib.ext import xtest
    from Xlib.error import ConnectionClosedError
except ImportError as absent:
    missing(str(absent))
if not os.access("/usr/bin/Xvfb", os.X_OK):
    missing("Xvfb is not installed")

PROGRAM = os.path.abspath(sys.argv[1])
SCREEN_W, SCREEN_H = 1024, 768
GREY = 0x404040  # the root window's background: anything else there was drawn by the program




class Run:
    """The program, with standard output and error in files (with `terminal`, standard output
    on a pseudo-terminal instead, read by terminal_text)."""

    def __init__(self, name, arguments, environment, terminal=False):
        self.dir = tempfile.mkdtemp(prefix="chroma-given-")
        self.out = open(os.path.join(self.dir, "out"), "w+")
        self.err = open(os.path.join(self.dir, "err"), "w+")
        self.name = name
        self.pty = os.openpty() if terminal else None
        self.process = subprocess.Popen([PROGRAM] + arguments, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=self.pty[1] if terminal else self.out, stderr=self.err, cwd=self.dir)
        if terminal:
            os.close(self.pty[1])

    def text(self, stream):
        stream.flush()
        stream.seek(0)
        return stream.read()

    def terminal_text(self):
        """What the program wrote on its terminal (once it has ended)."""
        data = b""
        while select.select([self.pty[0]], [], [], 0.2)[0]:
            try:
                chunk = os.read(self.pty[0], 4096)
            except OSError:  # the other side is closed: all was read
                break
            if not chunk:
                break
            data += chunk
        os.close(self.pty[0])
        return data.decode(errors="replace").replace("\r\n", "\n")

    def wait(self, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Screen:
    def __init__(self, name):
        self.x = xdisplay.Display(name)
        self.root = self.x.screen().root
        self.root.change_attributes(background_pixel=GREY)
        self.root.clear_area(0, 0, SCREEN_W, SCREEN_H)
        self.x.sync()

    def picture(self, window=None, x=0, y=0, w=SCREEN_W, h=SCREEN_H):
        image = (window or self.root).get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (w, h), image.data, "raw", "BGRX")

    def mapped_top_levels(self):
        children = self.root.query_tree().children
        return sorted(c.id for c in children if c.get_attributes().map_state == X.IsViewable)

    def make_window(self, x, y, w, h):
        window = self.root.create_window(x, y, w, h, 0, self.x.screen().root_depth, X.InputOutput,
                                         X.CopyFromParent, background_pixel=0)
        window.map()
        self.x.sync()
        return window


def lit_box(picture, background=(0, 0, 0)):
    """The box of pixels that differ from the background, and how many colours it holds."""
    w, h = picture.size
    pixels = picture.load()
    left, top, right, bottom = w, h, -1, -1
    for y in range(0, h):
        for x in range(0, w):
            p = pixels[x, y]
            if max(abs(p[i] - background[i]) for i in range(3)) > 16:
                left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
    return (left, top, right, bottom)


def fitted(w, h):
    """The 4:3 picture letterboxed into w x h."""
    if w * 3 > h * 4:
        pw, ph = h * 4 // 3, h
    else:
        pw, ph = w, w * 3 // 4
    return ((w - pw) // 2, (h - ph) // 2, pw, ph)


def wait_for_fit(screen, window, w, h, seconds=15):
    """Waits until the window shows a picture of many colours fitted to w x h; the last box
    seen, and the picture."""
    want = fitted(w, h)
    deadline = time.monotonic() + seconds
    box = None
    while time.monotonic() < deadline:
        shot = screen.picture(window, 0, 0, w, h)
        # Several frames: dark pixels of one frame at the picture's edge may be lit in another.
        left, top, right, bottom = lit_box(shot)
        box = (left, top, right - left + 1, bottom - top + 1)
        if all(abs(box[i] - want[i]) <= 3 for i in range(4)) and colours(shot) > 50:
            return box, shot
        time.sleep(0.3)
    return box, None


def colours(picture):
    return len(set(picture.getdata()))


def outside_untouched(screen, rect):
    shot = screen.picture()
    pixels = shot.load()
    x0, y0, w, h = rect
    grey = ((GREY >> 16) & 255, (GREY >> 8) & 255, GREY & 255)
    for y in range(0, SCREEN_H, 2):
        for x in range(0, SCREEN_W, 2):
            if x0 <= x < x0 + w and y0 <= y < y0 + h:
                continue
            if pixels[x, y] != grey:
                return False
    return True


def environment(display, **extra):
    env = {k: v for k, v in os.environ.items() if k not in ("XSCREENSAVER_WINDOW", "WAYLAND_DISPLAY")}
    env["DISPLAY"] = display
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    env.update(extra)
    return env


def check_given_window(screen, display, how):
    before = screen.mapped_top_levels()
    window = screen.make_window(100, 80, 400, 200)
    geometry = window.get_geometry()
    if how == "--window-id":
        run = Run(how, ["--window-id", hex(window.id), "Quotes:Off"], environment(display), terminal=True)
    else:
        run = Run(how, ["Quotes:Off"], environment(display, XSCREENSAVER_WINDOW=str(window.id)))
    try:
        box, shot = wait_for_fit(screen, window, 400, 200)
        check(shot is not None, f"{how}: a 4:3 picture fitted into the 400x200 window (saw {box}) {run.text(run.err)}")
        check(outside_untouched(screen, (100, 80, 400, 200)), f"{how}: nothing outside the window is drawn on")
        check(screen.mapped_top_levels() == sorted(before + [window.id]),
              f"{how}: no window of the program's own is mapped")
        after = window.get_geometry()
        check((after.x, after.y, after.width, after.height) == (geometry.x, geometry.y, geometry.width, geometry.height),
              f"{how}: the window is neither moved nor resized")
        masks = window.get_attributes().all_event_masks
        check(masks & (X.KeyPressMask | X.KeyReleaseMask) == 0, f"{how}: no key is asked for from the window")

        if how == "--window-id":
            window.configure(width=300, height=400)
            screen.x.sync()
            box, shot = wait_for_fit(screen, window, 300, 400)
            check(shot is not None, f"{how}: resized to 300x400, the picture fits again (saw {box})")

        sent = time.monotonic()
        run.process.send_signal(signal.SIGTERM)
        status = run.wait(5)
        took = time.monotonic() - sent
        check(status == 0 and took < 1.0, f"{how}: SIGTERM ends the run in {took:.2f} s with status {status}")
        if how == "--window-id":
            said = run.terminal_text()
            check(said == "Chromaspindle v5\n\n", f"{how}: the normal exit's banner on a terminal: {said!r}")
        else:
            check(run.text(run.out) == "", f"{how}: no banner into a file: {run.text(run.out)!r}")
        check(run.text(run.err) == "", f"{how}: nothing on standard error: {run.text(run.err)!r}")
    finally:
        run.stop()
        window.destroy()
        screen.x.sync()


def mismatches(shot, frame):
    """How many pixels of two pictures of one size differ in any channel."""
    red, green, blue = ImageChops.difference(shot, frame).split()
    return shot.width * shot.height - ImageChops.lighter(ImageChops.lighter(red, green), blue).histogram()[0]


def check_recorded_pixels(screen, display, scale):
    """A 4:3 window of scale times 320x240 shows what a recording of that scale holds: the
    same rows repeated (0, 5, 10, ... at scale 1) in the same colours. The palette moves every
    frame, so each screenshot is compared with every frame the run recorded."""
    w, h = 320 * scale, 240 * scale
    window = screen.make_window(0, 0, w, h)
    frames = tempfile.mkdtemp(prefix="chroma-given-frames-")
    run = Run("pixels", ["--window-id", hex(window.id), "--seed=5", "Pattern:17", "Mirror:1", "Quotes:Off",
                         f"--record={frames}/", f"--record-scale={scale}"], environment(display))
    try:
        _, shot = wait_for_fit(screen, window, w, h)
        check(shot is not None, f"scale {scale}: the picture is shown {run.text(run.err)}")
        time.sleep(0.5)
        shots = []
        for _ in range(3):
            shots.append(screen.picture(window, 0, 0, w, h))
            time.sleep(0.1)
        run.process.send_signal(signal.SIGTERM)
        check(run.wait(10) == 0, f"scale {scale}: SIGTERM ends the run with status 0")
        names, best = nearest_recorded(frames, shots, w, h)
        check(names and best == [0] * len(shots),
              f"scale {scale}: each screenshot equals one of the {len(names)} recorded frames "
              f"(pixels differing from the nearest: {best})")
    finally:
        run.stop()
        shutil.rmtree(frames, ignore_errors=True)
        window.destroy()
        screen.x.sync()


def nearest_recorded(frames, shots, w, h, seen=lambda picture: picture):
    """The recorded frames' names, and for each screenshot how many pixels it differs in from
    the nearest w x h frame, both as `seen` shows them."""
    names = sorted(os.listdir(frames))
    best = [w * h] * len(shots)
    for name in names:
        frame = Image.open(os.path.join(frames, name)).convert("RGB")
        if frame.size != (w, h):
            continue
        best = [min(b, mismatches(seen(s), seen(frame))) for b, s in zip(best, shots)]
    return names, best


def check_frame_rate_overlay(screen, display):
    """"-fps" alone, as a screensaver's settings pass it: the frames a second in white on
    black in the lower-left corner of a 640x480 window (the box from (4, 458), 18 rows, its
    first five glyphs "FPS: "), while the rest of the window is, pixel for pixel, a frame
    the run recorded, and the recorded frames have no overlay."""
    w, h = 640, 480
    window = screen.make_window(0, 0, w, h)
    frames = tempfile.mkdtemp(prefix="chroma-given-fps-")
    run = Run("fps", ["-window-id", hex(window.id), "-fps", "--seed=5", "Pattern:17", "Quotes:Off",
                      f"--record={frames}/", "--record-scale=2"], environment(display))
    corner = (0, 450, 120, h)  # holds the box, whatever the number's width
    label = (4, 458, 4 + 2 + 5 * 8, 458 + 18)
    try:
        _, shot = wait_for_fit(screen, window, w, h)
        check(shot is not None, f"-fps: the picture is shown {run.text(run.err)}")
        def labelled():
            colours = screen.picture(window, 0, 0, w, h).crop(label).getcolors(1 << 16) or []
            return (255, 255, 255) in {colour for _, colour in colours}
        deadline = time.monotonic() + 15  # once a whole second is measured
        while not labelled() and time.monotonic() < deadline:
            time.sleep(0.1)
        shots = []
        for _ in range(3):
            shots.append(screen.picture(window, 0, 0, w, h))
            time.sleep(0.1)
        run.process.send_signal(signal.SIGTERM)
        check(run.wait(10) == 0, "-fps: SIGTERM ends the run with status 0")
        for number, picture in enumerate(shots):
            colours = picture.crop(label).getcolors(1 << 16) or []
            check({colour for _, colour in colours} == {(0, 0, 0), (255, 255, 255)}
                  and dict((c, n) for n, c in colours).get((255, 255, 255), 0) > 40,
                  f"-fps: screenshot {number}: white glyphs on black in the lower-left corner: {colours[:6]}")

        def masked(picture):
            picture = picture.copy()
            picture.paste((0, 0, 0), corner)
            return picture
        names, best = nearest_recorded(frames, shots, w, h, masked)
        plain_corners = sum(len(Image.open(os.path.join(frames, name)).convert("RGB").crop(label).getcolors(1 << 16)
                                or []) != 2 for name in names)
        check(names and best == [0] * len(shots),
              f"-fps: outside the corner each screenshot equals one of the {len(names)} recorded frames "
              f"(pixels differing from the nearest: {best})")
        check(names and plain_corners == len(names), f"-fps: no recorded frame has the overlay "
              f"({len(names) - plain_corners} of {len(names)} do)")
    finally:
        run.stop()
        shutil.rmtree(frames, ignore_errors=True)
        window.destroy()
        screen.x.sync()


def check_root(screen, display):
    before = screen.mapped_top_levels()
    run = Run("--root", ["-root", "Quotes:Off"], environment(display))
    try:
        box, shot = wait_for_fit(screen, None, SCREEN_W, SCREEN_H)
        check(shot is not None, f"--root: the picture fills the 4:3 root window (saw {box}) {run.text(run.err)}")
        check(screen.mapped_top_levels() == before, "--root: no window of the program's own is mapped")
        run.process.send_signal(signal.SIGTERM)
        check(run.wait(5) == 0, "--root: SIGTERM ends the run with status 0")
    finally:
        run.stop()
        screen.root.clear_area(0, 0, SCREEN_W, SCREEN_H)
        screen.x.sync()


def send_input(screen, what):
    """Input as a user gives it, through the XTEST extension, from a pointer at (500, 400)."""
    x = screen.x
    if what == "key":
        code = x.keysym_to_keycode(ord("a"))
        xtest.fake_input(x, X.KeyPress, code)
        xtest.fake_input(x, X.KeyRelease, code)
    elif what == "click":
        xtest.fake_input(x, X.ButtonPress, 1)
        xtest.fake_input(x, X.ButtonRelease, 1)
    elif what == "move":
        xtest.fake_input(x, X.MotionNotify, x=600, y=400)
    elif what == "jitter":
        # Twelve pixels of movement in all, never more than one from the start.
        for dx, dy in [(1, 0), (0, 0), (0, 1), (0, 0)] * 3:
            xtest.fake_input(x, X.MotionNotify, x=500 + dx, y=400 + dy)
            x.sync()
            time.sleep(0.05)
    x.sync()


def check_saver(screen, display, how, what):
    """--saver drawing into a given window or the root: `what` ends the run, but a jitter."""
    xtest.fake_input(screen.x, X.MotionNotify, x=500, y=400)
    screen.x.sync()
    window = screen.make_window(0, 0, 320, 240) if how == "--window-id" else None
    where = ["--window-id", hex(window.id)] if window else ["--root"]
    run = Run(f"--saver {how} {what}", ["--saver", "Quotes:On"] + where, environment(display))
    name = f"--saver {how}, {what}"
    try:
        _, shot = wait_for_fit(screen, window, 320, 240) if window else wait_for_fit(screen, None, SCREEN_W, SCREEN_H)
        check(shot is not None, f"{name}: the picture is shown {run.text(run.err)}")
        time.sleep(0.7)  # past the grace
        check(run.process.poll() is None, f"{name}: still running before any input")
        send_input(screen, what)
        if what == "jitter":
            check(run.wait(1.5) is None, f"{name}: the run goes on")
            run.process.send_signal(signal.SIGTERM)
        status = run.wait(3)
        check(status == 0, f"{name}: the run ends with status 0 (status {status})")
        check(run.text(run.out) == "" and run.text(run.err) == "",
              f"{name}: nothing written into the files: {run.text(run.out)!r} {run.text(run.err)!r}")
        if window:
            masks = window.get_attributes().all_event_masks
            check(masks & (X.KeyPressMask | X.ButtonPressMask | X.PointerMotionMask) == 0,
                  f"{name}: no input is asked for from the window")
    finally:
        run.stop()
        if window:
            window.destroy()
        screen.root.clear_area(0, 0, SCREEN_W, SCREEN_H)
        screen.x.sync()


def check_window_destroyed(screen, display):
    window = screen.make_window(0, 0, 320, 240)
    run = Run("destroyed", ["-window-id", str(window.id), "Quotes:Off"], environment(display))
    try:
        _, shot = wait_for_fit(screen, window, 320, 240)
        check(shot is not None, "the picture is shown before its window is destroyed")
        window.destroy()
        screen.x.sync()
        status = run.wait(10)
        check(status == 0, f"a window destroyed under the picture ends the run normally (status {status})")
        check(run.text(run.out) == "" and run.text(run.err) == "",
              f"... saying nothing: {run.text(run.out)!r} {run.text(run.err)!r}")
    finally:
        run.stop()


def kill_server_and_expect_lost_connection(server, run, what):
    """Kills the X server under a run: it must end with status 1 and one line saying why."""
    server.kill()
    server.wait()
    status = run.wait(10)
    check(status == 1, f"{what} with status 1 (status {status})")
    check("lost the connection to the X server" in run.text(run.err), f"... and says so: {run.text(run.err)!r}")


def check_server_gone():
    server, display = start_server(SCREEN_W, SCREEN_H)
    screen = Screen(display)
    window = screen.make_window(0, 0, 320, 240)
    run = Run("server", ["--window-id", str(window.id), "Quotes:Off"], environment(display))
    try:
        _, shot = wait_for_fit(screen, window, 320, 240)
        check(shot is not None, "the picture is shown before the X server goes away")
        kill_server_and_expect_lost_connection(server, run, "the X server going away ends the run")
    finally:
        run.stop()
        if server.poll() is None:
            server.kill()


def check_server_gone_under_own_window():
    """The same handler serves the program's own window: the recording is finished first."""
    server, display = start_server(SCREEN_W, SCREEN_H)
    screen = Screen(display)
    before = screen.mapped_top_levels()
    run = Run("own window", ["--display=window", "--record=" + "show.gif", "Quotes:Off"], environment(display))
    try:
        opened = False
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and not opened:
            opened = len(screen.mapped_top_levels()) > len(before)
            time.sleep(0.2)
        check(opened, "the program's own window opens")
        time.sleep(1)
        kill_server_and_expect_lost_connection(server, run, "the X server going away under the program's own window ends the run")
        gif = os.path.join(run.dir, "show.gif")
        with open(gif, "rb") as recording:
            data = recording.read()
        check(data.startswith(b"GIF89a") and data.endswith(b";"), f"... and the recording is complete ({len(data)} bytes)")
    finally:
        run.stop()
        if server.poll() is None:
            server.kill()


def main():
    server, display = start_server(SCREEN_W, SCREEN_H)
    try:
        screen = Screen(display)
        check_given_window(screen, display, "--window-id")
        check_given_window(screen, display, "XSCREENSAVER_WINDOW")
        for scale in (1, 2):
            check_recorded_pixels(screen, display, scale)
        check_frame_rate_overlay(screen, display)
        check_root(screen, display)
        for how in ("--window-id", "--root"):
            for what in ("key", "click", "move", "jitter"):
                check_saver(screen, display, how, what)
        check_window_destroyed(screen, display)
    finally:
        server.kill()
        server.wait()
    check_server_gone()
    check_server_gone_under_own_window()
    finish()


if __name__ == "__main__":
    main()
