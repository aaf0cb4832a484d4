#!/usr/bin/env bash
# Builds everything and runs every test, the fuzz targets for 30 seconds each,
# then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# The benchmarks are built in the default tree (none is run) so that they keep
# building; timing them is the bench preset's job.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every test runs headless: SDL's offscreen video (a real OpenGL context on
# Mesa's software renderer) and its silent audio.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
./scripts/setup.sh default -DKESH_BENCHMARKS=ON
ctest --preset default
./scripts/fuzz.sh "${KESH_FUZZ_SECONDS:-30}" > build/fuzz.log 2>&1 || { tail -50 build/fuzz.log; exit 1; }
tail -3 build/fuzz.log
if [ "${KESH_SKIP_SANITIZERS:-0}" != "1" ]; then
  ./scripts/setup.sh asan
  ctest --preset asan
fi
