#!/usr/bin/env bash
# The proposal scene played to its level panel in the player's window with the mouse while
# recording (--record), then the recording replayed headless:
#   window_game_test.sh PLAYER SCRIPT PROMOSERVE
# The window plays the headless run's script as xdotool clicks (window_script.py keeps each
# in step with the window's trace), in a window of the default size (640 x 960 on a screen
# with room for it), with no seed given: the recording picks and names one, and with the
# promotion feed answered by a loopback server (its answers and downloads write the
# store). The replay, with no option but the recording and the server's address, must give
# the window run's every scene change, sound and store write on the same frame, and so must
# the recording cut after any line, up to that line (replay_check.py).
set -euo pipefail
player="$1"
script="$2"
promoserve="$3"
source "$(dirname "$0")/xvfb_session.sh"

"$promoserve" --port 0 >"$work/promo.log" 2>&1 &
promo_pid=$!
trap 'kill "$promo_pid" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 50); do grep -q "serving" "$work/promo.log" && break; sleep 0.1; done
promo_url="$(sed -n 's/.* at \(http:[^ ]*\).*/\1/p' "$work/promo.log" | head -1)"
[ -n "$promo_url" ] || { echo "the promotion server did not start"; cat "$work/promo.log"; exit 1; }

# Where the script's named nodes are and when its sounds come, with three seeds, so the
# game's own dice are told apart.
for seed in 7 8 9; do
  "$player" --headless --start GamePlaySceneProposal --script "$script" --seed $seed \
    --promo-url "$promo_url" \
    --trace "$work/headless-$seed.jsonl" >"$work/headless.log" 2>&1 ||
    { echo "the headless run failed"; cat "$work/headless.log"; exit 1; }
done

start_xvfb 720x1040
start_player "$player" --start GamePlaySceneProposal --writable "$work/data" \
  --promo-url "$promo_url" --trace "$work/trace.jsonl" --record "$work/recording.script"
size="$(window_size)"
[ "$size" = 640x960 ] || { echo "the default window is $size, not 640x960"; exit 1; }
python3 "$session_dir/window_script.py" "$window" "$script" "$work/trace.jsonl" \
  "$work"/headless-{7,8,9}.jsonl ||
  { echo "the window run went astray"; cat "$work/player.log"; exit 1; }
sleep 1
# A frame held back half a second, as on a stalled machine, with a click waiting for it
# (beside the panel's buttons, so the scene answers with a wrong tap): the game sees it on
# the first frame after, which is the frame the recording must name.
kill -STOP "$player_pid"
xdotool mousemove --window "$window" 600 60 click 1
sleep 0.5
kill -CONT "$player_pid"
sleep 1
stop_player

python3 - "$work/trace.jsonl" <<'PY'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
scenes = [e["name"] for e in events if e["kind"] == "scene"]
assert scenes == ["GamePlaySceneProposal"], scenes
effects = [e["name"] for e in events if e["kind"] == "effect"]
assert "congratulation2.mp3" in effects, "the window run never reached the level panel"
panel = effects.index("congratulation2.mp3")
assert "wrong_tap1.mp3" not in effects[:panel], "a click missed its target"
assert effects[panel:].count("wrong_tap1.mp3") == 1, "the click of the stalled frame is not heard"
assert effects.count("proposal/mobile-button.mp3") == 10, "two numbers of five clicks"
stored = [e["name"] for e in events if e["kind"] == "store"]
assert "rulesMetaResponce" in stored, "the promotion server's rules never came"
PY
grep -q '^# options: --seed [0-9]* --start GamePlaySceneProposal --window 640x960' \
  "$work/recording.script" || { echo "the recording's options line is wrong"; head -3 "$work/recording.script"; exit 1; }
grep -q "^# .*--promo-url $promo_url" "$work/recording.script" ||
  { echo "the recording does not say which promotion server it used"; exit 1; }
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen python3 "$session_dir/replay_check.py" "$player" \
  "$work/recording.script" "$work/trace.jsonl" "$work/data" "$work/replay" -- --promo-url "$promo_url"
echo "proposal played in the window to its level panel, recorded and replayed headless"
