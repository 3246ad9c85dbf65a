#!/usr/bin/env python3
"""make-ico.py OUT.ico SIZE:PNG...: a Windows icon file holding the given PNG pictures as
they are (PNG entries, which Windows reads since Vista)."""
import struct
import sys


def main():
    out, entries = sys.argv[1], []
    for argument in sys.argv[2:]:
        size, path = argument.split(":", 1)
        with open(path, "rb") as f:
            entries.append((int(size), f.read()))
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory, images = b"", b""
    for size, data in entries:
        side = 0 if size >= 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        images += data
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + directory + images)


if __name__ == "__main__":
    main()
