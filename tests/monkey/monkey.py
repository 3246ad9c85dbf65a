#!/usr/bin/python3
"""A seeded run of random user actions on the built program.

  monkey.py --program DIR --testcoder FILE [--actions N | --long] [--seed S]

DIR is the built portable folder (build/kestrelwave), FILE the built testcoder. The run's
codec folder holds the system's coders as packaging/linux/fill-codec-folder links them, and
the testcoder under the names of one group of coders the seed picks (and of any the system
lacks), so that batches both finish for real and fail as scripted. The sources are tones of
a few seconds, some encoded and tagged by the real encoders. The program runs on its own
Xvfb display, without a window manager, in a private mount namespace where only a scratch
folder can be written (sandbox.sh). The run clicks, types, resizes the window, switches the
language, starts and stops batches, edits the Output tab (folder, pattern, ReplayGain) and
measures loudness at random, and fails when the program ends (a crash, or a fatal message),
when its main thread does not answer a ping within 5 s (it is not back in its event loop),
or when it keeps a processor busy once the actions stop. Then it closes the program as a
user would and fails when a work file or a journal is left, when an audio file other than
the prepared broken ones cannot be read by the program's own probe (through kwinfo), or
when the trash holds a file whose place no output took. The seed is printed on failure;
the same seed repeats the same actions.
Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, python3-xlib or mount namespace).
"""
import argparse
import array
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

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
    "encode Mp3": (27, 30), "Mp3 menu": (56, 30), "encode Flac": (87, 30),
    "Flac menu": (116, 30), "decode Wav": (146, 30), "All files": (227, 30),
    "filter Wav": (308, 30), "filter Mp3": (356, 30), "filter Ogg": (403, 30),
    "filter Lossless": (510, 30), "Subfolders": (583, 30), "Stop": (187, -129),
    "Close": (187, -100), "language": (-95, -11), "language (Russian)": (-130, -11),
    # Rows of the file list, with or without the note line above it (which moves the rows
    # down by a little over one row).
    "check row 1": (290, 145), "check row 3": (290, 173), "check row 5": (290, 201),
    "tab Flac": (88, -236), "tab Output": (146, -236),
    "tree": (120, 300),
    # The Output tab's first rows, with the tab shown.
    "next to sources": (27, -210), "output folder": (89, -163), "output browse": (204, -163),
    "output pattern": (130, -115),
}
CHAR_KEYSYMS = {"/": "slash", "%": "percent", ".": "period", "-": "minus", "_": "underscore",
                " ": "space", ":": "colon"}
# The Output tab's rows below the pattern field: how many Tab presses from it reach each (the
# last two only while ReplayGain is on), how often the run goes there, and the keys it uses.
OUTPUT_ROWS = {"pattern presets": (1, 1, ["space", "Down", "Return", "Escape"]),
               "copy tags": (2, 1, ["space"]), "ID3v2": (3, 1, ["Down", "Up"]),
               "skip existing": (4, 2, ["space"]),
               "ReplayGain": (5, 5, ["Down", "Down", "Up"]),
               "true peak": (6, 2, ["space"]), "albums": (7, 1, ["Down", "Up"])}
PATTERNS = ["%filename%", "%relpath%/%filename%", "%artist%/%album%/%track% %title%",
            "%album%/%filename%", "../%filename%", "%title%", "%year%/%genre%/%filename%", ""]
KEYS = ["Tab", "space", "Return", "Escape", "Up", "Down", "Left", "Right", "Home", "End",
        "Prior", "Next", "Delete", "BackSpace", "a", "m", "z", "1", "F1"]


class Failure(Exception):
    pass


