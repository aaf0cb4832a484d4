#!/usr/bin/env bash
# Builds the simulator and starts it on the sample data in the run tree.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the game needs: the host, the modules, the tools and the data, no test.
SETUP_TARGET=game ./scripts/setup.sh default
cd build/run
exec ./Kesh "$@"
