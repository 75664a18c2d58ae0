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
PYTHONPATH="$(dirname "$0")" python3 - "$out" "$scene" "$expect" "$photos" <<'PY'
import sys
from run_checks import expect_in_order, gallery_photos, is_png, load
out, scene, expect, photos = sys.argv[1:5]
events = load(f"{out}/{scene}.jsonl")
scenes = [e["name"] for e in events if e["kind"] == "scene"]
assert scenes == [scene], scenes
effects = [e["name"] for e in events if e["kind"] == "effect"]
assert "wrong_tap1.mp3" not in effects, "a touch of the script missed its target"
expect_in_order(events, expect)
saved = gallery_photos(f"{out}/gallery")
assert len(saved) == int(photos), f"the gallery holds {saved}, not {photos} photos"
assert is_png(f"{out}/{scene}-sheet.png"), "no contact sheet"
PY
echo "$scene run ok"
