"""Checks the headless runs share: a run's trace, its key events in order, its photos.

The run scripts (scene_run.sh, photo_run.sh, hotel_run.sh, story_run.sh) import it with
their own folder on sys.path.
"""
import json
import os
import struct

PNG = b"\x89PNG\r\n\x1a\n"


def load(path):
    return [json.loads(line) for line in open(path)]


def expect_in_order(events, expect, tolerance=0.05):
    """Each "SECONDS KIND [NAME]" line of the EXPECT file ('#' comments) must come in the
    trace after the one before, within `tolerance` seconds of its time."""
    at = 0
    for number, line in enumerate(open(expect), 1):
        line = line.split("#")[0].split()
        if not line:
            continue
        seconds, kind, name = float(line[0]), line[1], (line[2] if len(line) > 2 else "")
        while at < len(events) and not (events[at]["kind"] == kind and events[at]["name"] == name):
            at += 1
        assert at < len(events), f"{expect}:{number}: no {kind} {name} after the one before"
        got = events[at]["t"]
        assert abs(got - seconds) <= tolerance, \
            f"{expect}:{number}: {kind} {name} at {got} s, not {seconds} s"
        at += 1


def is_png(path):
    with open(path, "rb") as picture:
        return picture.read(8) == PNG


def gallery_photos(folder, size=(640, 960)):
    """The photos in a gallery folder, each checked to be a PNG of the frame's size."""
    saved = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    for name in saved:
        with open(os.path.join(folder, name), "rb") as picture:
            head = picture.read(24)
        assert head[:8] == PNG and head[12:16] == b"IHDR", f"{name} is no PNG"
        assert struct.unpack(">II", head[16:24]) == size, f"{name} is not {size[0]} x {size[1]}"
    return saved