def wav(seconds, rate=44100, channels=2, freq=0.0, level=0.0):
    """A 16-bit PCM WAV: silence, or a sine tone of `level` (of full scale) at `freq` Hz."""
    frames = int(seconds * rate)
    if level > 0:
        # One second of the tone, repeated: a whole number of cycles keeps it seamless.
        cycle = array.array("h", (int(32767 * level * math.sin(2 * math.pi * freq * i / rate))
                                  for i in range(rate) for _ in range(channels)))
        if sys.byteorder != "little":
            cycle.byteswap()
        second = cycle.tobytes()
        data = (second * (frames // rate + 1))[:frames * channels * 2]
    else:
        data = bytes(frames * channels * 2)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + \
        struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def mp3(frames):
    """MPEG-1 Layer III frames of silence, 128 kbps at 44100 Hz: a file the MP3 filter lists
    and a batch decodes before it encodes (a transcoding batch)."""
    return (b"\xff\xfb\x90\x64" + bytes(413)) * frames


def settings_record(folder):
    record = bytearray(10310)
    struct.pack_into("<hhhh", record, 50, 0, 0, 1000, 720)
    text = folder.encode()
    record[70:70 + 1024] = text + b" " * (1024 - len(text))
    return bytes(record)


# Coders the seed may put the stand-in under (with its scripted failures and slow outputs),
# one group a run; the main targets (lame, flac, oggenc2) stay real in every run.
STAND_IN_GROUPS = [["wavpack", "wvunpack"], ["opusenc", "opusdec"], ["mppenc", "mppdec"],
                   ["ttaenc"]]
# Sources made by the real encoders: (name, seconds, encoder, arguments before the output).
ENCODED = [("tone.mp3", 3.0, "lame", ["--silent", "--tt", "Tone", "--ta", "Monkey",
                                      "--tl", "Loose"]),
           ("Albums/Two/tone.mp3", 2.0, "lame", ["--silent", "--tt", "Two", "--tl", "Two"]),
           ("tone.flac", 2.5, "flac", ["-s", "-T", "TITLE=Flac tone", "-T", "ALBUM=Loose",
                                       "-o"]),
           ("Albums/One/c.ogg", 1.5, "oggenc", ["-Q", "-t", "Ogg tone", "-l", "One", "-o"])]
# The prepared files no probe reads; every other audio file must stay readable.
BROKEN = {"broken.wav", "noise.mp3", "noise.ogg", "x.flac"}
AUDIO_FILTERS = {".wav": "wav", ".mp3": "mp3", ".ogg": "ogg", ".opus": "ogg", ".mpc": "mpc",
                 ".flac": "lossless", ".wv": "lossless", ".ape": "lossless",
                 ".tta": "lossless", ".tak": "lossless"}


def fill_codec_folder(codec, testcoder, stand_ins):
    """The system's coders, linked in as the packaged program has them, and the stand-in
    under the names of `stand_ins` and of any coder the system lacks."""
    os.makedirs(codec)
    fill = os.path.join(HERE, "..", "..", "packaging", "linux", "fill-codec-folder")
    subprocess.run([fill, codec], check=True, stdout=subprocess.DEVNULL)
    # The coder names come from the program's own format table, through kwinfo beside it.
    tools = subprocess.run([kwinfo_of(testcoder), "--coders"], check=True,
                           capture_output=True, text=True).stdout.split()
    made = []
    for tool in tools:
        path = os.path.join(codec, tool)
        if tool in stand_ins or not os.path.exists(path):
            if os.path.lexists(path):
                os.remove(path)
            shutil.copy(testcoder, path)
            made.append(tool)
    with open(os.path.join(codec, "testcoder.cfg"), "w") as cfg:
        cfg.write("mode=write\nbytes=20000\ndelay_ms=300\nfail_if=fail\n")
    return made


def kwinfo_of(testcoder):
    return os.path.join(os.path.dirname(testcoder), "kwinfo")


def prepare(scratch, program_dir, testcoder, seed):
    program = os.path.join(scratch, "program")
    shutil.copytree(program_dir, program, symlinks=True,
                    ignore=shutil.ignore_patterns("codec", "kstrlwav.cfg", "kestrelwave.ini"))
    stand_ins = random.Random(seed).choice(STAND_IN_GROUPS)
    stand_ins = fill_codec_folder(os.path.join(program, "codec"), testcoder, stand_ins)
    music = os.path.join(scratch, "music")
    for sub in ["", "Albums/One", "Albums/Two", "Empty"]:
        os.makedirs(os.path.join(music, sub), exist_ok=True)
    # Tones of a few seconds at different levels, so probes, tags and loudness have real
    # audio to work on.
    for i in range(6):
        with open(os.path.join(music, "track%d.wav" % i), "wb") as f:
            f.write(wav(1.0 + 0.5 * i, rate=44100 if i % 3 else 22050, channels=1 + i % 2,
                        freq=220 * (i + 1), level=0.1 + 0.12 * i))
    short = wav(3.0, freq=330, level=0.5)
    for name, content in [("to fail.wav", wav(1.0, freq=440, level=0.3)),
                          # Its header promises 3 s, it holds 1: coders end with status 0.
                          ("cut short.wav", short[:len(short) // 3]),
                          ("broken.wav", b"RIFF\x00\x00"), ("noise.mp3", os.urandom(3000)),
                          ("noise.ogg", b"OggS" + os.urandom(500)), ("x.flac", b"fLaC"),
                          ("Albums/One/a.wav", wav(6.0, rate=22050, channels=1, freq=550,
                                                   level=0.4)),
                          ("Albums/Two/b.wav", wav(2.0, freq=660, level=0.2)),
                          # An album image with its CUE sheet, and a sheet of garbage.
                          ("Albums/One/a.cue", b'FILE "a.wav" WAVE\n TRACK 01 AUDIO\n  TITLE "One"\n'
                           b'  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 00 00:01:70\n  INDEX 01 00:02:00\n'
                           b' TRACK 03 AUDIO\n  TITLE "Three"\n  INDEX 01 00:04:10\n'),
                          ("noise.cue", os.urandom(700))]:
        with open(os.path.join(music, name), "wb") as f:
            f.write(content)
    for name, seconds, encoder, arguments in ENCODED:
        target = os.path.join(music, name)
        source = target + ".source.wav"
        with open(source, "wb") as f:
            f.write(wav(seconds, freq=880, level=0.3))
        if not shutil.which(encoder):
            print("monkey: %s is not installed, %s is left out" % (encoder, name))
        elif encoder == "lame":
            subprocess.run([encoder] + arguments + [source, target], check=True)
        else:
            subprocess.run([encoder] + arguments + [target, source], check=True)
        os.remove(source)
    if not os.path.exists(os.path.join(music, "tone.mp3")):
        with open(os.path.join(music, "tone.mp3"), "wb") as f:
            f.write(mp3(40))
    with open(os.path.join(program, "kstrlwav.cfg"), "wb") as f:
        f.write(settings_record(music + "/"))
    # The data folder (and so the trash) is hidden, out of the folder tree's reach: a batch run
    # in the trash's own folder would write outputs there that no trash note describes.
    for sub in ["run", ".data", "home", "out"]:
        os.makedirs(os.path.join(scratch, sub), mode=0o700)
    return program, stand_ins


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
        "XDG_DATA_HOME": os.path.join(scratch, ".data"),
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
        self.folders = []
        self.home_size = (1000, 720)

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

    def ping(self, window, timeout=PING_TIMEOUT):
        """True when the program answers _NET_WM_PING: its main thread handles events."""
        self.stamp += 1
        event = protocol.event.ClientMessage(window=window, client_type=self.protocols,
                                             data=(32, [self.ping_atom, self.stamp, window.id,
                                                        0, 0]))
        window.send_event(event)
        self.d.flush()
        deadline = time.time() + timeout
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

    def combo(self, names):
        """Presses keys held together (["Control_L", "i"])."""
        codes = [self.d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def type_text(self, text):
        shift = self.d.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
        for char in text:
            keysym = XK.string_to_keysym(CHAR_KEYSYMS.get(char, char))
            code = self.d.keysym_to_keycode(keysym)
            if not code:
                continue
            shifted = self.d.keycode_to_keysym(code, 0) != keysym
            if shifted:
                xtest.fake_input(self.d, X.KeyPress, shift)
            xtest.fake_input(self.d, X.KeyPress, code)
            xtest.fake_input(self.d, X.KeyRelease, code)
            if shifted:
                xtest.fake_input(self.d, X.KeyRelease, shift)
        self.d.sync()

    def at(self, window, name, jitter=0):
        x0, y0, w, h = self.geometry(window)
        sx, sy = SPOTS[name]
        x = x0 + (sx if sx >= 0 else w + sx) + self.rng.randint(-jitter, jitter)
        y = y0 + (sy if sy >= 0 else h + sy) + self.rng.randint(-jitter, jitter)
        return min(max(x, x0), x0 + w - 1), min(max(y, y0), y0 + h - 1)

    def title(self, window):
        name = window.get_full_property(self.name_atom, 0)
        return name.value.decode("utf-8", "replace") if name else ""

    def close_finished_batch(self, window):
        """Clicks the conversion area's Close once its batch has finished (the title says
        so), which brings back the file list and the option tabs."""
        try:
            finished = self.title(window).startswith("Выполнено!")
        except Exception:  # the window went away
            return False
        if finished:
            self.click(*self.at(window, "Close"))
            time.sleep(0.1)
        return finished

    def close_request(self, window):
        event = protocol.event.ClientMessage(
            window=window, client_type=self.protocols,
            data=(32, [self.d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.d.flush()

    def act(self, window):
        """One random action; returns a short description for the failure report."""
        x0, y0, w, h = self.geometry(window)
        rng = self.rng
        kind = rng.choices(["spot", "batch", "transcode", "toolbar", "status", "click",
                            "double", "key", "resize", "dialog", "wheel", "output", "measure",
                            "subfolders"],
                           weights=[30, 5, 3, 10, 5, 20, 5, 10, 5, 5, 5, 14, 3, 2])[0]
        if kind in ("output", "batch", "transcode", "measure") and rng.random() < 0.8:
            self.close_finished_batch(window)
        if kind == "output":  # where outputs go, how they are named, ReplayGain
            self.click(*self.at(window, "tab Output"))
            time.sleep(0.1)
            name = rng.choice(["next to sources", "output browse", "output folder",
                               "output folder", "output pattern", "rows", "rows", "rows"])
            self.click(*self.at(window, "output pattern" if name == "rows" else name))
            time.sleep(0.05)
            if name == "rows":
                # The rows below the pattern scroll into view as the focus reaches them.
                row = rng.choices(sorted(OUTPUT_ROWS), weights=[OUTPUT_ROWS[r][1]
                                                                for r in sorted(OUTPUT_ROWS)])[0]
                tabs, _, keys = OUTPUT_ROWS[row]
                steps = ["Tab"] * tabs + [rng.choice(keys) for _ in range(rng.randint(1, 2))]
                for step in steps:
                    self.key(step)
                return "%s: %s" % (row, " ".join(steps[tabs:]))
            if name in ("output folder", "output pattern"):
                self.combo(["Control_L", "a"])
                text = rng.choice(self.folders if name == "output folder" else PATTERNS)
                self.type_text(text)
                self.key(rng.choice(["Return", "Tab"]))
                return "%s: %r" % (name, text)
            return name
        if kind == "measure":  # a file row's context menu: "Measure loudness"
            # It measures the checked files.
            self.click(*self.at(window, rng.choice(["All files", "check row 1", "check row 3",
                                                    "check row 5"])))
            time.sleep(0.05)
            sx, sy = SPOTS["check row 1"]
            x = x0 + sx + 60 + rng.randrange(100)
            y = y0 + sy + 14 * rng.randrange(5)
            self.click(x, y, 3)
            time.sleep(0.1)
            self.key("Down")
            self.key("Return")
            return "measure loudness %d,%d" % (x - x0, y - y0)
        if kind == "subfolders":
            self.combo(["Control_L", "i"])
            return "include subfolders"
        if kind == "transcode":  # MP3 sources: each job decodes, encodes and copies the tags
            steps = ["filter Mp3", "All files", rng.choice(["encode Flac", "encode Mp3"])]
            for name in steps:
                sx, sy = SPOTS[name]
                self.click(x0 + (sx if sx >= 0 else w + sx), y0 + (sy if sy >= 0 else h + sy))
                time.sleep(0.05)
            return "transcode: " + ", ".join(steps)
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
        # Half the time back to the size the run starts with, where the spots lie.
        width, height = rng.choice([(rng.randrange(200, 1280), rng.randrange(150, 1024)),
                                    self.home_size])
        window.configure(width=width, height=height)
        self.d.sync()
        return "resize %dx%d" % (width, height)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main_thread_stack(pid):
    if not shutil.which("gdb"):
        return "(no gdb for the main thread's stack)"
    trace = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread 1", "-ex", "bt 40"],
                           capture_output=True, text=True, errors="replace", timeout=120)
    return "\n".join(line for line in trace.stdout.splitlines() if line.startswith("#"))


def files_below(folder):
    return [os.path.join(r, n) for r, _, files in os.walk(folder) for n in files]


def end_normally(driver, proc, window, seconds=120):
    """Answers any dialog, stops a running batch and closes the conversion area, then asks
    the main window to close, until the program has ended by itself. The area's buttons are
    clicked only while the title shows a batch: elsewhere their places hold other controls
    ("Default" opens a question)."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if proc.poll() is not None:
            return proc.returncode
        try:
            driver.key("Escape")
            for _, other in driver.top_windows():
                if other.id != window.id:
                    driver.close_request(other)
            time.sleep(0.3)
            # A question without a Cancel button ignores a close request: its default button
            # answers it.
            for _, other in driver.top_windows():
                if other.id != window.id:
                    ox, oy, ow, oh = driver.geometry(other)
                    driver.click(ox + ow // 2, oy + oh // 3)
                    driver.key("Return")
            title = driver.title(window)
            if title.startswith("Выполнено!"):
                driver.click(*driver.at(window, "Close"))
            elif not title.startswith("Kestrelwave v"):  # a batch runs (or a preview plays)
                driver.click(*driver.at(window, "Stop"))
            time.sleep(0.3)
            driver.close_request(window)
        except Exception:  # windows come and go
            pass
        try:
            return proc.wait(1)
        except subprocess.TimeoutExpired:
            pass
    titles = ", ".join(repr(t) for t, _ in driver.top_windows())
    raise Failure("the program did not end within %d s of being asked to close (windows: %s)"
                  % (seconds, titles))


def probe_durations(kwinfo, folder, kind):
    """The durations the program's own probe gives the files of one folder, by name; an empty
    duration is a file the probe cannot read."""
    listing = subprocess.run([kwinfo, "--filter", kind, folder], capture_output=True,
                             text=True, errors="replace").stdout.split("\n\n")[0]
    found = {}
    for line in listing.splitlines():
        fields = line.split("\t")
        if len(fields) == 6:
            found[kwinfo_name(fields[0])] = fields[2]
    return found


def kwinfo_name(text):
    r"""A name as kwinfo escapes it ("\\", "\t", "\n", "\r", "\xHH" for other bytes), back
    as os.walk gives it."""
    out, i = bytearray(), 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            kind = text[i + 1]
            if kind == "x":
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
            out += {"t": b"\t", "n": b"\n", "r": b"\r"}.get(kind, kind.encode())
            i += 2
            continue
        out += text[i].encode()
        i += 1
    return os.fsdecode(bytes(out))


def check_files(scratch, prepared, kwinfo):
    """What a normal end must leave: no work file and no journal, every audio file but the
    prepared broken ones readable by the program's probe, and in the trash only files whose
    place an output took. Returns the figures for the report."""
    music = os.path.join(scratch, "music")
    trash = os.path.join(scratch, ".data", "Trash")
    for path in files_below(scratch):
        name = os.path.basename(path)
        if name.startswith(".kw-"):
            raise Failure("a work file is left: %s" % path)
        if name.startswith("kestrelwave-work-"):
            raise Failure("a batch's journal is left: %s" % path)
    # Outputs go wherever the typed output folder points: below the sources, the scratch's
    # "out", a relative folder below the program's.
    audio = [p for p in files_below(scratch)
             if os.path.splitext(p)[1].lower() in AUDIO_FILTERS and
             not p.startswith(trash + "/") and os.path.relpath(p, music) not in BROKEN]
    listings = {}
    for path in audio:
        folder, name = os.path.split(path)
        kind = AUDIO_FILTERS[os.path.splitext(name)[1].lower()]
        if (folder, kind) not in listings:
            listings[folder, kind] = probe_durations(kwinfo, folder, kind)
        if not listings[folder, kind].get(name):
            raise Failure("the program's probe cannot read %s" % path)
    info = os.path.join(trash, "info")
    entries = sorted(os.listdir(info)) if os.path.isdir(info) else []
    for entry in entries:
        fields = dict(line.split("=", 1) for line in
                      open(os.path.join(info, entry), errors="replace").read().splitlines()
                      if "=" in line)
        original = urllib.parse.unquote(fields.get("Path", ""))
        if not original.startswith(scratch + "/"):
            raise Failure("the trash holds %s from outside the run's folders" % original)
        if not os.path.isfile(original):
            raise Failure("%s went to the trash and nothing took its place" % original)
        if not os.path.lexists(os.path.join(trash, "files", entry[:-len(".trashinfo")])):
            raise Failure("the trash names %s without holding it" % entry)
    kept = os.path.join(trash, "files")
    for name in sorted(os.listdir(kept)) if os.path.isdir(kept) else []:
        if name + ".trashinfo" not in entries:
            raise Failure("the trash holds %s without saying where it came from" % name)
    new = [p for p in audio if p not in prepared]
    return len(new), len(entries), gain_counts(audio)


def gain_counts(paths):
    """How many files carry a track gain and an album gain, by the field names in their tags
    (Latin-1 or UTF-16, as TagLib writes them)."""
    counts = []
    for field in ("REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_ALBUM_GAIN"):
        forms = [field.encode(), field.lower().encode(), field.encode("utf-16-le")]
        counts.append(sum(1 for p in paths if any(f in open(p, "rb").read() for f in forms)))
    return counts


def run(args, scratch):
    program, stand_ins = prepare(scratch, args.program, args.testcoder, args.seed)
    prepared = set(files_below(os.path.join(scratch, "music")))
    if not sandbox_works(scratch):
        print("monkey: skipped, no private mount namespace here (unshare -m)")
        return 77
    xvfb, display_name = start_display()
    proc = None
    history = []
    try:
        proc = start_program(scratch, program, display_name)
        driver = Driver(display_name, args.seed)
        # Output folders to type: new ones, one of the sources' own, one that cannot be
        # written (the sandbox's), a relative one.
        driver.folders = [os.path.join(scratch, "out"), os.path.join(scratch, "out", "new", "deep"),
                          os.path.join(scratch, "music", "Albums"), "/usr/share", "relative"]
        window = driver.wait_main(60)
        driver.home_size = driver.geometry(window)[2:]
        for number in range(1, args.actions + 1):
            window = driver.main_window() or window
            try:
                history.append(driver.act(window))
            except Exception as error:  # a window that went away between look and act
                history.append("lost window (%s)" % error)
            if args.verbose:
                print("%d: %s" % (number, history[-1]))
            history = history[-15:]
            time.sleep(driver.rng.choice([0.0, 0.02, 0.05, 0.1]))
            if proc.poll() is not None:
                raise Failure("the program ended (status %s) after action %d" %
                              (proc.returncode, number))
            if not driver.ping(window):
                # Where the main thread is, and whether it is slow or stuck.
                stacks = main_thread_stack(proc.pid)
                start = time.time()
                late = driver.ping(window, 60)
                raise Failure("no answer within %g s after action %d (%s)\n%s" % (
                    PING_TIMEOUT, number, "it answered %.1f s later" % (time.time() - start)
                    if late else "none 60 s later either", stacks))
        # Once the actions stop, the program idles (a batch may still end meanwhile).
        time.sleep(2)
        before, start = cpu_seconds(proc.pid), time.time()
        time.sleep(3)
        share = (cpu_seconds(proc.pid) - before) / (time.time() - start)
        if args.shot:
            subprocess.run(["import", "-display", display_name, "-window", "root", args.shot])
        if share > 0.5:
            raise Failure("the idle program keeps %.0f %% of a processor busy" % (share * 100))
        history.append("close")
        status = end_normally(driver, proc, window)
        if status != 0:
            raise Failure("the program ended with status %s when asked to close" % status)
        outputs, trashed, (track, album) = check_files(scratch, prepared,
                                                       kwinfo_of(args.testcoder))
        print("monkey: %d actions, seed %d, passed (%d outputs, %d files replaced, %d with a "
              "track gain, %d with an album gain; stand-in for %s)" % (
                  args.actions, args.seed, outputs, trashed, track, album,
                  ", ".join(stand_ins) or "none"))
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
    parser.add_argument("--verbose", action="store_true", help="prints every action")
    parser.add_argument("--keep", action="store_true",
                        help="leave the scratch folder (sources, outputs, trash) in place")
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
        if args.keep:
            print("monkey: the run's folder is kept: " + scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
