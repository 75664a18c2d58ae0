#!/usr/bin/env python3
"""Checks from a run's trace that no voice line starts while another is still sounding:

    voice_overlap.py TRACE VOICE_TABLE SOUNDS_DIR

A voice line is a sound of the voice table; it sounds from its start for its file's real
length (decoded as the player decodes it), or until all effects are stopped. Where the game
plays two voices at once by design, the pair is allowed below, with the reason.
"""
import fnmatch
import subprocess
import sys

from run_checks import load

# (voice already sounding, voice starting over it): why the game does so.
ALLOWED = [
    ("expressions/e*.mp3", "*",
     "the characters' random voices run on their own timer over whatever else is said"),
    ("*", "expressions/e*.mp3",
     "the characters' random voices run on their own timer over whatever else is said"),
]
# A voice may still be fading in its last hundredths while the next begins.
SLACK = 0.05


def voice_names(table):
    names = set()
    for raw in open(table, encoding="utf-8"):
        fields = raw.split()
        if fields and not fields[0].startswith("#") and fields[0] != "speaker":
            names.add(fields[0])
    return names


def seconds_of(mp3):
    # ffmpeg honours the gapless header as the player's decoder does: the samples made.
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", mp3, "-f", "s16le", "-ac", "1",
                          "-ar", "44100", "-"], capture_output=True, check=True).stdout
    return len(raw) / 2 / 44100


def allowed(before, after):
    for first, second, _ in ALLOWED:
        if fnmatch.fnmatch(before, first) and fnmatch.fnmatch(after, second):
            return True
    return False


def overlaps(events, voices, length_of):
    """Every (earlier, later, start of later, end of earlier) where a voice starts over one
    still sounding."""
    sounding = []  # (name, start, end)
    found = []
    for e in events:
        if e["kind"] == "effect-stop-all":
            sounding = [(n, s, min(end, e["t"])) for n, s, end in sounding]
        if e["kind"] != "effect" or e["name"] not in voices:
            continue
        t = e["t"]
        for name, start, end in sounding:
            if end - SLACK > t and not allowed(name, e["name"]):
                found.append((name, e["name"], t, end))
        sounding = [v for v in sounding if v[2] > t] + [(e["name"], t, t + length_of(e["name"]))]
    return found


def main():
    trace, table, sounds = sys.argv[1:4]
    voices = voice_names(table)
    lengths = {}

    def length_of(name):
        if name not in lengths:
            lengths[name] = seconds_of(f"{sounds}/{name}")
        return lengths[name]

    events = load(trace)
    spoken = [e for e in events if e["kind"] == "effect" and e["name"] in voices]
    assert spoken, "the run played no voice line"
    found = overlaps(events, voices, length_of)
    for before, after, t, end in found:
        print(f"at {t:.3f} s {after} starts while {before} sounds until {end:.3f} s")
    assert not found, f"{len(found)} voice lines start over another"
    print(f"{len(spoken)} voice lines, none over another")


if __name__ == "__main__":
    main()
