#!/usr/bin/env bash
# The whole game headless from the launch call, as scripts/play runs it: policy, splash,
# the main menu with its promotion overlay, the level map, and the proposal scene to its
# level panel, with the promotion server up (tools/promoserve and its sample data) or down
# (a loopback port nobody listens on):
#   start_run.sh PLAYER PROMOSERVE PLAY_SCRIPT OUT up|down
# On the main menu the overlay is played as a player meets it: with the server up the
# thumbnail and a tile of the promotion exit dialog open store pages; with it down the
# back key first closes the privacy notice, then opens the default exit dialog. The rest
# is the tour of PLAY_SCRIPT from its play tap on. The trace and contact sheet stay in OUT.
set -euo pipefail
player="$1"
promoserve="$2"
tour="$3"
out="$4"
mode="$5"
mkdir -p "$out"
# Each mode its own shots folder: the two runs go at once, and one emptying the other's
# folder under it would cut its shots.
rm -rf "$out/shots-$mode"
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; true' EXIT

if [ "$mode" = up ]; then
  "$promoserve" --port 0 >"$out/promoserve.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q "serving" "$out/promoserve.log" 2>/dev/null && break
    sleep 0.05
  done
  url="$(grep -o 'http://127.0.0.1:[0-9]*' "$out/promoserve.log" | head -1)"
  [ -n "$url" ] || { echo "FAIL: promoserve did not start"; cat "$out/promoserve.log"; exit 1; }
  head=$'wait 2.6\nshot splash\nwait 5.9\nshot main-menu\ntap @newImg\nwait 0.6\nback\nwait 1\nshot exit-dialog\ntap @exitAd_0\nwait 0.6\n'
else
  url="http://127.0.0.1:$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"
  head=$'wait 2.6\nshot splash\nwait 5.9\nshot main-menu\nback\nwait 0.6\nback\nwait 1\nshot exit-dialog\ntap @no\nwait 0.6\n'
fi
{ printf '%s' "$head"; sed -n '/^tap @play/,$p' "$tour"; } >"$out/start-$mode.script"

"$player" --headless --promo-url "$url" --script "$out/start-$mode.script" --seed 7 \
  --trace "$out/start-$mode.jsonl" --shots "$out/shots-$mode" --sheet "$out/start-$mode-sheet.png"

python3 - "$out" "$mode" <<'PY'
import json, sys
out, mode = sys.argv[1:3]
events = [json.loads(line) for line in open(f"{out}/start-{mode}.jsonl")]
scenes = [e["name"] for e in events if e["kind"] == "scene"]
assert scenes == ["Policy", "Splash", "MainMenu", "GamePlaySceneSelection",
                  "GamePlaySceneProposal"], scenes
effects = [e["name"] for e in events if e["kind"] == "effect"]
assert "congratulation2.mp3" in effects, "the run never reached the level panel"
assert "wrong_tap1.mp3" not in effects, "a tap of the run missed its target"
t = lambda kind, name: next((e["t"] for e in events if e["kind"] == kind and e["name"] == name), None)
menu, level_map = t("scene", "MainMenu"), t("scene", "GamePlaySceneSelection")
on_menu = [e for e in events if menu <= e["t"] < level_map]
urls = [e["name"] for e in on_menu if e["kind"] == "url"]
hides = [e for e in on_menu if e["kind"] == "java-out" and e["name"] == "hideAd"]
assert len(hides) == 3, f"entering the menu, opening and closing its exit dialog hide the banner: {hides}"
store = lambda key: [e["value"] for e in events if e["kind"] == "store" and e["name"] == key]
said = [e["value"] for e in on_menu if e["kind"] == "log" and e["name"] == "mainAd"]
if mode == "up":
    for flag in ("downloadAdImageComplete", "downloadThumbImageComplete", "downloadExitImageComplete"):
        assert "true" in store(flag), f"the feed did not download the {flag} picture"
    # The sample: both switches on, so only the thumbnail cycles. The tap comes 2.0 s after
    # the thumbnail appeared, on icon 2 (the castle); the exit dialog's row 0 or 1 starts
    # with the bakery or the castle.
    assert len(urls) == 2, urls
    assert urls[0] == "market://details?id=com.QuillWorks.CastleDress", urls
    assert urls[1] in ("market://details?id=com.QuillWorks.BakeryParty",
                       "market://details?id=com.QuillWorks.CastleDress"), urls
    assert said == [], said
else:
    assert "true" not in store("downloadAdImageComplete"), "nothing can be downloaded"
    assert urls == [], urls
    assert "NULL" == store("rulesMetaResponce")[-1], "no rules text from a server that is down"
with open(f"{out}/start-{mode}-sheet.png", "rb") as sheet:
    assert sheet.read(8) == b"\x89PNG\r\n\x1a\n", "no contact sheet"
PY
echo "start run ($mode) ok"
