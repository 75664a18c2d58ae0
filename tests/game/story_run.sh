#!/usr/bin/env bash
# The whole story played headlessly from the launch call, as one player taps it:
#   story_run.sh PLAYER TOUR SCRIPTS_DIR OUT [SCENE...]
# story_script.py writes the run's script: the TOUR script (policy, splash, main menu, level
# map, the proposal to its level panel), then every SCENE's own script in turn (by default
# the whole story), each reached by the next button before it, its coordinates squeezed
# under the banner.
# The trace must show the screens in story order, each panel's cheer, no wrong tap, and
# every photo of the free-play scenes in the gallery folder; the hotel's framed picture
# ends the story in the photo scene, whose save adds the last photo, and home leads back to
# the main menu. No screen logs a fault and no looped sound plays on into the next screen.
# The generated script, the trace, the player's log, the gallery and the contact sheet
# stay in OUT.
set -euo pipefail
player="$1"
tour="$2"
scripts="$3"
out="$4"
shift 4
rm -rf "$out"
mkdir -p "$out"
python3 "$(dirname "$0")/story_script.py" "$tour" "$scripts" "$out/story.script" "$@"
# The promotion server is refused on loopback at once: the feed falls back as on a device
# offline, and no name lookup holds the run up.
"$player" --headless --script "$out/story.script" --seed 7 --ad-close 0.5 --banner-height 48 \
  --promo-url http://127.0.0.1:9 --window 640x960 \
  --writable "$out/writable" --gallery "$out/gallery" \
  --trace "$out/story.jsonl" --sheet "$out/story-sheet.png" >"$out/story.log" 2>&1 ||
  { tail -20 "$out/story.log"; exit 1; }
PYTHONPATH="$(dirname "$0")" python3 - "$out" "$@" <<'PY'
import sys
from run_checks import gallery_photos, is_png, load
from story_script import STORY
out, scenes = sys.argv[1], sys.argv[2:] or STORY
events = load(f"{out}/story.jsonl")
errors = [e for e in events if e["kind"] == "script-error"]
assert not errors, errors
names = {"invitation": "Invitation", "cleaning": "Cleaning", "spa": "Spa",
         "manicure": "Manicure", "makeup": "Makeup", "dressup": "Dressup", "party": "Party",
         "packing": "Packing", "hotel": "Hotel"}
want = ["Policy", "Splash", "MainMenu", "GamePlaySceneSelection", "GamePlaySceneProposal"]
want += ["GamePlayScene" + names[s] for s in scenes]
got = [e["name"] for e in events if e["kind"] == "scene"]
assert got[:len(want)] == want, got
wrong = [e["t"] for e in events if e["kind"] == "effect" and e["name"] == "wrong_tap1.mp3"]
assert not wrong, f"touches of the script missed their targets at {wrong}"
# Each scene with a level panel cheers once before the next scene starts.
starts = [e["t"] for e in events if e["kind"] == "scene"][4:] + [float("inf")]
cheers = [e["t"] for e in events if e["kind"] == "effect" and e["name"] == "congratulation2.mp3"]
for scene, begin, end in zip(["proposal"] + scenes, starts, starts[1:]):
    if scene in ("makeup", "dressup", "party", "hotel"):
        continue
    assert any(begin <= t < end for t in cheers), f"{scene} never reached its level panel"
saved = [e["value"] for e in events if e["kind"] == "java-side" and e["name"] == "savePhoto"]
photos = gallery_photos(f"{out}/gallery")
assert len(photos) == len(saved) >= sum(s in ("makeup", "dressup", "party", "hotel")
                                       for s in scenes), photos
if "hotel" in scenes:
    assert got[len(want):] == ["GamePlaySceneSnapShot", "MainMenu"], got[len(want):]
# Only the lines the screens always log; anything else shows a fault on the way.
usual = {"loadBanner", "loadAd", "NDKHelper", "Promotion", "Splash", "GamePlaySceneSelection"}
odd = [e for e in events if e["kind"] == "log" and e["name"] not in usual]
assert not odd, f"log lines that show a fault: {odd}"
# A sound looped in one screen is stopped by the time the next has faded in (1 s).
changes = [e["t"] for e in events if e["kind"] == "scene"]
looping = []
for e in events:
    if e["kind"] == "effect" and e.get("value") == "loop":
        looping.append(e)
    elif e["kind"] == "effect-stop-all":
        looping.clear()
    for loop in looping:
        later = [t for t in changes if t > loop["t"]]
        assert not later or e["t"] <= later[0] + 1, f"{loop['name']} plays on into the next screen"
assert is_png(f"{out}/story-sheet.png"), "no contact sheet"
print(f"story ran {events[-1]['t']:.1f} s of game time through {len(got)} screens, "
      f"{len(cheers)} panels, {len(photos)} photos")
PY
