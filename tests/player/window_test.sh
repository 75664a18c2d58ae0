#!/usr/bin/env bash
# Opens the player's window on a private Xvfb display, clicks and presses Escape with
# xdotool, freezes the frame with F12 and holds a screenshot of the display beside what
# the software renderer drew for that frame.
set -euo pipefail
player="$1"
source "$(dirname "$0")/xvfb_session.sh"

start_xvfb 540x960
start_player "$player" --demo --window 540x960 --writable "$work/data" \
  --shots "$work/shots" --trace "$work/trace.jsonl"

xdotool mousemove --window "$window" 270 480 click 1
sleep 0.5
xdotool key --window "$window" Escape
sleep 1.5  # the dropped tile falls and fades, the follower arrives
xdotool key --window "$window" F12
for _ in $(seq 50); do [ -s "$work/shots/frozen.png" ] && break; sleep 0.1; done
[ -s "$work/shots/frozen.png" ] || { echo "no reference frame"; cat "$work/player.log"; exit 1; }
sleep 0.5
import -window root -crop 540x960+0+0 "$work/screen.png"

stop_player

grep -q '"kind":"touch","name":"down"' "$work/trace.jsonl" || { echo "the click did not reach the game"; exit 1; }
grep -q '"kind":"key","name":"back"' "$work/trace.jsonl" || { echo "Escape did not reach the game"; exit 1; }
grep -q '"kind":"effect","name":"selection.mp3"' "$work/trace.jsonl" || { echo "the tap had no effect"; exit 1; }
grep -q '"kind":"exit"' "$work/trace.jsonl" || { echo "closing the window did not end the run"; exit 1; }

# Mean absolute difference per channel, 0..1; the two renderers differ only in edge pixels.
# compare exits 1 whenever the pictures differ at all; the figure decides.
diff="$( (compare -metric MAE "$work/screen.png" "$work/shots/frozen.png" null: 2>&1 || true) | sed -E 's/.*\((.*)\).*/\1/')"
echo "window vs software renderer: normalised MAE $diff"
awk -v d="$diff" 'BEGIN { exit !(d < 0.02) }' || { echo "the window's picture differs from the software renderer's"; exit 1; }
