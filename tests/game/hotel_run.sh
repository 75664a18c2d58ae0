#!/usr/bin/env bash
# The hotel scene played headlessly by its script to the photo scene and a saved photo:
#   hotel_run.sh PLAYER SCRIPT EXPECT OUT [relative]
# The trace must hold the EXPECT file's events in its order, each within 50 ms of its time
# (one "SECONDS KIND NAME" a line, '#' comments), go from the hotel to the photo scene only,
# land all ten items, play no wrong tap, show no level panel and log nothing that shows a
# fault; the gallery folder must then hold one PNG of the frame's size. The trace, the
# gallery and the contact sheet of the run's shots stay in OUT. With "relative" the run
# starts in OUT and names its writable and gallery folders relative to it.
set -euo pipefail
player="$1"
script="$2"
expect="$3"
out="$4"
rm -rf "$out"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
writable="$out/writable"
gallery="$out/gallery"
if [ "${5:-}" = "relative" ]; then
  cd "$out"
  writable=writable
  gallery=gallery
fi
# The promotion server is refused on loopback at once, as on a device offline.
"$player" --headless --start GamePlaySceneHotel --script "$script" --seed 7 --ad-close 0.5 \
  --promo-url http://127.0.0.1:9 \
  --window 640x960 --writable "$writable" --gallery "$gallery" \
  --trace "$out/hotel.jsonl" --sheet "$out/hotel-sheet.png"
PYTHONPATH="$(dirname "$0")" python3 - "$out" "$expect" <<'PY'
import sys
from run_checks import expect_in_order, gallery_photos, is_png, load
out, expect = sys.argv[1:3]
events = load(f"{out}/hotel.jsonl")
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
expect_in_order(events, expect)
saved = gallery_photos(f"{out}/gallery")
assert len(saved) == 1, f"the gallery holds {saved}, not one photo"
assert is_png(f"{out}/hotel-sheet.png"), "no contact sheet"
PY
echo "hotel run ok"
