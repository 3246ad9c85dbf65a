#!/usr/bin/python3
"""The Windows program and kwinfo under Wine, on a virtual display, as a user runs them.

  wine_program_test.py BUILD_WINDOWS_DIR WORK_DIR

Uses the Wine prefix of WINEPREFIX. The portable folder is copied to a path with a blank
and a non-ASCII letter; testcoder.exe copies stand in for every coder. Checks: kwinfo lists
a folder of awkward names exactly as the Linux kwinfo does; a settings record in the Linux
form (UTF-8 texts) is read, and the program writes it back in the Windows form (the ANSI code
page) with "\\" paths; a second instance is refused; a missing coder is reported; and the
Linux program reads the record the Windows one wrote. Exit status 0 when all hold.
"""
import os
import shutil
import struct
import subprocess
import sys
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "program"))
import xdriver  # noqa: E402  (the window helpers of the Linux end-to-end tests)
from Xlib import X, display  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

TITLE = "Kestrelwave v2.6"
FINISHED_TITLE = "Выполнено! - Kestrelwave v2.6"
CODERS = ["lame", "madplay", "mppenc", "mppdec", "oggenc2", "oggdec", "flac", "wavpack",
          "wvunpack", "mac", "takc", "ttaenc"]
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

    def toolbar_buttons(self, window_id):
        """The horizontal extents of what the toolbar draws, left to right: under Wine the
        window's widgets are not X windows, so the buttons are found by their pixels."""
        window = self.x.create_resource_object("window", window_id)
        origin = window.translate_coords(self.x.screen().root, 0, 0)
        left, top = -origin.x, -origin.y
        width = window.get_geometry().width
        image = self.x.screen().root.get_image(left, top + 2, width, 50, X.ZPixmap, 0xFFFFFFFF).data

        def pixel(x, y):
            i = (y * width + x) * 4
            return image[i:i + 3]

        background = pixel(5, 5)
        drawn = [any(sum(abs(a - b) for a, b in zip(pixel(x, y), background)) > 60 for y in range(50))
                 for x in range(width)]
        extents = []
        for x, dark in enumerate(drawn):
            if dark and extents and x - extents[-1][1] <= 3:
                extents[-1][1] = x
            elif dark:
                extents.append([x, x])
        return [(left + a, left + b, top + 27) for a, b in extents]

    def screenshot(self, name):
        """For a look afterwards, where ImageMagick is installed."""
        if shutil.which("import"):
            subprocess.run(["import", "-display", self.display_name, "-window", "root",
                            os.path.join(self.out, name)], check=False, stderr=subprocess.DEVNULL)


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


def start(program, folder, environment=None):
    return subprocess.Popen(["wine", program], cwd=folder, env=environment,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    out, work = sys.argv[1], sys.argv[2]
    coder = os.path.join(out, "build", "bin", "testcoder.exe")
    folder = os.path.join(work, "Kestrel Wave Ü")
    shutil.copytree(os.path.join(out, "kestrelwave"), folder)
    codec = os.path.join(folder, "codec")
    for name in CODERS:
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
        for tool in CODERS[:6]:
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


def run_batch(session, folder, music):
    """Encodes every listed file to MP3 through the window, with every coder a stand-in."""
    shutil.copy(os.path.join(session.out, "build", "bin", "testcoder.exe"),
                os.path.join(folder, "codec", "lame.exe"))
    record = bytearray(linux_record(windows_path(music) + "\\", ""))
    record[0:2] = b"\x01\x00"  # tab 1, English
    with open(os.path.join(folder, "kstrlwav.cfg"), "wb") as f:
        f.write(record)
    shutil.rmtree(os.path.join(folder, "codec", "calls"), ignore_errors=True)
    program = start(os.path.join(folder, "kestrelwave.exe"), folder,
                    dict(os.environ, KW_MUST_NOT_REACH_CODERS="1"))
    window = session.wait_for(TITLE)
    if not check(window is not None, "the program starts for a batch"):
        return
    time.sleep(2)
    buttons = session.toolbar_buttons(window)
    # Mp3 and its menu arrow, Flac and its arrow, Wav, All files, the five filters, Help.
    if not check(len(buttons) == 12, f"the toolbar shows its buttons: {buttons}"):
        session.screenshot("wine-toolbar.png")
        return
    all_files, mp3 = buttons[5], buttons[0]
    session.click((all_files[0] + all_files[1]) // 2, all_files[2])
    session.click((mp3[0] + mp3[1]) // 2, mp3[2])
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
        expected = ["--preset", "extreme", "--silent", "--priority", source, listed + name[:-4] + ".mp3"]
        arguments, environment = calls.get(source, ([], []))
        check(arguments == expected, f"lame.exe received {name!r} exactly: {arguments}")
        names = [v.split("=", 1)[0].upper() for v in environment]
        check(not {"KW_MUST_NOT_REACH_CODERS", "PATH", "TEMP", "USERPROFILE"} & set(names),
              f"no variable of the program reaches lame.exe: {names}")
        check(os.path.getsize(os.path.join(music, name[:-4] + ".mp3")) == 3000, f"{name[:-4]}.mp3 is written")
    # The conversion area holds the window open; the prefix is ended afterwards.
    program.kill()


if __name__ == "__main__":
    sys.exit(main())
