#!/usr/bin/env bash
# The headless tour scripts/play runs without a display: from the start-up through the
# policy screen, the splash, the main menu's play button, the level map and the whole
# proposal scene to its level panel, every tap on its node, with a shot for each 'shot' line
# and the contact sheet.
set -euo pipefail
player="$1"
script="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$player" --headless --script "$script" --seed 7 --trace "$work/trace.jsonl" \
  --shots "$work/shots" --sheet "$work/sheet.png" 2>"$work/err" ||
  { echo "FAIL: the tour exited $?"; cat "$work/err"; exit 1; }
python3 - "$work" "$script" <<'PY'
import json, os, sys
work, script = sys.argv[1], sys.argv[2]
events = [json.loads(line) for line in open(f"{work}/trace.jsonl")]
scenes = [e["name"] for e in events if e["kind"] == "scene"]
assert scenes == ["Policy", "Splash", "MainMenu", "GamePlaySceneSelection",
                  "GamePlaySceneProposal"], scenes
effects = [e["name"] for e in events if e["kind"] == "effect"]
assert "congratulation2.mp3" in effects, "the tour never reached the level panel"
assert "wrong_tap1.mp3" not in effects, "a tap of the tour missed its target"
assert effects.count("proposal/mobile-button.mp3") == 10, "two numbers of five taps"
shots = [line.split()[1] for line in open(script) if line.startswith("shot ")]
assert sorted(os.listdir(f"{work}/shots")) == sorted(s + ".png" for s in shots), shots
with open(f"{work}/sheet.png", "rb") as sheet:
    assert sheet.read(8) == b"\x89PNG\r\n\x1a\n", "no contact sheet"
PY
echo "tour ok"
