#!/usr/bin/python3
"""The Windows program and kwinfo under Wine, on a virtual display, as a user runs them.

  wine_program_test.py BUILD_WINDOWS_DIR WORK_DIR

Uses the Wine prefix of WINEPREFIX. The portable folder is copied to a path with a blank
and a non-ASCII letter; testcoder.exe copies stand in for every coder. Checks: kwinfo lists
a folder of awkward names exactly as the Linux kwinfo does; a settings record in the Linux
form (UTF-8 texts) is read, and the program writes it back in the Windows form (the ANSI code
page) with "\\" paths; a second instance is refused; a missing coder is reported; the
Linux program reads the record the Windows one wrote; the player's Play button sounds a WAV
file on a private PulseAudio null sink; and a batch of awkward names reaches lame.exe
argument by argument with no variable in its environment. Exit status 0 when all hold.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import time
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "program"))
import xdriver  # noqa: E402  (the window helpers of the Linux end-to-end tests)
from Xlib import X, display  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

TITLE = "Kestrelwave v2.6"
FINISHED_TITLE = "Выполнено! - Kestrelwave v2.6"
NAMES = ["it's 100% ^& more.wav", "%PATH% ^^ && !x! (y).wav", " two  blanks .wav",
         "Grüße Жук 東京.wav"]
RECORD_SIZE = 10310
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def write_wav(path, seconds):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(bytes(int(44100 * seconds) * 4))


def text_field(data):
    return data + b" " * (1024 - len(data))


def linux_record(last_folder, mp3_command_line):
    """A record as the Linux build writes it: texts in UTF-8."""
    record = bytearray(RECORD_SIZE)
    record[0:18] = bytes.fromhex("02 01 00 01 40 03 00 46 40 00 01 3C 00 03 03 01 08 02")
    record[50:58] = struct.pack("<hhhh", 40, 30, 900, 700)
    record[70:1094] = text_field(last_folder.encode("utf-8"))
    record[1094:2118] = text_field(b"kept as read")  # reserved
    record[3142:4166] = text_field(mp3_command_line.encode("utf-8"))
    return bytes(record)


def field_text(record, offset):
    return record[offset:offset + 1024].split(b"\0")[0].strip(b" ")


class Session:
    def __init__(self, out, work):
        self.out = out
        self.work = work
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            stdout=subprocess.PIPE)
        number = self.xvfb.stdout.readline().decode().strip()
        self.display_name = ":" + number
        os.environ["DISPLAY"] = self.display_name
        self.x = display.Display(self.display_name)

    def close(self):
        self.xvfb.kill()
        self.xvfb.wait()

    def find(self, title):
        return xdriver.find(self.x, title)

    def wait_for(self, title, seconds=90, not_id=None):
        found = []

        def present():
            found[:] = [w for w in self.find(title) if w.id != not_id]
            return bool(found)

        return found[0].id if xdriver.wait_for(present, seconds) else None

    def driver(self, *arguments):
        return subprocess.run([sys.executable, os.path.join(SOURCE, "tests", "program", "xdriver.py"),
                               *arguments], check=False).returncode

    def click(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()
        time.sleep(0.2)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()
        time.sleep(0.5)

    def pictures(self, window_id, colour, band_top=0, band_height=50):
        """Where the window's pictures show a colour in a band of rows (by default the
        toolbar's), as (left, right, y) spans from left to right in screen coordinates: under
        Wine the window's widgets are not X windows, so a button is found by the colour its
        picture is filled with."""
        window = self.x.create_resource_object("window", window_id)
        origin = window.translate_coords(self.x.screen().root, 0, 0)
        left, top = -origin.x, -origin.y + band_top
        width, height = window.get_geometry().width, band_height
        image = self.x.screen().root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF).data
        wanted = bytes.fromhex(colour.lstrip("#"))[::-1]  # the server's pixels are BGRX

        def near(x, y):
            i = (y * width + x) * 4
            return sum(abs(a - b) for a, b in zip(image[i:i + 3], wanted)) < 40

        spans = []
        for x in range(width):
            rows = [y for y in range(height) if near(x, y)]
            if not rows:
                continue
            if spans and x - spans[-1][1] <= 3:
                spans[-1][1] = x
                spans[-1][2] += rows
            else:
                spans.append([x, x, rows])
        return [(left + a, left + b, top + sorted(rows)[len(rows) // 2])
                for a, b, rows in spans if b - a >= 3]

    def screenshot(self, name):
        """The whole screen as a PNG in the build folder, for a look afterwards."""
        root = self.x.screen().root
        geometry = root.get_geometry()
        width, height = geometry.width, geometry.height
        data = root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data
        rgb = bytearray(width * height * 3)  # from the server's BGRX pixels
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(os.path.join(self.out, name), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def left_right_centre(span):
    return (span[0] + span[1]) // 2


def answer(session, process):
    """Presses Return in the message box until its program ends (a key that comes before
    the box takes input is lost); the program's exit code, or None."""
    for _ in range(12):
        session.driver("enter", "Kestrelwave")
        try:
            return process.wait(10)
        except subprocess.TimeoutExpired:
            continue
    return None


