#!/usr/bin/env bash
# The whole story played in the player's window with the mouse, from the launch call to the
# photo scene and home again:
#   window_story_test.sh PLAYER STORY_SCRIPT
# STORY_SCRIPT is written by tests/game/story_script.py (the suite's StoryRun leaves it in
# build/dev/tests/game/story-run/story.script). It is played headless with three seeds first, for where
# its named points are and when its sounds come, then in a 640 x 960 window by
# window_script.py, each click and drag in step with the window's own trace. The window
# must go through the same screens as headless, play no wrong tap, reach every panel and
# put the story's photos in the gallery folder. It takes the story's game time on the wall
# clock (about 15 minutes), so it is run by hand, not by the suite.
set -euo pipefail
player="$1"
story="$2"
source "$(dirname "$0")/xvfb_session.sh"
common=(--ad-close 0.5 --banner-height 48 --promo-url http://127.0.0.1:9 --window 640x960)
for seed in 7 8 9; do
  "$player" --headless "${common[@]}" --seed $seed --script "$story" \
    --trace "$work/headless-$seed.jsonl" --writable "$work/headless-data-$seed" \
    --gallery "$work/headless-gallery-$seed" >"$work/headless.log" 2>&1 ||
    { echo "the headless story failed"; cat "$work/headless.log"; exit 1; }
done
start_xvfb 720x1040
start_player "$player" "${common[@]}" --seed 7 --trace "$work/window.jsonl" \
  --writable "$work/data" --gallery "$work/gallery"
started=$SECONDS
python3 "$session_dir/window_script.py" "$window" "$story" "$work/window.jsonl" \
  "$work"/headless-{7,8,9}.jsonl ||
  { echo "the window's story went astray"; tail -20 "$work/player.log"; exit 1; }
sleep 1
stop_player
python3 - "$work" "$session_dir" <<'PY'
import os, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from window_script import load
window, headless = load(f"{work}/window.jsonl"), load(f"{work}/headless-7.jsonl")
screens = lambda trace: [e["name"] for e in trace if e["kind"] == "scene"]
assert screens(window) == screens(headless), (screens(window), screens(headless))
effects = [e["name"] for e in window if e["kind"] == "effect"]
assert "wrong_tap1.mp3" not in effects, "a click or a drag missed its target"
cheers = lambda trace: sum(e["name"] == "congratulation2.mp3" for e in trace)
assert cheers(window) == cheers(headless), (cheers(window), cheers(headless))
photos = sorted(os.listdir(f"{work}/gallery")) if os.path.isdir(f"{work}/gallery") else []
wanted = len(os.listdir(f"{work}/headless-gallery-7"))
assert len(photos) == wanted, f"the gallery holds {photos}, not {wanted} photos"
print(f"the story in the window: {len(screens(window))} screens, {cheers(window)} panels, "
      f"{len(photos)} photos, game clock {window[-1]['t']:.1f} s", end="")
PY
echo ", $((SECONDS - started)) s on the wall clock"
