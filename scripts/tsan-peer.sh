#!/usr/bin/env bash
# The peer transport and its tests (in-process and multi-process) under ThreadSanitizer: a
# configure of platform/peer alone, so nothing else of the tree is built for it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S platform/peer -B build-tsan-peer -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      "-DCMAKE_CXX_FLAGS=-fsanitize=thread -fno-omit-frame-pointer" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" >/dev/null
cmake --build build-tsan-peer -j "${KESH_JOBS:-6}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build-tsan-peer -j 4 --output-on-failure
