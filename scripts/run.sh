#!/usr/bin/env bash
# Builds the simulator and starts it on the sample data in the run tree.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh default
cd build/run
exec ./Kesh "$@"
