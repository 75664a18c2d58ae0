#!/usr/bin/env bash
# What a run cannot do stops it with one clear line on standard error and a non-zero exit:
# folders it cannot make, outputs whose path holds a folder, a pipe or a device (never
# written over or renamed over), a folder that is no built asset pack, a start screen that
# does not exist (the line lists those that do), options only a headless run plays, no
# display for the window, a recording the disk does not take.
set -euo pipefail
player="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

source="$(cd "$(dirname "$0")/../.." && pwd)/assets"
cd "$work"
touch plain
mkfifo pipe
# A device of our own (the null device's numbers) where we may make one: a rename over it
# must never reach the system's /dev.
devices=0
mknod device c 1 3 2>/dev/null && devices=1
mkdir folder shots-with-a-folder shots-with-a-folder/first.png
printf 'wait 0.5\nshot first\nwait 0.5\n' >shot.script

# name | exit code | what the one line says | the player's arguments
cases=(
  "shots under a file|2|--shots plain/x: cannot make the folder: Not a directory|--headless --demo --script shot.script --shots plain/x"
  "shots that is a file|2|--shots plain: cannot make the folder: Not a directory|--headless --demo --script shot.script --shots plain"
  "writable under a file|2|--writable plain/x: cannot make the folder: Not a directory|--headless --demo --writable plain/x"
  "gallery under a file|2|--gallery plain/x: cannot make the folder: Not a directory|--headless --demo --gallery plain/x"
  "assets missing|2|--assets $work/none: no such folder|--headless --demo --assets $work/none"
  "assets a file|2|--assets plain: not a folder|--headless --demo --assets plain"
  "assets the source folder|2|--assets $source: not a built asset pack (no glimmerveil-pack.txt|--headless --demo --assets $source"
  "sheet onto a pipe|2|--sheet pipe is a pipe, not a file an output may replace|--headless --demo --sheet pipe"
  "trace onto a folder|2|--trace folder is a folder, not a file an output may replace|--headless --demo --trace folder"
  "record onto a pipe|2|--record pipe is a pipe, not a file an output may replace|--headless --demo --record pipe"
  "a shot that cannot be written|1|cannot write shot first: shots-with-a-folder/first.png is a folder, not a file an output may replace|--headless --demo --script shot.script --shots shots-with-a-folder"
  "an unknown start screen|2|unknown start screen Nowhere; --start takes one of Policy, Splash, MainMenu,|--headless --start Nowhere"
  "a script in the window|2|--script plays only headless: add --headless|--script shot.script"
  "a sheet in the window|2|--sheet plays only headless: add --headless|--sheet sheet.png"
  "until in the window|2|--until plays only headless: add --headless|--until 3"
)
[ "$devices" = 1 ] && cases+=(
  "sheet onto a device|2|--sheet device is a device, not a file an output may replace|--headless --demo --sheet device"
  "record onto a device|2|--record device is a device, not a file an output may replace|--headless --demo --record device"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name expected message args <<<"$case"
  set +e
  # shellcheck disable=SC2086 # the arguments are words
  timeout 60 "$player" $args >out.txt 2>err.txt
  code=$?
  set -e
  [ "$code" = "$expected" ] || fail "$name: exit $code, expected $expected: $(cat err.txt)"
  [ "$(wc -l <err.txt)" = 1 ] || fail "$name: not one line: $(cat err.txt)"
  grep -qF -- "gv_player: $message" err.txt || fail "$name said: $(cat err.txt)"
done
# Without a display the window would play unseen on SDL's offscreen driver until killed.
set +e
timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$player" --demo >out.txt 2>err.txt
code=$?
set -e
[ "$code" = 1 ] || fail "no display: exit $code, expected 1: $(cat err.txt)"
[ "$(wc -l <err.txt)" = 1 ] || fail "no display: not one line: $(cat err.txt)"
grep -qF "gv_player: no display to open the window on" err.txt || fail "no display said: $(cat err.txt)"

# A recording onto a full disk: a file-size limit of 4 KiB makes the kernel refuse the rest
# of the file as a full disk would, part-way through a line, and the drag writes far more.
# The run says so once and fails at its end; the recording ends at its last whole line, and
# replays up to there.
printf 'wait 0.5\ndrag 10 10 600 900 400\nwait 0.5\n' >long.script
set +e
# shellcheck disable=SC2016 # the inner shell expands its own arguments
timeout 60 bash -c 'ulimit -f 4; trap "" XFSZ; exec "$0" "$@"' \
  "$player" --headless --demo --script long.script --record full.rec >out.txt 2>err.txt
code=$?
set -e
[ "$code" = 1 ] || fail "a full disk under --record: exit $code, expected 1: $(cat err.txt)"
[ "$(wc -l <err.txt)" = 1 ] || fail "a full disk under --record: not one line: $(cat err.txt)"
grep -qF "gv_player: cannot write recording full.rec: " err.txt ||
  fail "a full disk under --record said: $(cat err.txt)"
size=$(stat -c %s full.rec)
{ [ "$size" -gt 1000 ] && [ "$size" -le 4096 ]; } || fail "the cut recording holds $size bytes"
[ "$(tail -c 1 full.rec | od -An -c | tr -d ' ')" = '\n' ] || fail "the recording ends mid-line"
"$player" --headless --demo --script full.rec >/dev/null 2>err.txt ||
  fail "the cut recording does not replay: $(cat err.txt)"

{ [ -p pipe ] && [ -d folder ]; } || fail "an output path was replaced"
[ "$devices" = 0 ] || [ -c device ] || fail "the device was replaced"
echo "options ok"
