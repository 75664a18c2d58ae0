#!/usr/bin/env bash
# --record headless: a script in, a normalised script out that replays to the same game.
#   record_test.sh PLAYER GAME_SCRIPTS
# The proposal's recording replays with no other option to the same scenes, sounds and
# store writes on the same frames, and so does every cut of it after any line, up to that
# line; recording the recording gives the same file, the store it started from included; the manicure's drags (every move of
# every rub) replay to the same level panel; the command line's options win over the
# recording's; and an options line that names anything but how the game starts is refused.
set -euo pipefail
player="$1"
scripts="$2"
session_dir="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# No run here asks a name server: the promotion server is a closed loopback port, so its
# requests fail at once (a name that does not resolve can cost a resolver's 5 s time-out).
# A recording never carries the address, so each replay is given it too.
offline=(--promo-url http://127.0.0.1:9)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The run finds a store from an earlier one: the recording carries it, the replay starts
# from it (its own recording carries the same), and no recorded run's values are lost.
mkdir -p "$work/proposal-data"
printf '{"isOnMain": true, "fromEarlier": "kept", "volume": 0.5}\n' >"$work/proposal-data/store.json"
"$player" --headless --start GamePlaySceneProposal --script "$scripts/proposal.script" "${offline[@]}" \
  --writable "$work/proposal-data" --trace "$work/proposal.jsonl" --record "$work/proposal.rec" \
  >/dev/null 2>&1 ||
  fail "recording the proposal exited $?"
grep -q '^# options: --seed [0-9]* --start GamePlaySceneProposal --window 640x960 --ad-close 4.5$' \
  "$work/proposal.rec" || fail "the options line: $(grep options: "$work/proposal.rec")"
grep -qx '# store: {"isOnMain":true,"fromEarlier":"kept","volume":0.5}' "$work/proposal.rec" ||
  fail "the store line: $(grep store: "$work/proposal.rec")"
python3 "$session_dir/replay_check.py" "$player" "$work/proposal.rec" "$work/proposal.jsonl" \
  "$work/proposal-data" "$work/proposal-replay" -- "${offline[@]}"
"$player" --headless --script "$work/proposal.rec" "${offline[@]}" --record "$work/again.rec" \
  >/dev/null 2>&1 ||
  fail "recording the recording exited $?"
cmp -s "$work/proposal.rec" "$work/again.rec" || fail "a recording recorded again is not the same"

"$player" --headless --start GamePlaySceneManicure --script "$scripts/manicure.script" \
  "${offline[@]}" --ad-close 0.5 --seed 7 --writable "$work/manicure-data" --trace "$work/manicure.jsonl" \
  --record "$work/manicure.rec" \
  >/dev/null 2>&1 || fail "recording the manicure exited $?"
[ "$(grep -c '^move ' "$work/manicure.rec")" -gt 2000 ] || fail "the rubs' moves were thinned"
python3 "$session_dir/replay_check.py" "$player" "$work/manicure.rec" "$work/manicure.jsonl" \
  "$work/manicure-data" "$work/manicure-replay" --whole -- "${offline[@]}"
grep -q '"name":"congratulation2.mp3"' "$work/manicure-replay/replay.jsonl" ||
  fail "the manicure's replay did not reach its level panel"

"$player" --headless --script "$work/proposal.rec" "${offline[@]}" --start GamePlaySceneSpa --until 1 \
  --trace "$work/spa.jsonl" >/dev/null 2>&1 || fail "a replay with --start exited $?"
grep -q '"kind":"scene","name":"GamePlaySceneSpa"' "$work/spa.jsonl" ||
  fail "the command line's --start did not win over the recording's"

printf '# options: --seed 1 --writable /tmp/elsewhere\nwait 1\n' >"$work/bad.rec"
set +e
"$player" --headless --script "$work/bad.rec" "${offline[@]}" --trace "$work/bad.jsonl" >"$work/bad.log" 2>&1
code=$?
set -e
[ "$code" = 2 ] || fail "a forbidden option in the options line exited $code, not 2"
grep -q "bad.rec: line 1: --writable is not an option a script may set" "$work/bad.log" ||
  fail "the refusal does not name the line: $(cat "$work/bad.log")"
[ ! -e "$work/bad.jsonl" ] || fail "a refused script still ran"
echo "record ok: replays, cuts, normalised, drags, precedence and refusal"
