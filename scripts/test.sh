#!/usr/bin/env bash
# Builds everything and runs every test, the fuzz targets for 30 seconds each,
# then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh default
ctest --preset default
./scripts/fuzz.sh "${KESH_FUZZ_SECONDS:-30}" > build/fuzz.log 2>&1 || { tail -50 build/fuzz.log; exit 1; }
tail -3 build/fuzz.log
if [ "${KESH_SKIP_SANITIZERS:-0}" != "1" ]; then
  ./scripts/setup.sh asan
  ctest --preset asan
fi
