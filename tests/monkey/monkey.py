#!/usr/bin/python3
"""A seeded run of random user actions on the built program.

  monkey.py --program DIR --testcoder FILE [--actions N | --long] [--seed S]

DIR is the built portable folder (build/kestrelwave), FILE the built testcoder, copied into
the run's codec folder under every coder's name. The program runs on its own Xvfb display,
without a window manager, in a private mount namespace where only a scratch folder can be
written (sandbox.sh). The run clicks, types, resizes the window, switches the language and
starts and stops batches at random, and fails when the program ends (a crash, or a fatal
message), when its main thread does not answer a ping within 5 s (it is not back in its
event loop), or when it keeps a processor busy once the actions stop. The seed is printed on
failure; the same seed repeats the same actions.
Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, python3-xlib or mount namespace).
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

try:
    from Xlib import X, XK, display, protocol
    from Xlib.ext import xtest
except ImportError:
    print("monkey: skipped, python3-xlib is not installed")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
PING_TIMEOUT = 5.0
# Where the controls a user reaches for most lie in the window (at the default font; off by
# a few pixels they still land near them): x from the left or, when negative, from the
# right; y from the top or, when negative, from the bottom.
SPOTS = {
    "encode Mp3": (25, 30), "Mp3 menu": (52, 30), "encode Flac": (80, 30),
    "Flac menu": (105, 30), "decode Wav": (133, 30), "All files": (207, 30),
    "filter Wav": (280, 30), "filter Mp3": (322, 30), "filter Ogg": (365, 30),
    "filter Lossless": (462, 30), "Stop": (150, -108), "Close": (150, -84),
    "language": (-95, -11), "language (Russian)": (-130, -11), "check row 1": (238, 124),
    "check row 3": (238, 152), "check row 6": (238, 194), "tab Flac": (86, -196),
    "tab Output": (140, -196),
    "tree": (120, 300),
}
KEYS = ["Tab", "space", "Return", "Escape", "Up", "Down", "Left", "Right", "Home", "End",
        "Prior", "Next", "Delete", "BackSpace", "a", "m", "z", "1", "F1"]


class Failure(Exception):
    pass


def wav(seconds, rate=44100, channels=2):
    frames = int(seconds * rate)
    data = bytes(frames * channels * 2)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + \
        struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def settings_record(folder):
    record = bytearray(10310)
    struct.pack_into("<hhhh", record, 50, 0, 0, 1000, 720)
    text = folder.encode()
    record[70:70 + 1024] = text + b" " * (1024 - len(text))
    return bytes(record)


def prepare(scratch, program_dir, testcoder):
    program = os.path.join(scratch, "program")
    shutil.copytree(program_dir, program, symlinks=True,
                    ignore=shutil.ignore_patterns("codec", "kstrlwav.cfg"))
    codec = os.path.join(program, "codec")
    os.makedirs(codec)
    # The coder names come from the program's own format table, through kwinfo beside it.
    kwinfo = os.path.join(os.path.dirname(testcoder), "kwinfo")
    tools = subprocess.run([kwinfo, "--coders"], check=True, capture_output=True,
                           text=True).stdout.split()
    for tool in tools:
        shutil.copy(testcoder, os.path.join(codec, tool))
    with open(os.path.join(codec, "testcoder.cfg"), "w") as cfg:
        cfg.write("mode=write\nbytes=20000\ndelay_ms=300\nfail_if=fail\n")
    music = os.path.join(scratch, "music")
    for sub in ["", "Albums/One", "Albums/Two", "Empty"]:
        os.makedirs(os.path.join(music, sub), exist_ok=True)
    for i in range(6):
        with open(os.path.join(music, "track%d.wav" % i), "wb") as f:
            f.write(wav(0.2 + 0.1 * i, rate=44100 if i % 3 else 22050, channels=1 + i % 2))
    with open(os.path.join(music, "to fail.wav"), "wb") as f:
        f.write(wav(0.3))
    for name, content in [("broken.wav", b"RIFF\x00\x00"), ("noise.mp3", os.urandom(3000)),
                          ("noise.ogg", b"OggS" + os.urandom(500)), ("x.flac", b"fLaC"),
                          ("Albums/One/a.wav", wav(0.2)), ("Albums/Two/b.wav", wav(0.1)),
                          # An album image with its CUE sheet, and a sheet of garbage.
                          ("Albums/One/a.cue", b'FILE "a.wav" WAVE\n TRACK 01 AUDIO\n  TITLE "One"\n'
                           b'  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 00 00:00:04\n  INDEX 01 00:00:05\n'
                           b' TRACK 03 AUDIO\n  TITLE "Three"\n  INDEX 01 00:00:10\n'),
                          ("noise.cue", os.urandom(700))]:
        with open(os.path.join(music, name), "wb") as f:
            f.write(content)
    with open(os.path.join(program, "kstrlwav.cfg"), "wb") as f:
        f.write(settings_record(music + "/"))
    for sub in ["run", "data", "home"]:
        os.makedirs(os.path.join(scratch, sub), mode=0o700)
    return program


def start_display():
    if not shutil.which("Xvfb"):
        print("monkey: skipped, Xvfb is not installed")
        sys.exit(77)
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=[write],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        raise Failure("Xvfb gave no display")
    return xvfb, ":" + number.decode().strip()


UNSHARE = None


def sandbox_works(scratch):
    """Finds a way into a private mount namespace: as root, or as a mapped root user."""
    global UNSHARE
    for prefix in (["unshare", "-m", "--propagation", "private"],
                   ["unshare", "-r", "-m", "--propagation", "private"]):
        probe = subprocess.run(prefix + [os.path.join(HERE, "sandbox.sh"), scratch, "true"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if probe.returncode == 97:
            raise Failure(probe.stderr.decode().strip())
        if probe.returncode == 0:
            UNSHARE = prefix
            return True
    return False


def start_program(scratch, program, display_name):
    env = {
        "PATH": "/usr/bin:/bin",
        "DISPLAY": display_name,
        "QT_QPA_PLATFORM": "xcb",
        "HOME": os.path.join(scratch, "home"),
        "XDG_RUNTIME_DIR": os.path.join(scratch, "run"),
        "XDG_DATA_HOME": os.path.join(scratch, "data"),
        "XDG_CONFIG_HOME": os.path.join(scratch, "home"),
        "BROWSER": "/bin/true",  # the help button opens nothing
        "LANG": "C.UTF-8",
    }
    return subprocess.Popen(UNSHARE + [os.path.join(HERE, "sandbox.sh"), scratch,
                             os.path.join(program, "kestrelwave")],
                            cwd=program, env=env, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(scratch, "program.log"), "wb"))


class Driver:
    def __init__(self, display_name, seed):
        self.d = display.Display(display_name)
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self.rng = random.Random(seed)
        self.ping_atom = self.d.intern_atom("_NET_WM_PING")
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.name_atom = self.d.intern_atom("_NET_WM_NAME")
        self.stamp = 1
        self.pid = None

    def top_windows(self):
        found = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                name = window.get_full_property(self.name_atom, 0)
                title = name.value.decode("utf-8", "replace") if name else window.get_wm_name()
                if title:
                    found.append((title if isinstance(title, str) else title.decode(), window))
            except Exception:  # windows come and go
                pass
        return found

    def main_window(self):
        for title, window in self.top_windows():
            if title.startswith("Kestrelwave v") or " - Kestrelwave v" in title:
                return window
        return None

    def wait_main(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            window = self.main_window()
            if window is not None:
                return window
            time.sleep(0.05)
        raise Failure("the main window did not appear")

    def ping(self, window):
        """True when the program answers _NET_WM_PING: its main thread handles events."""
        self.stamp += 1
        event = protocol.event.ClientMessage(window=window, client_type=self.protocols,
                                             data=(32, [self.ping_atom, self.stamp, window.id,
                                                        0, 0]))
        window.send_event(event)
        self.d.flush()
        deadline = time.time() + PING_TIMEOUT
        while time.time() < deadline:
            while self.d.pending_events():
                reply = self.d.next_event()
                if reply.type == X.ClientMessage and reply.client_type == self.protocols:
                    values = reply.data[1]
                    if values[0] == self.ping_atom and values[1] == self.stamp:
                        return True
            time.sleep(0.01)
        return False

    def geometry(self, window):
        g = window.get_geometry()
        at = window.translate_coords(self.root, 0, 0)
        return -at.x, -at.y, g.width, g.height

    def click(self, x, y, button=1):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.d, X.ButtonPress, button)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.sync()

    def key(self, name):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        if code:
            xtest.fake_input(self.d, X.KeyPress, code)
            xtest.fake_input(self.d, X.KeyRelease, code)
            self.d.sync()

    def act(self, window):
        """One random action; returns a short description for the failure report."""
        x0, y0, w, h = self.geometry(window)
        rng = self.rng
        kind = rng.choices(["spot", "batch", "toolbar", "status", "click", "double", "key",
                            "resize", "dialog", "wheel"],
                           weights=[30, 5, 10, 5, 20, 5, 10, 5, 5, 5])[0]
        if kind == "batch":  # the WAV list, a row or two checked, an encode button
            steps = ["filter Wav", "check row 1", rng.choice(["check row 3", "All files"]),
                     rng.choice(["encode Mp3", "encode Flac"])]
            for name in steps:
                sx, sy = SPOTS[name]
                self.click(x0 + (sx if sx >= 0 else w + sx), y0 + (sy if sy >= 0 else h + sy))
                time.sleep(0.05)
            return "batch: " + ", ".join(steps)
        if kind == "spot":
            name = rng.choice(sorted(SPOTS))
            sx, sy = SPOTS[name]
            x = x0 + (sx if sx >= 0 else w + sx) + rng.randint(-3, 3)
            y = y0 + (sy if sy >= 0 else h + sy) + rng.randint(-3, 3)
            self.click(min(max(x, x0), x0 + w - 1), min(max(y, y0), y0 + h - 1))
            return name
        if kind == "dialog":
            others = [wi for t, wi in self.top_windows() if wi.id != window.id]
            if others:
                target = rng.choice(others)
                ox, oy, ow, oh = self.geometry(target)
                self.click(ox + rng.randrange(max(ow, 1)), oy + rng.randrange(max(oh, 1)))
                self.key(rng.choice(["Return", "Escape", "Tab"]))
                return "dialog"
            kind = "key"
        if kind == "toolbar":  # toolbar buttons, the conversion area's stop and close
            x, y = x0 + rng.randrange(w), y0 + rng.randrange(min(h, 90))
            self.click(x, y)
            return "toolbar click %d,%d" % (x - x0, y - y0)
        if kind == "status":  # the language panel lives here
            x, y = x0 + rng.randrange(w), y0 + h - 1 - rng.randrange(min(h, 24))
            self.click(x, y)
            return "status click %d,%d" % (x - x0, y - y0)
        if kind in ("click", "double", "wheel"):
            x, y = x0 + rng.randrange(w), y0 + rng.randrange(h)
            if kind == "wheel":
                self.click(x, y, rng.choice([4, 5]))
            else:
                self.click(x, y, rng.choice([1, 1, 1, 3]))
                if kind == "double":
                    self.click(x, y)
            return "%s %d,%d" % (kind, x - x0, y - y0)
        if kind == "key":
            name = rng.choice(KEYS)
            self.key(name)
            return "key " + name
        width, height = rng.randrange(200, 1280), rng.randrange(150, 1024)
        window.configure(width=width, height=height)
        self.d.sync()
        return "resize %dx%d" % (width, height)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def prepared_names(scratch):
    return [os.path.join(r, n) for r, _, files in os.walk(os.path.join(scratch, "music"))
            for n in files]


def run(args, scratch):
    program = prepare(scratch, args.program, args.testcoder)
    prepared = len(prepared_names(scratch))
    if not sandbox_works(scratch):
        print("monkey: skipped, no private mount namespace here (unshare -m)")
        return 77
    xvfb, display_name = start_display()
    proc = None
    history = []
    try:
        proc = start_program(scratch, program, display_name)
        driver = Driver(display_name, args.seed)
        window = driver.wait_main(60)
        for number in range(1, args.actions + 1):
            window = driver.main_window() or window
            try:
                history.append(driver.act(window))
            except Exception as error:  # a window that went away between look and act
                history.append("lost window (%s)" % error)
            history = history[-15:]
            time.sleep(driver.rng.choice([0.0, 0.02, 0.05, 0.1]))
            if proc.poll() is not None:
                raise Failure("the program ended (status %s) after action %d" %
                              (proc.returncode, number))
            if not driver.ping(window):
                raise Failure("no answer within %g s after action %d" % (PING_TIMEOUT, number))
        # Once the actions stop, the program idles (a batch may still end meanwhile).
        time.sleep(2)
        before, start = cpu_seconds(proc.pid), time.time()
        time.sleep(3)
        share = (cpu_seconds(proc.pid) - before) / (time.time() - start)
        if args.shot:
            subprocess.run(["import", "-display", display_name, "-window", "root", args.shot])
        if share > 0.5:
            raise Failure("the idle program keeps %.0f %% of a processor busy" % (share * 100))
        outputs = len(prepared_names(scratch)) - prepared
        print("monkey: %d actions, seed %d, passed (%d coder outputs written)" %
              (args.actions, args.seed, outputs))
        return 0
    except Failure as failure:
        print("monkey: FAILED with seed %d: %s" % (args.seed, failure))
        print("monkey: last actions: " + "; ".join(history))
        log = os.path.join(scratch, "program.log")
        if os.path.exists(log):
            sys.stdout.write(open(log, errors="replace").read()[-2000:])
        return 1
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait(30)
        xvfb.kill()
        xvfb.wait(30)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--testcoder", required=True)
    parser.add_argument("--actions", type=int, default=300)
    parser.add_argument("--long", action="store_true", help="5000 actions")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--shot", help="a screenshot of the display after the last action")
    args = parser.parse_args()
    if args.long:
        args.actions = 5000
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1, 2**31)
    args.program = os.path.abspath(args.program)
    args.testcoder = os.path.abspath(args.testcoder)
    scratch = os.path.realpath(tempfile.mkdtemp(prefix="kw-monkey-"))
    try:
        return run(args, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
