#!/usr/bin/env python3
"""Plays a runner script in the player's window with xdotool, in step with the game.

    window_script.py WINDOW SCRIPT WINDOW_TRACE HEADLESS_TRACE OTHER_SEED_TRACE...

The window's game clock falls behind the wall clock whenever a frame is late, so sleeping
the script's waits lets input drift early against the game. Instead every command waits
for the last sound or scene change that came before it in the headless run of the same
script to show in the window's trace, and only then sleeps what is left of its wait, on
the game clock's measured pace (with a margin), so input comes later than headless, not
earlier. The game's own dice (sounds whose name or time another seed changes, such as a
character's random expressions and remarks) are no anchors: each OTHER_SEED_TRACE is the
same script run headless with another seed. Named points (@PATH) are where the headless
run aimed them, in order. Drags press, move one frame apart and release, as the runner's
do. Screen pixels are design units with y flipped: the window is 640 x 960 at the
display's origin.
"""
import json
import subprocess
import sys
import time

FRAME = 1.0 / 30
HEIGHT = 960
# Kinds that happen on the game's own clock, the same in every run of a script.
ANCHORS = ("scene", "effect", "effect-stop-all")
SEEN_WITHIN = 60.0  # wall seconds an anchor may take to show before the run is given up


def parse(path):
    commands = []
    for number, raw in enumerate(open(path), 1):
        words = []
        for word in raw.split():
            if word.startswith("#"):  # a '#' inside a node path is a tag, not a comment
                break
            words.append(word)
        if words:
            commands.append((number, words[0], words[1:]))
    return commands


def load(path):
    """A trace's events; a last line still being written is left for the next look."""
    with open(path) as trace:
        return [json.loads(line) for line in trace if line.endswith("\n") and line.strip()]


def steady_names(trace, other_seeds):
    """The (kind, name) of anchors that other seeds leave in place, at the same times."""
    def events(trace):
        return [(e["t"], e["kind"], e["name"]) for e in trace if e["kind"] in ANCHORS]
    ours, moved = events(trace), set()
    for other in other_seeds:
        moved |= set(ours).symmetric_difference(events(other))
    return {(kind, name) for _, kind, name in ours} - {(kind, name) for _, kind, name in moved}


def steady(trace, names):
    return [e for e in trace if (e["kind"], e["name"]) in names]


def frames(seconds):
    return round(seconds / FRAME)


class Driver:
    def __init__(self, window, headless, other_seeds, trace_path):
        self.window = window
        self.trace_path = trace_path
        self.names = steady_names(headless, other_seeds)
        self.anchors = [(e["t"], e["kind"], e["name"]) for e in steady(headless, self.names)]
        self.aims = [e["value"] for e in headless if e["kind"] == "script-point"]
        self.seen = []  # (wall, game) of every anchor met so far, for the clock's pace

    def pixel(self, x, y):
        return int(float(x) + 0.5), int(HEIGHT - float(y) + 0.5)

    def points(self, args, count):
        points, rest = [], list(args)
        for _ in range(count):
            if rest[0].startswith("@"):
                x, y = self.aims.pop(0).split()
                rest = rest[1:]
            else:
                x, y, rest = rest[0], rest[1], rest[2:]
            points.append(self.pixel(x, y))
        return points, rest

    def pace(self):
        """Game seconds per wall second so far (1 until there is enough to measure)."""
        if len(self.seen) < 2 or self.seen[-1][0] - self.seen[0][0] < 2:
            return 1.0
        (w0, g0), (w1, g1) = self.seen[0], self.seen[-1]
        return min(1.0, max(0.2, (g1 - g0) / (w1 - w0)))

    def wait_for(self, index, line):
        """Until the window's trace holds the headless run's anchor number `index`."""
        t, kind, name = self.anchors[index]
        nth = sum(1 for a in self.anchors[: index + 1] if a[1:] == (kind, name))
        deadline = time.monotonic() + SEEN_WITHIN
        while True:
            matching = [e for e in load(self.trace_path) if (e["kind"], e["name"]) == (kind, name)]
            if len(matching) >= nth:
                self.seen.append((time.monotonic(), matching[nth - 1]["t"]))
                return
            if time.monotonic() > deadline:
                sys.exit(f"line {line}: the window never reached {kind} {name} number {nth}"
                         f" (headless at {t} s)")
            time.sleep(0.02)

    def reach(self, game_time, line):
        """Sleeps until the window's game clock has surely passed `game_time`."""
        before = [i for i, a in enumerate(self.anchors) if frames(a[0]) <= frames(game_time)]
        left = game_time
        if before:
            self.wait_for(before[-1], line)
            left = game_time - self.anchors[before[-1]][0]
        if left > 0:
            time.sleep(left / self.pace() * 1.05 + 0.1)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True)

    def input(self, word, args, line):
        """The xdotool words for one input command, and the frames it takes."""
        if word in ("tap", "down", "move", "up"):
            [(x, y)], _ = self.points(args, 1)
            action = {"tap": ["click", 1], "down": ["mousedown", 1], "move": [],
                      "up": ["mouseup", 1]}[word]
            return ["mousemove", "--window", self.window, x, y, *action], 0
        if word == "drag":
            (a, b), rest = self.points(args, 2)
            steps = int(rest[0]) if rest else 10
            chain = ["mousemove", "--window", self.window, *a, "mousedown", 1]
            last = a
            for i in range(1, steps + 1):
                x = round(a[0] + (b[0] - a[0]) * i / steps)
                y = round(a[1] + (b[1] - a[1]) * i / steps)
                # A move to the pixel the pointer is on sends no event; a rub counts moves.
                if (x, y) == last:
                    y += 1 if i % 2 else -1
                last = (x, y)
                chain += ["sleep", f"{FRAME:.4f}", "mousemove", "--window", self.window, x, y]
            return chain + ["mouseup", 1], steps
        if word == "back":
            return ["key", "--window", self.window, "Escape"], 0
        sys.exit(f"line {line}: the window run cannot play '{word}'")

    def play(self, commands):
        clock = 0.0  # the headless run's clock when the command ran
        pending = []  # input of one headless frame, sent in one go as the runner posts it
        for line, word, args in commands:
            if word == "shot":
                continue
            if word == "wait":
                if frames(float(args[0])) > 0 and pending:
                    self.xdotool(*pending)
                    pending = []
                clock += frames(float(args[0])) * FRAME
                continue
            if not pending:
                self.reach(clock, line)
            chain, steps = self.input(word, args, line)
            pending += chain
            if steps:
                self.xdotool(*pending)
                pending = []
                clock += steps * FRAME
        if pending:
            self.xdotool(*pending)
        self.reach(clock, len(commands))
        # The run's last sound or scene change, as headless.
        if self.anchors:
            self.wait_for(len(self.anchors) - 1, "end")


def main():
    window, script, trace, headless, *others = sys.argv[1:]
    Driver(window, load(headless), [load(o) for o in others], trace).play(parse(script))


if __name__ == "__main__":
    main()
