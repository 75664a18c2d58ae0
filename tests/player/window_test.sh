#!/usr/bin/env bash
# Opens the player's window on a private Xvfb display, clicks and presses Escape with
# xdotool, freezes the frame with F12 and holds a screenshot of the display beside what
# the software renderer drew for that frame.
set -euo pipefail
player="$1"
work="$(mktemp -d)"
xvfb_pid=""
player_pid=""
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "${GV_KEEP:-}" ] && trap "echo kept $work" EXIT

# A free display number: the first without a lock file.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }

Xvfb "$display" -screen 0 540x960x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

# Under the sanitizers, the X, D-Bus and GL libraries of the system leak a little at exit;
# our own code's leaks are checked by the in-process tests.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy "$player" --demo --window 540x960 --writable "$work/data" \
  --shots "$work/shots" --trace "$work/trace.jsonl" >"$work/player.log" 2>&1 &
player_pid=$!

window=""
for _ in $(seq 100); do
  window="$(xdotool search --name GlimmerVeil 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the player window did not appear"; cat "$work/player.log"; exit 1; }
# The window must sit at the display's origin so the screenshot covers it exactly.
xdotool windowmove "$window" 0 0
sleep 1

xdotool mousemove --window "$window" 270 480 click 1
sleep 0.5
xdotool key --window "$window" Escape
sleep 1.5  # the dropped tile falls and fades, the follower arrives
xdotool key --window "$window" F12
for _ in $(seq 50); do [ -s "$work/shots/frozen.png" ] && break; sleep 0.1; done
[ -s "$work/shots/frozen.png" ] || { echo "no reference frame"; cat "$work/player.log"; exit 1; }
sleep 0.5
import -window root -crop 540x960+0+0 "$work/screen.png"

# Without a window manager there is no close button to press; SDL turns SIGTERM into the
# same quit event a closing window sends, so the player must end by itself either way.
kill -TERM "$player_pid"
for _ in $(seq 50); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$player_pid" 2>/dev/null; then echo "the player did not end when its window closed"; exit 1; fi
wait "$player_pid" || { echo "the player exited with an error"; cat "$work/player.log"; exit 1; }
player_pid=""

grep -q '"kind":"touch","name":"down"' "$work/trace.jsonl" || { echo "the click did not reach the game"; exit 1; }
grep -q '"kind":"key","name":"back"' "$work/trace.jsonl" || { echo "Escape did not reach the game"; exit 1; }
grep -q '"kind":"effect","name":"selection.mp3"' "$work/trace.jsonl" || { echo "the tap had no effect"; exit 1; }
grep -q '"kind":"exit"' "$work/trace.jsonl" || { echo "closing the window did not end the run"; exit 1; }

# Mean absolute difference per channel, 0..1; the two renderers differ only in edge pixels.
# compare exits 1 whenever the pictures differ at all; the figure decides.
diff="$( (compare -metric MAE "$work/screen.png" "$work/shots/frozen.png" null: 2>&1 || true) | sed -E 's/.*\((.*)\).*/\1/')"
echo "window vs software renderer: normalised MAE $diff"
awk -v d="$diff" 'BEGIN { exit !(d < 0.02) }' || { echo "the window's picture differs from the software renderer's"; exit 1; }