def ended(process, seconds=90):
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        return None


def start(program, folder, environment=None, arguments=()):
    return subprocess.Popen(["wine", program, *arguments], cwd=folder, env=environment,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    out, work = sys.argv[1], sys.argv[2]
    coder = os.path.join(out, "build", "bin", "testcoder.exe")
    folder = os.path.join(work, "Kestrel Wave Ü")
    shutil.copytree(os.path.join(out, "kestrelwave"), folder)
    codec = os.path.join(folder, "codec")
    # The coder names come from the program's own format table.
    coders = subprocess.run(["wine", os.path.join(folder, "kwinfo.exe"), "--coders"], check=True,
                            capture_output=True, text=True).stdout.split()
    check(len(coders) > 0, "kwinfo.exe names the coders")
    check({"opusenc", "opusdec"} <= set(coders), f"the Opus coders get stand-ins too: {coders}")
    for name in coders:
        shutil.copy(coder, os.path.join(codec, name + ".exe"))
    with open(os.path.join(codec, "testcoder.cfg"), "w") as config:
        config.write("record=1\nbytes=3000\ndelay_ms=20\n")
    music = os.path.join(work, "music Grüße")
    os.makedirs(music)
    for index, name in enumerate(NAMES):
        write_wav(os.path.join(music, name), 1 + index)

    # kwinfo lists the folder as the Linux build's kwinfo does.
    listing = subprocess.run(["wine", os.path.join(folder, "kwinfo.exe"), windows_path(music)],
                             capture_output=True, check=False)
    rows = listing.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    check(listing.returncode == 0, "kwinfo.exe lists the folder")
    for name in NAMES:
        check(("\n" + rows).count("\n" + name + "\t") == 1, f"kwinfo.exe lists {name!r}")
    linux_kwinfo = os.path.join(SOURCE, "build", "bin", "kwinfo")
    if os.access(linux_kwinfo, os.X_OK):
        linux = subprocess.run([linux_kwinfo, music], capture_output=True, check=False)
        check(rows == linux.stdout.decode("utf-8"), "kwinfo.exe and the Linux kwinfo give the same rows")

    session = Session(out, work)
    try:
        run_program(session, folder, music)
        run_preview(session, folder)
        run_batch(session, folder, music)
    finally:
        session.close()
    if failures:
        print(f"{len(failures)} check(s) failed under Wine", file=sys.stderr)
        return 1
    return 0


def run_program(session, folder, music):
    program = os.path.join(folder, "kestrelwave.exe")
    settings = os.path.join(folder, "kstrlwav.cfg")
    music_path = windows_path(music) + "\\"
    with open(settings, "wb") as f:
        f.write(linux_record(music_path, "-V 2 --tt Grüße"))

    first = start(program, folder)
    check(session.wait_for(TITLE) is not None, "the program starts with a settings record in the Linux form")

    # A second instance is refused with its message and leaves the first running.
    second = start(program, folder)
    message = session.wait_for("Kestrelwave")
    check(message is not None, "a second instance shows its message")
    session.screenshot("wine-second-instance.png")
    check(answer(session, second) not in (None, 0), "the second instance ends")
    check(first.poll() is None, "the first instance keeps running")

    # A second start with a folder hands it over the local socket and ends without a message.
    handed = start(program, folder, arguments=[music_path])
    handed_code = ended(handed, 60)
    if handed_code is None:
        answer(session, handed)
    check(handed_code == 0, "a second start with a folder hands it to the running window")
    check(first.poll() is None, "the first instance keeps running after the hand-over")

    session.screenshot("wine-main-window.png")
    session.driver("close", TITLE)
    check(ended(first) == 0, "the program ends when its window closes")
    with open(settings, "rb") as f:
        saved = f.read()
    check(len(saved) == RECORD_SIZE, "the settings file is written at close")
    check(saved[0:2] == b"\x02\x01", "tab 2 and Russian come back")
    check(saved[16] == 8, "the Flac level comes back")
    check(field_text(saved, 70) == music_path.encode("cp1252"),
          "the last folder is written with '\\' in the ANSI code page: " + repr(field_text(saved, 70)))
    check(field_text(saved, 3142) == "-V 2 --tt Grüße".encode("cp1252"),
          "the Mp3 command line is written in the ANSI code page: " + repr(field_text(saved, 3142)))
    check(field_text(saved, 1094) == b"kept as read", "a reserved field is written back as read")

    # The record the Windows program wrote, read by the Linux program.
    linux_program = os.path.join(SOURCE, "build", "bin", "kestrelwave")
    if os.access(linux_program, os.X_OK):
        linux_folder = os.path.join(session.work, "linux")
        os.makedirs(os.path.join(linux_folder, "codec"))
        os.makedirs(os.path.join(linux_folder, "run"), mode=0o700)
        shutil.copy(linux_program, linux_folder)
        # The Linux program's required coders: the first six the Linux kwinfo names.
        linux_coders = subprocess.run([os.path.join(SOURCE, "build", "bin", "kwinfo"), "--coders"],
                                      check=True, capture_output=True, text=True).stdout.split()
        for tool in linux_coders[:6]:
            with open(os.path.join(linux_folder, "codec", tool), "w") as f:
                f.write("#!/bin/sh\n")
        shutil.copy(settings, linux_folder)
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=linux_folder,
                           XDG_RUNTIME_DIR=os.path.join(linux_folder, "run"))
        linux = subprocess.Popen([os.path.join(linux_folder, "kestrelwave")], cwd=linux_folder,
                                 env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check(session.wait_for(TITLE) is not None, "the Linux program starts with the Windows record")
        session.driver("close", TITLE)
        check(ended(linux) == 0, "the Linux program ends")
        with open(os.path.join(linux_folder, "kstrlwav.cfg"), "rb") as f:
            back = f.read()
        check(back[0:2] == b"\x02\x01" and back[16] == 8, "the Linux program keeps the Windows options")
        # Code-page bytes that are not UTF-8 read as U+FFFD there; ASCII stays as it was.
        check(field_text(back, 3142) == "-V 2 --tt Gr\ufffd\ufffde".encode("utf-8"),
              "the Linux program reads the code-page text as documented: " + repr(field_text(back, 3142)))

    # A missing coder: one message with the Windows path, and no window.
    os.remove(os.path.join(folder, "codec", "lame.exe"))
    missing = start(program, folder)
    check(session.wait_for("Kestrelwave") is not None, "a missing coder is reported")
    session.screenshot("wine-missing-coder.png")
    check(answer(session, missing) not in (None, 0), "the program ends after the message")
    check(not session.find(TITLE), "no main window without the coder")


def write_tone(path, seconds, frequency=440):
    """A loud stereo sine, so what the sound server plays can be told from silence."""
    frames = bytearray()
    for i in range(int(44100 * seconds)):
        value = int(20000 * math.sin(2 * math.pi * frequency * i / 44100))
        frames += struct.pack("<hh", value, value)
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(bytes(frames))


class SoundServer:
    """PulseAudio with one null sink, private to the test; Wine's sound driver plays to it."""

    def __init__(self, work):
        self.socket = os.path.join(work, "sound", "native")
        os.makedirs(os.path.dirname(self.socket), exist_ok=True)
        self.environment = dict(os.environ, PULSE_SERVER="unix:" + self.socket)
        self.environment.pop("PULSE_COOKIE", None)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", "module-null-sink sink_name=kwtest",
             "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.ready = xdriver.wait_for(lambda: subprocess.run(
            ["pactl", "info"], env=self.environment, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0, 30)

    def record(self, seconds):
        """What the null sink plays during the next seconds, as 16-bit stereo samples."""
        parec = subprocess.Popen(["parec", "-d", "kwtest.monitor", "--format=s16le", "--rate=44100",
                                  "--channels=2", "--latency-msec=20"],
                                 env=self.environment, stdout=subprocess.PIPE)
        wanted = int(44100 * seconds) * 4
        raw = b""
        while len(raw) < wanted:
            chunk = parec.stdout.read(wanted - len(raw))
            if not chunk:
                break
            raw += chunk
        parec.kill()
        parec.wait()
        return struct.unpack(f"<{len(raw) // 2}h", raw[:len(raw) // 2 * 2])

    def close(self):
        self.process.kill()
        self.process.wait()


def player_buttons(session, window):
    """The player's buttons, left to right (Play first): its blue pictures below the toolbar,
    once they are drawn."""
    found = []

    def drawn():
        found[:] = session.pictures(window, "#2d5f8f", 50, 250)
        return bool(found)

    xdriver.wait_for(drawn, 30)
    return found


def run_preview(session, folder):
    """Plays a WAV file from the list through the player's Play button: the Windows build
    plays it with the system's sound playback, which Wine hands to the sound server."""
    server = SoundServer(session.work)
    try:
        if not check(server.ready, "the sound server for the preview starts"):
            return
        shutil.copy(os.path.join(session.out, "build", "bin", "testcoder.exe"),
                    os.path.join(folder, "codec", "lame.exe"))
        tunes = os.path.join(session.work, "preview Жук")
        os.makedirs(tunes)
        write_tone(os.path.join(tunes, "tone.wav"), 6)
        record = bytearray(linux_record(windows_path(tunes) + "\\", ""))
        record[0:2] = b"\x01\x00"  # tab 1, English
        with open(os.path.join(folder, "kstrlwav.cfg"), "wb") as f:
            f.write(record)
        # Started with the file, the program lists its folder with the file's row selected,
        # where Play starts.
        program = start(os.path.join(folder, "kestrelwave.exe"), folder, server.environment,
                        [windows_path(os.path.join(tunes, "tone.wav"))])
        window = session.wait_for(TITLE)
        if not check(window is not None, "the program starts for a preview"):
            program.kill()
            return
        # The player's four buttons are its first pictures below the toolbar; Play is the first.
        buttons = player_buttons(session, window)
        if not check(len(buttons) >= 4, f"the player shows its buttons: {buttons}"):
            session.screenshot("wine-player.png")
            program.kill()
            return
        session.click(left_right_centre(buttons[0]), buttons[0][2])
        playing_title = "tone.wav (0:00:06) - " + TITLE
        playing = session.wait_for(playing_title, 30)
        session.screenshot("wine-preview.png")
        check(playing is not None, "the title shows the file playing")
        samples = server.record(1.0)
        loud = sum(1 for v in samples if abs(v) > 8000)
        # A 440 Hz tone crosses zero 880 times a second in each channel.
        crossings = sum(1 for a, b in zip(samples[0::2], samples[2::2]) if (a < 0) != (b < 0))
        check(len(samples) == 88200 and loud > len(samples) // 4 and 700 < crossings < 1100,
              f"the sound server plays the tone: {len(samples)} samples, {loud} loud, "
              f"{crossings} zero crossings")
        session.driver("close", playing_title if playing else TITLE)
        check(ended(program) == 0, "the program ends while the preview plays")
        run_decoder_preview(session, folder, tunes, server)
    finally:
        server.close()


def write_mp3(path, frames):
    """Silent MPEG-1 Layer III frames, 128 kbps at 44100 Hz: enough for the probe to list."""
    with open(path, "wb") as f:
        f.write((bytes.fromhex("FFFB9000") + bytes(413)) * frames)


def run_decoder_preview(session, folder, tunes, server):
    """An MP3 row is played by madplay.exe, started by CreateProcess with the exact command
    line and an empty environment; closing the window ends it."""
    with open(os.path.join(folder, "codec", "madplay.cfg"), "w") as config:
        config.write("record=1\nmode=hang\n")
    calls = os.path.join(folder, "codec", "calls")
    shutil.rmtree(calls, ignore_errors=True)
    song = os.path.join(tunes, "song & ^%x%.mp3")
    write_mp3(song, 200)
    program = start(os.path.join(folder, "kestrelwave.exe"), folder, server.environment,
                    [windows_path(song)])
    window = session.wait_for(TITLE)
    if not check(window is not None, "the program starts for an MP3 preview"):
        program.kill()
        return
    buttons = player_buttons(session, window)
    if not check(bool(buttons), f"the player shows its buttons: {buttons}"):
        program.kill()
        return
    play = buttons[0]
    session.click(left_right_centre(play), play[2])
    playing_title = "song & ^%x%.mp3 (0:00:05) - " + TITLE
    playing = session.wait_for(playing_title, 30)
    check(playing is not None, "the title shows the MP3 playing")
    recorded = [name for name in (os.listdir(calls) if os.path.isdir(calls) else [])
                if name.startswith("madplay-") and name.endswith(".args")]
    arguments, environment = [], ["none recorded"]
    if recorded:
        with open(os.path.join(calls, recorded[0]), "rb") as f:
            arguments = [a.decode("utf-8") for a in f.read().split(b"\0")[1:-1]]
        with open(os.path.join(calls, recorded[0][:-5] + ".env"), "rb") as f:
            environment = [v.decode("utf-8").split("=", 1)[0].upper() for v in f.read().split(b"\0")[:-1]]
    check(arguments == ["-Q", windows_path(song)], f"madplay.exe received -Q and the file exactly: {arguments}")
    check(not {"PULSE_SERVER", "PATH", "TEMP", "USERPROFILE"} & set(environment),
          f"no variable of the program reaches madplay.exe: {environment}")
    session.driver("close", playing_title if playing else TITLE)
    check(ended(program) == 0, "the program ends while madplay.exe plays")
    check(xdriver.wait_for(lambda: not players_running(), 30), "closing the window ends madplay.exe")
    os.remove(os.path.join(folder, "codec", "madplay.cfg"))


def players_running():
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"madplay.exe" in f.read():
                    found.append(pid)
        except OSError:
            pass
    return found


def run_batch(session, folder, music):
    """Encodes every listed file to MP3 through the window, with every coder a stand-in."""
    shutil.copy(os.path.join(session.out, "build", "bin", "testcoder.exe"),
                os.path.join(folder, "codec", "lame.exe"))
    record = bytearray(linux_record(windows_path(music) + "\\", ""))
    record[0:2] = b"\x01\x00"  # tab 1, English
    with open(os.path.join(folder, "kstrlwav.cfg"), "wb") as f:
        f.write(record)
    # The second settings file of the runs before keeps their filter (the MP3 preview's).
    if os.path.exists(os.path.join(folder, "kestrelwave.ini")):
        os.remove(os.path.join(folder, "kestrelwave.ini"))
    shutil.rmtree(os.path.join(folder, "codec", "calls"), ignore_errors=True)
    program = start(os.path.join(folder, "kestrelwave.exe"), folder,
                    dict(os.environ, KW_MUST_NOT_REACH_CODERS="1"))
    window = session.wait_for(TITLE)
    if not check(window is not None, "the program starts for a batch"):
        return
    time.sleep(2)
    # The first orange picture is the Mp3 encode button, the first green one the tick of
    # All files (the filter buttons come after both).
    mp3 = session.pictures(window, "#e8772e")
    all_files = session.pictures(window, "#3aa655")
    if not check(mp3 and all_files and all_files[0][0] < (mp3[1][0] if len(mp3) > 1 else 10**6),
                 f"the toolbar shows the Mp3 and All files buttons: {mp3} {all_files}"):
        session.screenshot("wine-toolbar.png")
        return
    for button in (all_files[0], mp3[0]):
        session.click(left_right_centre(button), button[2])
    finished = session.wait_for(FINISHED_TITLE, 120)
    session.screenshot("wine-batch.png")
    check(finished is not None, "the batch of awkward names finishes")
    calls = {}
    calls_folder = os.path.join(folder, "codec", "calls")
    for name in sorted(os.listdir(calls_folder)) if os.path.isdir(calls_folder) else []:
        if name.startswith("lame-") and name.endswith(".args"):
            with open(os.path.join(calls_folder, name), "rb") as f:
                arguments = [a.decode("utf-8") for a in f.read().split(b"\0")[1:-1]]
            with open(os.path.join(calls_folder, name[:-5] + ".env"), "rb") as f:
                environment = [v.decode("utf-8") for v in f.read().split(b"\0")[:-1]]
            calls[arguments[-2] if len(arguments) >= 2 else name] = (arguments, environment)
    listed = windows_path(music) + "\\"
    for name in NAMES:
        source = listed + name
        # lame writes under the job's hidden work name beside its output.
        expected = ["--preset", "extreme", "--silent", "--priority", source]
        arguments, environment = calls.get(source, ([], []))
        work = arguments[-1] if arguments else ""
        check(arguments[:-1] == expected and work.startswith(listed + ".kw-") and
              work.endswith("-" + name[:-4] + ".mp3"), f"lame.exe received {name!r} exactly: {arguments}")
        names = [v.split("=", 1)[0].upper() for v in environment]
        check(not {"KW_MUST_NOT_REACH_CODERS", "PATH", "TEMP", "USERPROFILE"} & set(names),
              f"no variable of the program reaches lame.exe: {names}")
        # The stand-in writes no audio: the output check fails it, and nothing it wrote stays.
        check(not os.path.exists(os.path.join(music, name[:-4] + ".mp3")),
              f"{name[:-4]}.mp3, no audio, is not given its name")
    left = [n for n in os.listdir(music) if n.startswith(".kw-")]
    check(not left, f"no work file is left: {left}")
    # The conversion area holds the window open; the prefix is ended afterwards.
    program.kill()


if __name__ == "__main__":
    sys.exit(main())
