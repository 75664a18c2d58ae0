#!/usr/bin/env bash
# Story scenes played in the player's window with the mouse, clicks and drags alike:
#   window_scenes_test.sh PLAYER SCRIPTS_DIR SCENE:BASE:PHOTOS...
# Each scene's runner script (BASE.script) is played first headless (with three seeds), for where
# its named points are and when its sounds come, then in a 640 x 960 window by window_script.py,
# each command in step with the window's own trace. The window's trace must then hold the
# scene's key events (BASE.expect) in their order, no wrong tap, the same sounds as the
# headless run, and PHOTOS pictures of the window's size in the gallery folder.
set -euo pipefail
player="$1"
scripts="$2"
shift 2
source "$(dirname "$0")/xvfb_session.sh"
driver="$session_dir/window_script.py"

start_xvfb 720x1040
for run in "$@"; do
  IFS=: read -r scene base photos <<<"$run"
  out="$work/$base"
  mkdir -p "$out"
  common=(--start "$scene" --ad-close 0.5 --window 640x960)
  for seed in 7 8 9; do
    "$player" --headless "${common[@]}" --seed $seed --script "$scripts/$base.script" \
      --trace "$out/headless-$seed.jsonl" --writable "$out/headless-data-$seed" \
      --gallery "$out/headless-gallery-$seed" >"$out/headless.log" 2>&1 ||
      { echo "$scene: the headless run failed"; cat "$out/headless.log"; exit 1; }
  done
  start_player "$player" "${common[@]}" --seed 7 --trace "$out/window.jsonl" \
    --writable "$out/data" --gallery "$out/gallery"
  started=$SECONDS
  python3 "$driver" "$window" "$scripts/$base.script" "$out/window.jsonl" \
    "$out"/headless-{7,8,9}.jsonl ||
    { echo "$scene: the window run went astray"; cat "$work/player.log"; exit 1; }
  stop_player
  python3 - "$out" "$scene" "$scripts/$base.expect" "$photos" "$session_dir" <<'PY'
import json, os, struct, sys
out, scene, expect, photos = sys.argv[1:5]
sys.path.insert(0, sys.argv[5])
from window_script import load, steady, steady_names
window, headless = load(f"{out}/window.jsonl"), load(f"{out}/headless-7.jsonl")
names = steady_names(headless, [load(f"{out}/headless-{seed}.jsonl") for seed in (8, 9)])
scenes = [e["name"] for e in window if e["kind"] == "scene"]
assert scenes == [scene], scenes
effects = [e["name"] for e in window if e["kind"] == "effect"]
assert "wrong_tap1.mp3" not in effects, "a click or a drag missed its target"
# Every sound of the headless run that no dice decide, as often; a late click may change
# how they interleave with the scene's own timers, not which there are.
assert sorted(e["name"] for e in steady(window, names)) == \
    sorted(e["name"] for e in steady(headless, names)), "the window's sounds are not headless"
# The key events in order, where no dice decide them; in the window they may come later
# than headless, not earlier.
at = 0
for number, line in enumerate(open(expect), 1):
    line = line.split("#")[0].split()
    if not line:
        continue
    seconds, kind, name = float(line[0]), line[1], (line[2] if len(line) > 2 else "")
    if kind in ("effect", "effect-stop-all", "scene") and (kind, name) not in names:
        continue
    while at < len(window) and not (window[at]["kind"] == kind and window[at]["name"] == name):
        at += 1
    assert at < len(window), f"{expect}:{number}: no {kind} {name} after the one before"
    assert window[at]["t"] >= seconds - 0.05, f"{expect}:{number}: {name} early, at {window[at]['t']} s"
    at += 1
saved = sorted(os.listdir(f"{out}/gallery")) if os.path.isdir(f"{out}/gallery") else []
assert len(saved) == int(photos), f"the gallery holds {saved}, not {photos} photos"
for name in saved:
    with open(f"{out}/gallery/{name}", "rb") as picture:
        head = picture.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{name} is no PNG"
    assert struct.unpack(">II", head[16:24]) == (640, 960), f"{name} is not 640 x 960"
last = window[-1]["t"]
print(f"{scene}: {len(effects)} sounds, game clock {last:.1f} s", end="")
PY
  echo ", $((SECONDS - started)) s on the wall clock"
done
echo "scenes played in the window with the mouse"
