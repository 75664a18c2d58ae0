#!/usr/bin/env bash
# The headless runner end to end: a script plays, the trace is written as JSON lines, shots
# and the contact sheet are PNGs of the frame size, a bad line or a node name that finds no
# node or two stops the run with exit code 2 while keeping the trace up to it, and --help
# prints the usage; the game's log reaches the console only with --verbose.
set -euo pipefail
player="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat >"$work/good.script" <<'SCRIPT'
# comment line
wait 0.5
tap 320 480      # a tap in the middle
drag 100 100 500 800 4
shot first
wait 1
shot second
SCRIPT
"$player" --headless --demo --window 540x960 --script "$work/good.script" --trace "$work/trace.jsonl" \
  --shots "$work/shots" --sheet "$work/sheet.png" --seed 7 || fail "good script exited $?"
python3 - "$work" <<'PY'
import json, struct, sys
work = sys.argv[1]
events = [json.loads(line) for line in open(f"{work}/trace.jsonl")]
kinds = [e["kind"] for e in events]
assert "scene" in kinds, kinds
shots = [e["name"] for e in events if e["kind"] == "shot"]
assert shots == ["first", "second"], shots
taps = [e for e in events if e["kind"] == "effect" and e["name"] == "selection.mp3"]
assert len(taps) == 2, taps  # the tap and the end of the drag
assert abs(taps[0]["t"] - 0.533) < 0.02, taps[0]
def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])
assert png_size(f"{work}/shots/first.png") == (540, 960), png_size(f"{work}/shots/first.png")
w, h = png_size(f"{work}/sheet.png")
assert w > 2 * 180 and h > 180, (w, h)
PY

printf 'wait 1\ntap 10 10\nteleport 1 2\nshot never\n' >"$work/bad.script"
set +e
"$player" --headless --demo --script "$work/bad.script" --trace "$work/bad.jsonl" 2>"$work/bad.err"
code=$?
set -e
[ "$code" = 2 ] || fail "bad script exited $code, expected 2"
grep -q "line 3: unknown command 'teleport'" "$work/bad.err" || fail "the error does not name the line"
grep -q '"kind":"script-error"' "$work/bad.jsonl" || fail "the trace lacks the error"
grep -q '"kind":"effect","name":"selection.mp3"' "$work/bad.jsonl" || fail "the lines before the error were lost"
if grep -q '"kind":"shot"' "$work/bad.jsonl"; then fail "a line after the error ran"; fi

# Named nodes are found where they are when the command runs: the follower chases the tap.
cat >"$work/named.script" <<'SCRIPT'
wait 0.5
tap @follower
tap 100 100
wait 1
tap @follower
drag @tile0 @follower 4
SCRIPT
"$player" --headless --demo --script "$work/named.script" --trace "$work/named.jsonl" ||
  fail "the named script exited $?"
python3 - "$work/named.jsonl" <<'PY'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
aims = [(e["name"], e["value"]) for e in events if e["kind"] == "script-point"]
assert aims == [("@follower", "320.0 480.0"), ("@follower", "100.0 100.0"),
                ("@tile0", aims[2][1]), ("@follower", "100.0 100.0")], aims
x, y = map(float, aims[2][1].split())
assert abs(x - 80) < 1 and 300 <= y <= 320, aims[2]  # the tile bobs between 300 and 320
taps = [e for e in events if e["kind"] == "effect" and e["name"] == "selection.mp3"]
assert len(taps) == 4, taps
PY

# tap @tile9 finds nothing; tap @dropped finds the two tiles the taps before it dropped (a
# tap reaches the game on the next frame, so the names are looked up after a wait).
for case in "tap @tile9|line 5: @tile9: no node matches" \
            "tap @dropped|line 5: @dropped: 2 nodes match: ?/dropped, ?/dropped"; do
  line="${case%%|*}"
  message="${case#*|}"
  printf 'wait 0.2\ntap 10 10\ntap 20 20\nwait 0.1\n%s\nshot never\n' "$line" >"$work/missing.script"
  set +e
  "$player" --headless --demo --script "$work/missing.script" --trace "$work/missing.jsonl" \
    2>"$work/missing.err"
  code=$?
  set -e
  [ "$code" = 2 ] || fail "'$line' exited $code, expected 2"
  grep -qF "missing.script: $message" "$work/missing.err" || fail "'$line' said: $(cat "$work/missing.err")"
  grep -qF "\"kind\":\"script-error\"" "$work/missing.jsonl" || fail "the trace lacks the error of '$line'"
  [ "$(grep -c '"name":"selection.mp3"' "$work/missing.jsonl")" = 2 ] || fail "the taps before '$line' were lost"
  if grep -q '"kind":"shot"' "$work/missing.jsonl"; then fail "a line after '$line' ran"; fi
