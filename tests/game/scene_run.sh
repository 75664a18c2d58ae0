#!/usr/bin/env bash
# A story scene played headlessly by its script, from its intro to its level panel:
#   scene_run.sh PLAYER SCENE SCRIPT EXPECT OUT
# The trace must hold the EXPECT file's events in its order, each within 50 ms of its time
# (one "SECONDS KIND NAME" a line, '#' comments), stay in SCENE, play no wrong tap and reach
# the panel's cheer. The trace and the contact sheet of the run's shots stay in OUT.
set -euo pipefail
player="$1"
scene="$2"
script="$3"
expect="$4"
out="$5"
mkdir -p "$out"
# The full-screen ad of the opening overlay closes itself half a second after it shows, at
# 2.5 s, so the script's first touches after the intro reach the scene, not the ad.
# The promotion server is refused on loopback at once, as on a device offline.
"$player" --headless --start "$scene" --script "$script" --seed 7 --ad-close 0.5 \
  --promo-url http://127.0.0.1:9 \
  --trace "$out/$scene.jsonl" --sheet "$out/$scene-sheet.png"
python3 - "$out" "$scene" "$expect" <<'PY'
import json, sys
out, scene, expect = sys.argv[1:4]
events = [json.loads(line) for line in open(f"{out}/{scene}.jsonl")]
scenes = [e["name"] for e in events if e["kind"] == "scene"]
assert scenes == [scene], scenes
effects = [e["name"] for e in events if e["kind"] == "effect"]
assert "wrong_tap1.mp3" not in effects, "a touch of the script missed its target"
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
    assert abs(got - seconds) <= 0.05, f"{expect}:{number}: {kind} {name} at {got} s, not {seconds} s"
    at += 1
assert "congratulation2.mp3" in effects, "the run never reached the level panel"
with open(f"{out}/{scene}-sheet.png", "rb") as sheet:
    assert sheet.read(8) == b"\x89PNG\r\n\x1a\n", "no contact sheet"
PY
echo "$scene run ok"
