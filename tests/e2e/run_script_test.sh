#!/usr/bin/env bash
# scripts/run.sh as a player starts it, in a window on a virtual X server: the main menu in
# its window, then a scripted quit and exit 0. The build is CI's own step, so here the copy's
# setup.sh only notes that run.sh called it; the program and data are the build's run tree.
# Arguments: the source tree, the run tree, xvfb-run, xwininfo. Exit 77 (skipped) without
# xvfb-run.
set -u
src=$1 run=$2 xvfb=${3:-} xwininfo=${4:-xwininfo}
if [ -z "$xvfb" ] || [ ! -x "$xvfb" ]; then
  echo "xvfb-run not found (Debian package xvfb): skipped"
  exit 77
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kesh-run-script-XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scripts" "$tmp/build"
cp "$src/scripts/run.sh" "$tmp/scripts/run.sh"
printf '#!/bin/sh\necho "setup $*" >> "%s/setup.log"\n' "$tmp" > "$tmp/scripts/setup.sh"
chmod +x "$tmp/scripts/run.sh" "$tmp/scripts/setup.sh"
cp -a "$run" "$tmp/build/run"
rm -f "$tmp/build/run/Options.ini"
# The mouse over the first button, then the window's close once the window was looked for
# a while (frames and milliseconds both, so a fast machine does not quit before the look).
printf '@20 mouse 160 168\n@120 @3000ms quit\n' > "$tmp/input.txt"
# On the X server: run.sh in the background, the window list read meanwhile. timeout kills
# Kesh itself (run.sh execs it) outright: a sanitizer build stopped by SIGTERM can hang in
# its leak check.
cat > "$tmp/desktop.sh" <<INNER
timeout -s KILL 150 "$tmp/scripts/run.sh" >"$tmp/out.txt" 2>&1 &
pid=\$!
while kill -0 \$pid 2>/dev/null; do
  "$xwininfo" -root -tree 2>/dev/null | grep -q '"Talvora"' && touch "$tmp/window-seen"
  sleep 0.1
done
wait \$pid
INNER
env -u SDL_VIDEODRIVER -u KESH_NO_MESSAGEBOX SDL_AUDIODRIVER=dummy KESH_INPUT_SCRIPT="$tmp/input.txt" \
  KESH_DSP_DUMP="$tmp/dump" KESH_DEBUG_LOG="$tmp/debug.txt" \
  "$xvfb" -a -s '-screen 0 1024x768x24' sh "$tmp/desktop.sh" >"$tmp/xvfb.txt" 2>&1
rc=$?
fail=0
check() {  # check <what> <command...>
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    fail=1
  fi
}
check "exit code 0 (was $rc)" test "$rc" -eq 0
check "run.sh builds the default preset first" grep -qx "setup default" "$tmp/setup.log"
check "the window \"Talvora\" on the X server" test -e "$tmp/window-seen"
check "the main menu" grep -q "Loading Menu Surface MainScreen..." "$tmp/debug.txt"
check "the quit ended the run" grep -q "quit (line 2)" "$tmp/debug.txt"
check "a clean shut-down" grep -q "Interface Manager deinitialized..." "$tmp/debug.txt"
last=$(ls "$tmp"/dump/*.txt 2>/dev/null | sort | tail -1)
check "the menu's frames dumped" test -n "$last"
if [ -n "$last" ]; then
  check "the main menu's picture and buttons in the last frame" grep -q 'IMAGE "MainBackground.bmp" 0,0' "$last"
  check "the button under the mouse lit" grep -q 'TEXT "Single Mission" 160,168 .* colour 255,220,120' "$last"
fi
if [ "$fail" -ne 0 ]; then
  echo "--- output"; cat "$tmp/xvfb.txt" "$tmp/out.txt"
  echo "--- debug log"; cat "$tmp/debug.txt" 2>/dev/null
  [ -n "$last" ] && { echo "--- last frame"; cat "$last"; }
fi
exit "$fail"