done

# Libraries only some runs need are opened when first needed, never at start.
if LD_TRACE_LOADED_OBJECTS=1 "$player" | grep -E "libSDL2_(mixer|ttf|image)"; then
  fail "the player loads the mixer, font or image library at start"
fi

# --stats: the frame times at exit, logic only headless, with the frames over budget named.
"$player" --headless --demo --script "$work/good.script" --stats >"$work/stats.txt" 2>/dev/null ||
  fail "--stats exited $?"
grep -q "^frame statistics (logic; nothing drawn headless):" "$work/stats.txt" || fail "no statistics"
grep -qE "^  [0-9]+ frames$" "$work/stats.txt" || fail "no frame count: $(cat "$work/stats.txt")"
grep -qE "^  logic   median [0-9.]+  p99 [0-9.]+  worst [0-9.]+ ms$" "$work/stats.txt" ||
  fail "no logic times: $(cat "$work/stats.txt")"
grep -qE "^  worst frame: [0-9.]+ s, [0-9.]+ ms in .+$" "$work/stats.txt" ||
  fail "the worst frame is not named: $(cat "$work/stats.txt")"
if grep -q "drawing" "$work/stats.txt"; then fail "a headless run draws nothing"; fi
# Times and counts beyond the documented bounds stop the run with exit 2 and say where.
mkdir -p "$work/a-folder"
for case in "wait 1e8||missing.script: line 2: wait needs a duration from 0 to a simulated year" \
            "drag 1 1 2 2 1e12||missing.script: line 2: drag steps must be a whole number from 1 to 100000" \
            "drag 1 1 2 2 100001||line 2: drag steps must be a whole number from 1 to 100000" \
            "wait 1|--until 1e8|--until: more than a simulated year: 1e8" \
            "wait 1|--until 31536001|--until: more than a simulated year" \
            "wait 1|--seed 99999999999999999999|--seed: does not fit in a long" \
            "wait 1|--script $work/a-folder|--script $work/a-folder is a folder"; do
  line="${case%%|*}"
  rest="${case#*|}"
  option="${rest%%|*}"
  message="${rest#*|}"
  printf 'wait 0.1\n%s\n' "$line" >"$work/missing.script"
  set +e
  # shellcheck disable=SC2086 # the option is two words
  "$player" --headless --demo --script "$work/missing.script" $option 2>"$work/bound.err"
  code=$?
  set -e
  [ "$code" = 2 ] || fail "'$line' $option exited $code, expected 2"
  grep -qF -- "$message" "$work/bound.err" || fail "'$line' $option said: $(cat "$work/bound.err")"
done
# At the bound, --until cuts a year-long wait short.
printf 'wait 31536000\n' >"$work/year.script"
"$player" --headless --demo --script "$work/year.script" --until 0.5 --trace "$work/year.jsonl" ||
  fail "a wait of a year under --until 0.5 exited $?"

# The console shows what the player does; the game's log lines are in the trace, and on the
# console too only with --verbose.
printf 'wait 1\n' >"$work/quiet.script"
"$player" --headless --demo --script "$work/quiet.script" --trace "$work/quiet.jsonl" \
  2>"$work/quiet.err" || fail "the quiet run exited $?"
[ ! -s "$work/quiet.err" ] || fail "a default run printed: $(cat "$work/quiet.err")"
grep -q '"kind":"log","name":"demo","value":"engine demo started"' "$work/quiet.jsonl" ||
  fail "the trace lacks the log line"
"$player" --headless --demo --script "$work/quiet.script" --verbose 2>"$work/verbose.err" ||
  fail "the verbose run exited $?"
grep -qx '\[demo\] engine demo started' "$work/verbose.err" || fail "--verbose printed no log line"

"$player" --help >"$work/help.txt" || fail "--help exited $?"
grep -q "^usage: gv_player" "$work/help.txt" || fail "--help printed no usage"
grep -q -- "--window WxH" "$work/help.txt" || fail "the usage lacks the options"

set +e
"$player" --headless --demo --window 12 2>/dev/null
[ $? = 2 ] || fail "a bad option must exit 2"
set -e
echo "runner ok"
