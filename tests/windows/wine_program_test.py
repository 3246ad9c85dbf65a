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
from Xlib import display  # noqa: E402

TITLE = "Kestrelwave v2.6"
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

    def screenshot(self, name):
        """For a look afterwards, where ImageMagick is installed."""
        if shutil.which("import"):
            subprocess.run(["import", "-display", self.display_name, "-window", "root",
                            os.path.join(self.out, name)], check=False, stderr=subprocess.DEVNULL)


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
    session.driver("enter", "Kestrelwave")
    check(second.wait(90) != 0, "the second instance ends")
    check(first.poll() is None, "the first instance keeps running")

    session.screenshot("wine-main-window.png")
    session.driver("close", TITLE)
    check(first.wait(90) == 0, "the program ends when its window closes")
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
        check(linux.wait(90) == 0, "the Linux program ends")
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
    session.driver("enter", "Kestrelwave")
    check(missing.wait(90) != 0, "the program ends after the message")
    check(not session.find(TITLE), "no main window without the coder")


if __name__ == "__main__":
    sys.exit(main())
