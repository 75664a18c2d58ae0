#!/usr/bin/env python3
"""Replays a recording headless and holds its trace beside the recorded run's:

    replay_check.py PLAYER RECORDING RECORDED_TRACE RECORDED_WRITABLE WORK [--whole] [-- OPTION...]

The replay, with no option but the recording (and the OPTIONs after --, such as the
promotion server's address, which a recording never carries), must give the recorded run's
every scene change, sound, music and store write on the same frame; a stored value that
names the writable folder names the replay's own. Then (unless --whole) the
recording is cut after each line from its options line on, as a crash would leave it, and
each cut must replay (exit 0) to exactly the full replay's events up to the frame of its
last line.
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

FRAME = 1.0 / 30
INPUT = ("down", "move", "up", "back", "background", "foreground", "java")


def observable(path, writable):
    """What a person would notice of a run: scenes, sounds, music, store writes, by frame."""
    events = []
    folder = os.path.realpath(writable)
    for line in open(path):
        e = json.loads(line)
        kind = e["kind"]
        if kind in ("scene", "store") or kind.startswith("effect") or kind.startswith("music"):
            value = e.get("value", "").replace(folder, "WRITABLE")
            events.append((round(e["t"] / FRAME), kind, e["name"], value))
    return events


def replay(player, script, trace, extra):
    writable = tempfile.mkdtemp()
    try:
        run = subprocess.run([player, "--headless", "--script", script, "--trace", trace,
                              "--writable", writable, *extra], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"replaying {script} exited {run.returncode}: {run.stderr}")
        return observable(trace, writable)
    finally:
        shutil.rmtree(writable)


def last_frame(lines):
    """The frame a replay of these lines ends on: their waits, and one more for input last."""
    frames, last = 0, None
    for line in lines:
        words = line.split("#")[0].split() if not line.startswith("java") else line.split()
        if not words:
            continue
        last = words[0]
        if last == "wait":
            frames += round(float(words[1]) / FRAME)
    return frames + (1 if last in INPUT else 0)


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"event {i}: {x} against {y}"
    return f"{len(a)} events against {len(b)}"


def main():
    args = sys.argv[1:]
    extra = args[args.index("--") + 1:] if "--" in args else []
    args = args[: args.index("--")] if "--" in args else args
    player, recording, recorded, recorded_writable, work = args[:5]
    whole = "--whole" in args[5:]
    os.makedirs(work, exist_ok=True)
    full = replay(player, recording, f"{work}/replay.jsonl", extra)
    want = observable(recorded, recorded_writable)
    if full != want:
        sys.exit(f"the replay differs from the recorded run: {first_difference(full, want)}")
    if whole:
        print(f"replay equal in {len(full)} events")
        return
    lines = open(recording).read().splitlines(keepends=True)
    start = next(i for i, line in enumerate(lines) if line.startswith("# options:"))

    def replay_cut(cut):
        path = f"{work}/cut-{cut}.script"
        with open(path, "w") as out:
            out.writelines(lines[:cut])
        return replay(player, path, f"{work}/cut-{cut}.jsonl", extra)

    # The cuts are independent runs, each with a writable folder of its own: side by side.
    cuts = range(start + 1, len(lines) + 1)
    workers = max(1, min(8, int(os.environ.get("GV_JOBS", os.cpu_count() or 1))))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        replays = list(pool.map(replay_cut, cuts))
    for cut, got in zip(cuts, replays):
        end = last_frame(lines[:cut])
        upto = [e for e in full if e[0] <= end]
        if got != upto:
            sys.exit(f"cut after line {cut} (frame {end}): {first_difference(got, upto)}")
    print(f"replay equal in {len(full)} events; {len(lines) - start} cuts replay to their line")


if __name__ == "__main__":
    main()
