# Shared by the scripts: the repository root, a parallelism that stays polite
# on small machines, and a configured-and-built preset.
GV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
GV_JOBS="${GV_JOBS:-$(nproc)}"
[ "$GV_JOBS" -gt 8 ] && GV_JOBS=8

# gv_build PRESET [TARGET...]: the packages, the configuration, then the targets (all of
# them when none is named).
gv_build() {
  local preset="$1"
  shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  "$GV_ROOT/scripts/setup"
  (cd "$GV_ROOT" && cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$GV_JOBS" "${targets[@]}")
}
