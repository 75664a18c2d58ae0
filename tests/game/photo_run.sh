#!/usr/bin/env bash
# A free-play scene played headlessly by its script, photos and all:
#   photo_run.sh PLAYER SCENE SCRIPT EXPECT OUT PHOTOS
# The trace must hold the EXPECT file's events in its order, each within 50 ms of its time
# (one "SECONDS KIND NAME" a line, '#' comments), stay in SCENE and play no wrong tap; the
# gallery folder must then hold PHOTOS pictures, each a PNG of the frame's size. The trace,
# the gallery and the contact sheet of the run's shots stay in OUT.
set -euo pipefail
player="$1"
scene="$2"
script="$3"
expect="$4"
out="$5"
photos="$6"
rm -rf "$out"
mkdir -p "$out"
# The promotion server is refused on loopback at once, as on a device offline.
"$player" --headless --start "$scene" --script "$script" --seed 7 --ad-close 0.5 \
  --promo-url http://127.0.0.1:9 \
  --window 640x960 --writable "$out/writable" --gallery "$out/gallery" \
  --trace "$out/$scene.jsonl" --sheet "$out/$scene-sheet.png"
python3 - "$out" "$scene" "$expect" "$photos" <<'PY'
import json, os, struct, sys
out, scene, expect, photos = sys.argv[1:5]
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
saved = sorted(os.listdir(f"{out}/gallery"))
assert len(saved) == int(photos), f"the gallery holds {saved}, not {photos} photos"
for name in saved:
    with open(f"{out}/gallery/{name}", "rb") as picture:
        head = picture.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{name} is no PNG"
    assert struct.unpack(">II", head[16:24]) == (640, 960), f"{name} is not 640 x 960"
with open(f"{out}/{scene}-sheet.png", "rb") as sheet:
    assert sheet.read(8) == b"\x89PNG\r\n\x1a\n", "no contact sheet"
PY
echo "$scene run ok"
