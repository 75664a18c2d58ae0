# Sourced by the window tests: a private Xvfb display on a free number, the player in a
# window on it, and clean-up of both (and of the work folder) when the test ends.
# Sets: work, DISPLAY, player_pid, window; window_size WxH gives the window's size.
work="$(mktemp -d)"
session_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
xvfb_pid=""
player_pid=""
window=""
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ -n "${GV_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# start_xvfb WXH: the X server picks a free display number itself and says which, so
# window tests running side by side (or on a shared machine) never share a display.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null ||
    { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -1 "$work/display")"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
}

# start_player PLAYER ARGS...: opens the window and moves it to the display's origin, so
# window and screen coordinates agree. The sound driver is SDL's dummy unless the test sets
# player_audio.
start_player() {
  # Under the sanitizers, leaks are checked here too: libraries unloaded at exit stay mapped
  # (keep_loaded.c, preloaded after the sanitizer runtime), and lsan.supp names the system's
  # own leaks.
  local preload="${LD_PRELOAD:-}"
  if [ -n "${GV_KEEP_LOADED:-}" ]; then preload="${preload:+$preload:}$GV_KEEP_LOADED"; fi
  LD_PRELOAD="$preload" ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
    LSAN_OPTIONS="suppressions=$session_dir/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    SDL_AUDIODRIVER="${player_audio:-dummy}" "$@" >"$work/player.log" 2>&1 &
  player_pid=$!
  for _ in $(seq 100); do
    window="$(xdotool search --name GlimmerVeil 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the player window did not appear"; cat "$work/player.log"; exit 1; }
  xdotool windowmove "$window" 0 0
  sleep 1
}

# stop_player: without a window manager there is no close button to press; SDL turns
# SIGTERM into the same quit event a closing window sends, so the player must end by itself.
stop_player() {
  kill -TERM "$player_pid"
  for _ in $(seq 50); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$player_pid" 2>/dev/null; then echo "the player did not end when its window closed"; exit 1; fi
  wait "$player_pid" || { echo "the player exited with an error"; cat "$work/player.log"; exit 1; }
  player_pid=""
}

# window_size: the player window's size in pixels, as WxH.
window_size() {
  xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *//p'
}
