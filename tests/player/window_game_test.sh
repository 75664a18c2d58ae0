#!/usr/bin/env bash
# The proposal scene played to its level panel in the player's window with the mouse:
# the headless run's script, turned into xdotool clicks on the real clock, in a window of
# the default size (640 x 960 on a screen with room for it). Clicks can only come later
# than the script says, never earlier, and a step's input stays open until its tap, so the
# run reaches the panel as the headless one does.
set -euo pipefail
player="$1"
script="$2"
source "$(dirname "$0")/xvfb_session.sh"

# Where the script's named nodes are: the headless run of the same script records each
# point it aims at, in order.
"$player" --headless --start GamePlaySceneProposal --script "$script" --seed 7 \
  --trace "$work/headless.jsonl" >"$work/headless.log" 2>&1 ||
  { echo "the headless run failed"; cat "$work/headless.log"; exit 1; }
mapfile -t aims < <(python3 - "$work/headless.jsonl" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["kind"] == "script-point":
        print(e["value"])
PY
)

start_xvfb 720x1040
start_player "$player" --start GamePlaySceneProposal --writable "$work/data" \
  --seed 7 --trace "$work/trace.jsonl"
size="$(window_size)"
[ "$size" = 640x960 ] || { echo "the default window is $size, not 640x960"; exit 1; }

# Design units (640 x 960, y up) to the window's pixels (y down), which are the same here.
aim=0
while read -r command a b _; do
  case "$command" in
    # A tenth more and a fifth of a second: a slow machine may fall behind the real clock.
    wait) sleep "$(awk -v v="$a" 'BEGIN { print v * 1.1 + 0.2 }')" ;;
    tap)
      if [[ "$a" == @* ]]; then
        read -r a b <<<"${aims[$aim]}"
        aim=$((aim + 1))
      fi
      x=$(awk -v v="$a" 'BEGIN { printf "%d", v + 0.5 }')
      y=$(awk -v v="$b" 'BEGIN { printf "%d", 960 - v + 0.5 }')
      xdotool mousemove --window "$window" "$x" "$y" click 1
      ;;
    "" | "#"* | shot) ;;
    *) echo "the window run cannot play '$command'"; exit 1 ;;
  esac
done < <(sed -E 's/(^|[[:space:]])#.*//' "$script")  # a '#' inside a node path is a tag
sleep 2

stop_player

python3 - "$work/trace.jsonl" <<'PY'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
scenes = [e["name"] for e in events if e["kind"] == "scene"]
assert scenes == ["GamePlaySceneProposal"], scenes
effects = [e["name"] for e in events if e["kind"] == "effect"]
assert "congratulation2.mp3" in effects, "the window run never reached the level panel"
assert "wrong_tap1.mp3" not in effects, "a click missed its target"
assert effects.count("proposal/mobile-button.mp3") == 10, "two numbers of five clicks"
PY
echo "proposal played in the window to its level panel"
