#!/usr/bin/env python3
"""Start-up and flight-load times of headless Kesh on the sample data.

Runs Kesh several times (default 5) on a copy of the run tree with scripted input: the main
menu, Instant Action, the hangar's Fly, the first flight frame, quit. Each debug line is
stamped as it arrives (the debug log is a pipe read here), the menu's frames are dumped, and
the script reports the medians of
  - start to the main menu's first composed frame (its first dumped frame), and
  - the hangar's Fly (the menu phase's end) to the first flight frame (the flight's first
    input update, where the script's part after the flight's flush begins),
with the largest steps between two debug lines in each span. Nothing is timed against a
limit: the figures are for reading (goals: under 1 s and under 5 s).

Usage: scripts/times.py [--runs N] [--run-dir build/run] [--steps K]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def text_position(ini_path, section):
    """The TextPosition of a screen item: where a click presses it."""
    current = None
    with open(ini_path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                current = line[1:line.find("]")]
            elif current == section and line.startswith("TextPosition="):
                x, y = line.split("=", 1)[1].split(",")[:2]
                return int(x), int(y)
    raise SystemExit("no TextPosition in [%s] of %s" % (section, ini_path))


def click(at, point):
    return "@%d mouse %d %d\n@%d click %d %d\n" % (at, point[0], point[1], at + 4, point[0], point[1])


def one_run(run_dir, script):
    work = tempfile.mkdtemp(prefix="kesh-times-")
    try:
        tree = os.path.join(work, "run")
        shutil.copytree(run_dir, tree, symlinks=True)
        with open(os.path.join(work, "input.txt"), "w") as f:
            f.write(script)
        fifo = os.path.join(work, "debug.pipe")
        os.mkfifo(fifo)
        dump = os.path.join(work, "dump")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", KESH_NO_MESSAGEBOX="1",
                   KESH_INPUT_SCRIPT=os.path.join(work, "input.txt"), KESH_DSP_DUMP=dump, KESH_DEBUG_LOG=fifo)
        lines = []

        def read_log():
            with open(fifo, encoding="latin-1", errors="replace") as log:
                for line in log:
                    lines.append((time.time(), line.rstrip("\n")))

        reader = threading.Thread(target=read_log, daemon=True)
        reader.start()
        start = time.time()
        with open(os.path.join(work, "out.txt"), "w") as out:
            code = subprocess.call(["timeout", "-s", "KILL", "300", "./Kesh"], cwd=tree, env=env, stdout=out,
                                   stderr=subprocess.STDOUT)
        reader.join(5)
        frames = sorted(os.path.join(dump, n) for n in os.listdir(dump)) if os.path.isdir(dump) else []
        first_frame = os.stat(frames[0]).st_mtime if frames else None
        return code, start, first_frame, list(lines)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def find(lines, text, after=0.0):
    for t, line in lines:
        if t >= after and text in line:
            return t
    return None


def steps(lines, t0, t1, count):
    """The largest gaps between consecutive debug lines within [t0, t1]: (seconds, from, to)."""
    inside = [(t, l) for t, l in lines if t0 <= t <= t1]
    marks = [(t0, "(start of span)")] + inside + [(t1, "(end of span)")]
    gaps = [(b[0] - a[0], a[1], b[1]) for a, b in zip(marks, marks[1:])]
    return sorted(gaps, reverse=True)[:count]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--run-dir", default=os.path.join(ROOT, "build", "run"))
    parser.add_argument("--steps", type=int, default=5)
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.run_dir, "Kesh")):
        raise SystemExit("no Kesh in %s: build first (./scripts/setup.sh default)" % args.run_dir)
    menu_ini = os.path.join(args.run_dir, "Menu", "Screenframe.ini")
    script = (click(20, text_position(menu_ini, "MainInstantAction")) +
              click(80, text_position(menu_ini, "HangarFly")) +
              "after flush\n@1 quit\n")
    menu_times, fly_times = [], []
    menu_steps, fly_steps = [], []
    for n in range(args.runs):
        code, start, first_frame, lines = one_run(args.run_dir, script)
        fly = find(lines, "Screenframe DLL Deinitialized...")
        flight = find(lines, ": after flush", fly or 0.0)
        if code != 0 or first_frame is None or fly is None or flight is None:
            print("run %d: exit %s, first menu frame %s, fly %s, first flight frame %s: not counted" %
                  (n + 1, code, first_frame, fly, flight), file=sys.stderr)
            for t, line in lines[-15:]:
                print("  %8.3f %s" % (t - start, line), file=sys.stderr)
            continue
        menu_times.append(first_frame - start)
        fly_times.append(flight - fly)
        menu_steps.append(steps(lines, start, first_frame, args.steps))
        fly_steps.append(steps(lines, fly, flight, args.steps))
        print("run %d: main menu %.3f s, fly to flight %.3f s" % (n + 1, menu_times[-1], fly_times[-1]))
    if not menu_times:
        raise SystemExit("no run counted")

    def report(title, figures, all_steps, goal):
        median = statistics.median(figures)
        print("\n%s: median %.3f s of %d runs (min %.3f, max %.3f; goal under %g s)" %
              (title, median, len(figures), min(figures), max(figures), goal))
        # The steps of the run nearest the median.
        nearest = min(range(len(figures)), key=lambda i: abs(figures[i] - median))
        print("  largest steps (run %d):" % (nearest + 1))
        for gap, before, after in all_steps[nearest]:
            print("    %.3f s  %s\n             -> %s" % (gap, re.sub(r"\s+", " ", before)[:100],
                                                       re.sub(r"\s+", " ", after)[:100]))

    report("Start to the main menu's first composed frame", menu_times, menu_steps, 1)
    report("Hangar's Fly to the first flight frame", fly_times, fly_steps, 5)


if __name__ == "__main__":
    main()
