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
PYTHONPATH="$(dirname "$0")" python3 - "$out" "$scene" "$expect" <<'PY'
import sys
from run_checks import expect_in_order, is_png, load
out, scene, expect = sys.argv[1:4]
events = load(f"{out}/{scene}.jsonl")
scenes = [e["name"] for e in events if e["kind"] == "scene"]
assert scenes == [scene], scenes
effects = [e["name"] for e in events if e["kind"] == "effect"]
assert "wrong_tap1.mp3" not in effects, "a touch of the script missed its target"
expect_in_order(events, expect)
assert "congratulation2.mp3" in effects, "the run never reached the level panel"
assert is_png(f"{out}/{scene}-sheet.png"), "no contact sheet"
PY
echo "$scene run ok"
