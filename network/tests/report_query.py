#!/usr/bin/env python3
"""A hosting network layer answers listing queries from another program.

Two netlink_driver processes on 127.0.0.1: Alpha hosts with game-status reporting on, Bravo
joins. This script, as a listing client would, asks the host's reporter for its basic and players
answers over UDP, then lets the host launch and quit, and reads the status notices from its log:
host (open), launch (closed) and exit. Every wait is bounded.
"""
import os
import random
import re
import socket
import subprocess
import sys
import threading
import time

LIMIT_S = 60


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def query(port, text, wait_s=2.0):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(wait_s)
        s.sendto(text.encode(), ("127.0.0.1", port))
        try:
            return s.recv(2048).decode("latin-1")
        except socket.timeout:
            return ""


def fields(answer):
    """The key/value pairs of an answer, without its final marker."""
    assert answer.endswith("\\final\\"), answer
    words = answer[: -len("\\final\\")].split("\\")[1:]
    assert len(words) % 2 == 0, answer
    return dict(zip(words[0::2], words[1::2]))


class Driver:
    def __init__(self, program, name, lines, work):
        self.lines, self.lock = [], threading.Lock()
        self.script = os.path.join(work, f"report-{os.getpid()}-{name}.txt")
        with open(self.script, "w") as f:
            f.write("\n".join(lines) + "\n")
        self.proc = subprocess.Popen([program, self.script], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1)
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def find(self, pattern, deadline):
        while time.monotonic() < deadline:
            with self.lock:
                for line in self.lines:
                    m = re.search(pattern, line)
                    if m:
                        return m
            if self.proc.poll() is not None:
                time.sleep(0.2)
                with self.lock:
                    for line in self.lines:
                        m = re.search(pattern, line)
                        if m:
                            return m
                return None
            time.sleep(0.05)
        return None

    def tell(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def output(self):
        with self.lock:
            return "\n".join(self.lines)


def main():
    program = sys.argv[1]
    work = os.environ.get("TMPDIR", "/tmp")
    header = [f"settings port={free_udp_port()} bind=127.0.0.1 broadcast=127.255.255.255",
              "app %032x" % random.getrandbits(128)]
    deadline = time.monotonic() + LIMIT_S
    host = Driver(program, "host", header + [
        "report game=talvora", "name Alpha", "host name=Listed max=4", "expect state=game host=1",
        "mark hosting", "expect players=2 within=30000", "mark two", "wait launch within=30000", "launch",
        "expect launched=1", "mark launched", "wait stop within=30000", "quit"], work)
    failures = []
    joiner = None
    try:
        m = host.find(r"queries are answered on port (\d+)\.", deadline)
        if not m:
            raise SystemExit("the host never answered queries:\n" + host.output())
        port = int(m.group(1))
        joiner = Driver(program, "join", header + [
            "name Bra\\vo", "join name=Listed timeout=10", "expect state=game host=0", "mark joined",
            "wait done within=30000", "quit"], work)
        if not host.find(r"^mark two", deadline):
            raise SystemExit("the second player never came:\n" + host.output() + "\n---\n" + joiner.output())

        basic = fields(query(port, "\\basic\\"))
        if basic.get("gamename") != "talvora" or basic.get("location") != "1" or not basic.get("gamever"):
            failures.append(f"basic answer: {basic}")
        # The list as of the host's last update: ask again until both are in it.
        players = {}
        while time.monotonic() < deadline:
            players = fields(query(port, "\\players\\"))
            if "player_1" in players:
                break
            time.sleep(0.1)
        names = sorted(players.get(f"player_{i}", "") for i in range(2))
        if names != ["Alpha", "Bra/vo"]:
            failures.append(f"players answer: {players} (a backslash in a name must not make a key)")
        for i in range(2):
            for key in ("frags", "deaths", "skill", "ping", "team"):
                if f"{key}_{i}" not in players:
                    failures.append(f"players answer lacks {key}_{i}: {players}")

        host.tell("launch")
        if not host.find(r"^mark launched", deadline):
            failures.append("the host did not launch")
        if not host.find(r"gamestatus: the state changed\.", deadline):
            failures.append("no state-changed notice at the launch")
        host.tell("stop")
        joiner.tell("done")
        if not host.find(r"gamestatus: exiting\.", deadline):
            failures.append("no exiting notice when the layer ended")
        for d in (host, joiner):
            try:
                code = d.proc.wait(timeout=max(1.0, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                code = "still running"
            if code != 0:
                failures.append(f"{d.script} ended with {code}")
        if query(port, "\\basic\\", 0.3):
            failures.append("the port still answers after the host ended")
    finally:
        for d in (host, joiner):
            if d and d.proc.poll() is None:
                d.proc.kill()
    if failures:
        print("\n".join(failures))
        print("--- host\n" + host.output())
        print("--- joiner\n" + (joiner.output() if joiner else ""))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
