#!/usr/bin/env bash
# Builds everything and runs every test, the fuzz targets for 30 seconds each,
# then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# peer transport's tests under ThreadSanitizer.
# The benchmarks are built in the default tree (none is run) so that they keep
# building; timing them is the bench preset's job.
#
# --stress[=N] runs the same beside N busy processes (default: half the cores),
# as on a loaded machine: no test may depend on how fast the machine is.
set -euo pipefail
cd "$(dirname "$0")/.."

burners=0
for arg in "$@"; do
  case "$arg" in
    --stress) burners=$(( ($(nproc) + 1) / 2 )) ;;
    --stress=*) burners="${arg#--stress=}" ;;
    *) echo "usage: $0 [--stress[=N]]" >&2; exit 2 ;;
  esac
done
if ! [[ "$burners" =~ ^[0-9]+$ ]]; then
  echo "$0: --stress takes a number of processes" >&2
  exit 2
fi

# Every test runs headless: SDL's offscreen video (a real OpenGL context on
# Mesa's software renderer) and its silent audio.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
./scripts/setup.sh default -DKESH_BENCHMARKS=ON

# The burners start once the build is done, so that they load the tests and
# not the compiler, and end with this script however it ends. They run at the
# tests' own priority: a niced burner gives way and loads nothing that matters.
pids=()
stop_burners() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap stop_burners EXIT
start_burners() {
  for ((i = 0; i < burners; ++i)); do
    bash -c 'while :; do :; done' &
    pids+=("$!")
  done
  [ "$burners" -eq 0 ] || echo "test.sh: $burners busy processes beside the tests"
}

start_burners
ctest --preset default
stop_burners
./scripts/fuzz.sh "${KESH_FUZZ_SECONDS:-30}" > build/fuzz.log 2>&1 || { tail -50 build/fuzz.log; exit 1; }
tail -3 build/fuzz.log
if [ "${KESH_SKIP_SANITIZERS:-0}" != "1" ]; then
  ./scripts/setup.sh asan
  start_burners
  ctest --preset asan
  stop_burners
  ./scripts/tsan-peer.sh
fi
