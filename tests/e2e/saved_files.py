#!/usr/bin/env python3
"""Checks files the program saved against the DL animation they came from, reading both
from outside the program: the DL file by its own layout, GIF files by their blocks.

  saved_files.py raw DL FIRST FILE...   each FILE holds the stored bytes of frame FIRST, FIRST+1, ...
  saved_files.py rgb DL FIRST FILE...   each FILE (raw RGB, 8 bits each) shows that frame's picture
  saved_files.py gif FILE               prints "<version> interlaced|progressive transparent=<i>|none"
"""
import struct
import sys

SCREEN_START = 815
SCREEN_BYTES = 64000
# Picture format: width, height, pictures per screen, grid columns.
FORMATS = {0: (320, 200, 1, 1), 1: (160, 100, 4, 2), 2: (80, 50, 16, 4)}


class Animation:
    def __init__(self, path):
        data = open(path, "rb").read()
        if data[0] != 2:
            raise SystemExit(f"{path}: not a version 2 DL file")
        self.data = data
        self.width, self.height, self.per_screen, self.columns = FORMATS[data[1]]
        (words,) = struct.unpack_from("<I", data, 43)
        self.palette = [tuple((data[47 + 3 * i + c] & 63) * 255 // 63 for c in range(3)) for i in range(256)]
        play = struct.unpack_from(f"<{words}H", data, len(data) - 2 * words)
        # The picture each frame shows; a pause frame shows the picture before it and has no data.
        self.frames = []
        i = 0
        while i < len(play):
            if play[i] == 0xFFFF:
                self.frames.append((self.frames[-1][0] if self.frames else None, False))
                i += 2
            else:
                self.frames.append((play[i], True))
                i += 1

    def picture(self, number):
        """The picture's own bytes: its rows taken at the screen's 320-byte stride."""
        slot = number % self.per_screen
        start = (SCREEN_START + number // self.per_screen * SCREEN_BYTES
                 + slot // self.columns * self.height * 320 + slot % self.columns * self.width)
        return b"".join(self.data[start + r * 320:start + r * 320 + self.width] for r in range(self.height))

    def frame_picture(self, frame):
        number, stored = self.frames[frame - 1]
        return self.picture(number), stored


def check_raw(animation, first, files):
    for n, path in enumerate(files):
        picture, stored = animation.frame_picture(first + n)
        got = open(path, "rb").read()
        want = picture if stored else b""
        if got != want:
            differ = sum(a != b for a, b in zip(got, want)) + abs(len(got) - len(want))
            raise SystemExit(f"{path}: {len(got)} bytes, not frame {first + n}'s own {len(want)} "
                             f"({differ} bytes differ)")


def cell(colour):
    return tuple(v >> 3 for v in colour)


def check_rgb(animation, first, files):
    for n, path in enumerate(files):
        picture, _ = animation.frame_picture(first + n)
        got = open(path, "rb").read()
        if len(got) != 3 * len(picture):
            raise SystemExit(f"{path}: {len(got) // 3} pixels, not {len(picture)}")
        # The saver's palette keeps each colour's 5-5-5 cell.
        wrong = sum(cell(got[3 * i:3 * i + 3]) != cell(animation.palette[p]) for i, p in enumerate(picture))
        if wrong:
            raise SystemExit(f"{path}: {wrong} pixels differ from frame {first + n}")


def describe_gif(path):
    data = open(path, "rb").read()
    version = data[:6].decode("ascii", "replace")
    at = 13
    if data[10] & 0x80:
        at += 3 * (2 << (data[10] & 7))
    transparent = "none"
    while at < len(data):
        if data[at] == 0x21:  # extension: label, then sub-blocks
            if data[at + 1] == 0xF9 and data[at + 3] & 1:
                transparent = str(data[at + 6])
            at += 2
            while data[at]:
                at += data[at] + 1
            at += 1
        elif data[at] == 0x2C:  # image descriptor; its packed byte is the tenth
            order = "interlaced" if data[at + 9] & 0x40 else "progressive"
            return f"{version} {order} transparent={transparent}"
        else:
            break
    raise SystemExit(f"{path}: no image in the GIF")


def main(argv):
    if len(argv) >= 3 and argv[1] == "gif":
        print(describe_gif(argv[2]))
    elif len(argv) >= 5 and argv[1] in ("raw", "rgb"):
        check = check_raw if argv[1] == "raw" else check_rgb
        check(Animation(argv[2]), int(argv[3]), argv[4:])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
