#!/usr/bin/env bash
# The proposal scene played headlessly by proposal.script, from its intro to the level
# panel: the trace must reach the panel's cheer without a wrong tap or a change of scene on
# the way. The trace and the contact sheet of the run's shots stay in OUT for a look.
set -euo pipefail
player="$1"
script="$2"
out="$3"
mkdir -p "$out"
# The promotion server is refused on loopback at once, as on a device offline.
"$player" --headless --start GamePlaySceneProposal --script "$script" --seed 7 \
  --promo-url http://127.0.0.1:9 \
  --trace "$out/proposal.jsonl" --sheet "$out/proposal-sheet.png"
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
events = [json.loads(line) for line in open(f"{out}/proposal.jsonl")]
scenes = [e["name"] for e in events if e["kind"] == "scene"]
assert scenes == ["GamePlaySceneProposal"], scenes
effects = [e["name"] for e in events if e["kind"] == "effect"]
assert "congratulation2.mp3" in effects, "the run never reached the level panel"
assert "wrong_tap1.mp3" not in effects, "a tap of the script missed its target"
assert effects.count("proposal/mobile-button.mp3") == 10, "two numbers of five taps"
# The scene opens under the ad loading overlay, and the banner strip is up by the intro shot.
first = lambda kind, name, value=None: next(
    (e["t"] for e in events if e["kind"] == kind and e["name"] == name
     and (value is None or e["value"] == value)), None)
assert first("store", "isOnLoading", "true") == 0.0, "no ad loading overlay at the start"
assert first("java-out", "requestAdMobInterstitial") == 0.0
assert first("java-out", "loadAdMobInterstitial") == 2.0
shots = [e for e in events if e["kind"] == "shot"]
assert [s["name"] for s in shots[:2]] == ["overlay", "intro"], shots[:2]
banner = [e for e in events if e["kind"] == "java-side" and e["name"] == "banner"]
assert banner and banner[-1]["value"] == "shown", banner
assert first("java-side", "banner", "shown") <= shots[1]["t"], "no banner strip in the intro shot"
with open(f"{out}/proposal-sheet.png", "rb") as sheet:
    assert sheet.read(8) == b"\x89PNG\r\n\x1a\n", "no contact sheet"
PY
echo "proposal run ok"
