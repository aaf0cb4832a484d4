#!/usr/bin/env python3
"""Runs one multi-process case of the peer transport: 2-4 peer_driver processes on 127.0.0.1.

A case file holds one script a process, each after a line "process <NAME> [after=<NAME>:<event>]"
(the process starts once that one has printed such an event), and lines of the runner itself:
    on <NAME> <event> [<text>]: kill <NAME>    SIGKILL, as a crash
    on <NAME> <event> [<text>]: tell <NAME> <line>   writes the line on its stdin (its "wait")
"process <NAME> driver=<key>" runs the program given as --driver <key>=<path> instead of the
first one. "$PORT" and "$FREEPORT" are free UDP ports of this machine; every script starts with the
case's own discovery port, application id and loopback addresses, so that cases running side by
side never see each other. Every process must end with exit code 0 (a killed one excepted)
within the case's time limit.
"""
import os
import random
import re
import signal
import socket
import subprocess
import sys
import threading
import time

CASE_LIMIT_S = 90


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def parse(path, substitutions):
    processes, order, rules = {}, [], []
    current = None
    with open(path) as f:
        for raw in f:
            line = raw.rstrip("\n")
            for key, value in substitutions.items():
                line = line.replace(key, value)
            if line.startswith("process "):
                words = line.split()
                name = words[1]
                after = None
                driver = None
                for w in words[2:]:
                    if w.startswith("after="):
                        who, event = w[6:].split(":", 1)
                        after = (who, event)
                    elif w.startswith("driver="):
                        driver = w[7:]
                processes[name] = {"lines": [], "after": after, "driver": driver}
                order.append(name)
                current = name
            elif line.startswith("on "):
                m = re.match(r"on (\S+) (.+?): (kill|tell) (\S+)\s*(.*)$", line)
                if not m:
                    raise SystemExit(f"{path}: bad rule: {line}")
                rules.append({"who": m.group(1), "match": m.group(2), "action": m.group(3),
                              "target": m.group(4), "text": m.group(5), "done": False})
            elif current:
                processes[current]["lines"].append(line)
    return processes, order, rules


def main():
    driver, case = sys.argv[1], sys.argv[2]
    drivers = {}
    rest = sys.argv[3:]
    while len(rest) >= 2 and rest[0] == "--driver":
        key, path = rest[1].split("=", 1)
        drivers[key] = path
        rest = rest[2:]
    work = os.environ.get("TMPDIR", "/tmp")
    port = free_udp_port()
    substitutions = {"$PORT": str(port), "$FREEPORT": str(free_udp_port())}
    processes, order, rules = parse(case, substitutions)
    app = "%032x" % random.getrandbits(128)
    header = [f"settings port={port} bind=127.0.0.1 broadcast=127.255.255.255", f"app {app}"]
    lock = threading.RLock()
    outputs = {name: [] for name in order}
    running, killed = {}, set()
    base = os.path.splitext(os.path.basename(case))[0]

    def start(name):
        script = os.path.join(work, f"peer-{base}-{os.getpid()}-{name}.txt")
        with open(script, "w") as f:
            f.write("\n".join(header + processes[name]["lines"]) + "\n")
        program = drivers[processes[name]["driver"]] if processes[name]["driver"] else driver
        p = subprocess.Popen([program, script], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, bufsize=1)
        running[name] = {"proc": p, "script": script}
        threading.Thread(target=reader, args=(name, p), daemon=True).start()

    def reader(name, p):
        for line in p.stdout:
            line = line.rstrip("\n")
            with lock:
                outputs[name].append(line)
            react(name, line)

    def react(name, line):
        with lock:
            react_locked(name, line)

    def react_locked(name, line):
        for rule in rules:
            if rule["done"] or rule["who"] != name or not line.startswith(rule["match"]):
                continue
            rule["done"] = True
            target = running.get(rule["target"])
            if not target:
                continue
            if rule["action"] == "kill":
                killed.add(rule["target"])
                target["proc"].send_signal(signal.SIGKILL)
            else:
                try:
                    target["proc"].stdin.write(rule["text"] + "\n")
                    target["proc"].stdin.flush()
                except OSError:
                    pass
        for other in order:
            after = processes[other]["after"]
            if other not in running and after and after[0] == name and line.startswith(after[1]):
                start(other)

    deadline = time.monotonic() + CASE_LIMIT_S
    with lock:
        for name in order:
            if not processes[name]["after"]:
                start(name)
    failed = False
    while time.monotonic() < deadline:
        with lock:
            pending = [n for n in order if n not in running]
            alive = [n for n, r in running.items() if r["proc"].poll() is None]
            failed_early = any(r["proc"].returncode not in (0, None) and n not in killed for n, r in running.items())
        if not alive and (not pending or failed_early):
            break
        time.sleep(0.05)
    else:
        failed = True
        print(f"case {base}: not finished within {CASE_LIMIT_S} s")
    with lock:
        finished = dict(running)
    for name, r in finished.items():
        if r["proc"].poll() is None:
            r["proc"].kill()
        r["proc"].wait()
        os.unlink(r["script"])
    for name in order:
        r = running.get(name)
        code = r["proc"].returncode if r else "never started"
        ok = r and (code == 0 or name in killed)
        failed |= not ok
        print(f"==== {name}: exit {code}{' (killed)' if name in killed else ''}")
        with lock:
            for line in outputs[name]:
                print(f"  {line}")
    print(f"case {base}: {'FAILED' if failed else 'passed'}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
