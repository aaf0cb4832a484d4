#!/usr/bin/env bash
# Builds everything and runs every test; then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh default
ctest --preset default
if [ "${KESH_SKIP_SANITIZERS:-0}" != "1" ]; then
  ./scripts/setup.sh asan
  ctest --preset asan
fi
