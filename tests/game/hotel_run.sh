#!/usr/bin/env bash
# The hotel scene played headlessly by its script to the photo scene and a saved photo:
#   hotel_run.sh PLAYER SCRIPT EXPECT OUT
# The trace must hold the EXPECT file's events in its order, each within 50 ms of its time
# (one "SECONDS KIND NAME" a line, '#' comments), go from the hotel to the photo scene only,
# land all ten items, play no wrong tap, show no level panel and log nothing that shows a
# fault; the gallery folder must then hold one PNG of the frame's size. The trace, the
# gallery and the contact sheet of the run's shots stay in OUT.
set -euo pipefail
player="$1"
script="$2"
expect="$3"
out="$4"
rm -rf "$out"
mkdir -p "$out"
# The promotion server is refused on loopback at once, as on a device offline.
"$player" --headless --start GamePlaySceneHotel --script "$script" --seed 7 --ad-close 0.5 \
  --promo-url http://127.0.0.1:9 \
  --window 640x960 --writable "$out/writable" --gallery "$out/gallery" \
  --trace "$out/hotel.jsonl" --sheet "$out/hotel-sheet.png"
python3 - "$out" "$expect" <<'PY'
import json, os, struct, sys
out, expect = sys.argv[1:3]
events = [json.loads(line) for line in open(f"{out}/hotel.jsonl")]
scenes = [e["name"] for e in events if e["kind"] == "scene"]
assert scenes == ["GamePlaySceneHotel", "GamePlaySceneSnapShot"], scenes
effects = [e["name"] for e in events if e["kind"] == "effect"]
assert "wrong_tap1.mp3" not in effects, "a touch of the script missed its target"
assert "congratulation2.mp3" not in effects, "the hotel has no level panel"
# One remark after the camera's pictures, then one for each item that lands in the cart.
remarks = [name for name in effects if name.startswith("hotel/r")]
assert len(remarks) == 1 + 10, f"{len(remarks) - 1} items landed in the cart, not 10"
# The run has no promotion server, and the ad overlay says when it closes; nothing else.
expected_tags = {"Promotion", "loadAd"}
faults = [e for e in events if e["kind"] == "log" and e["name"] not in expected_tags]
assert not faults, f"log lines that show a fault: {faults}"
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
assert len(saved) == 1, f"the gallery holds {saved}, not one photo"
with open(f"{out}/gallery/{saved[0]}", "rb") as picture:
    head = picture.read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{saved[0]} is no PNG"
assert struct.unpack(">II", head[16:24]) == (640, 960), f"{saved[0]} is not 640 x 960"
with open(f"{out}/hotel-sheet.png", "rb") as sheet:
    assert sheet.read(8) == b"\x89PNG\r\n\x1a\n", "no contact sheet"
PY
echo "hotel run ok"
