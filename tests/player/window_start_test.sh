#!/usr/bin/env bash
# What a newcomer sees when the window opens: on a screen too short for 640 x 960 the
# window still has the design's 2 : 3 shape; without a sound device the player says so in
# one line, with none of the sound libraries' own complaints, and plays on; the trace and
# the recording are on disk while the window runs, and a killed player keeps them.
set -euo pipefail
player="$1"
source "$(dirname "$0")/xvfb_session.sh"
fail() { echo "FAIL: $*"; cat "$work/player.log"; exit 1; }

start_xvfb 720x800
# An empty sound configuration: no device can open, on any machine.
: >"$work/no-sound.conf"
export ALSA_CONFIG_PATH="$work/no-sound.conf"
player_audio=alsa
start_player "$player" --demo --writable "$work/data" --trace "$work/trace.jsonl" \
  --record "$work/recording.script"

size="$(window_size)"
w="${size%x*}"
h="${size#*x}"
[ "$((w * 3))" = "$((h * 2))" ] || fail "the window is $size, not 2 : 3"
[ "$h" -le 800 ] && [ "$h" -ge 600 ] || fail "the window is $size on a 720x800 screen"

grep -q "no sound device" "$work/player.log" || fail "no line about the missing sound device"
[ "$(grep -ci "sound\|audio\|alsa" "$work/player.log")" = 1 ] || fail "more than one line about sound"
grep -q "SDL_AUDIODRIVER" "$work/player.log" || fail "the line does not say how to choose a driver"

xdotool mousemove --window "$window" "$((w / 2))" "$((h / 2))" click 1
sleep 0.5
grep -q '"kind":"scene"' "$work/trace.jsonl" || fail "the trace is not on disk while the window runs"
grep -q '"kind":"touch","name":"down"' "$work/trace.jsonl" || fail "the click is not in the trace yet"
grep -q '"kind":"log","name":"audio"' "$work/trace.jsonl" || fail "the trace lacks the sound driver's reason"

kill -KILL "$player_pid"
wait "$player_pid" 2>/dev/null || true
player_pid=""
python3 - "$work/trace.jsonl" <<'PY' || fail "the killed player's trace is not whole JSON lines"
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
assert any(e["kind"] == "effect" for e in events), "the click's sound is missing"
PY
grep -q '^# options: --seed [0-9]* --demo --window' "$work/recording.script" ||
  fail "the killed player's recording lacks its options line"
grep -q '^down [0-9.]* [0-9.]*  # frame [0-9]*$' "$work/recording.script" ||
  fail "the killed player's recording lacks the click"
grep -q '^up ' "$work/recording.script" || fail "the killed player's recording lacks the release"
echo "window start ok: $size, one line about sound, the trace kept"
