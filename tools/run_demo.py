#!/usr/bin/env python3
"""Runs the demo game against its server: starts tools/demo_server.py on free ports, installs the
encoded script module and the server's address in a fresh writable directory, plays a scripted
session in veld-sim (in a window when DISPLAY is set, else headless with virtual time), stops the
server, and prints the session's step lines, the frame times and the start-up time.

usage: run_demo.py --sim VELD_SIM --crypt VELD_CRYPT [--out DIR] [--session NAME] [--headless]
                   [--checks MODULE] [--lua-path PATHS] [--startup-runs N]

--out (default build/run) receives the screenshots, server.log (the server's log), game.log (what
the game printed), veld-sim.log (the runtime's log) and trace.json (the frames). The exit status is
veld-sim's (0 when the session passed).
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEMO = ROOT / "examples" / "demo"


def start_server(out):
    ports = out / "ports"
    server = subprocess.Popen([sys.executable, str(ROOT / "tools" / "demo_server.py"), "--ports-file", str(ports),
                               "--log", str(out / "server.log")], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 10
    while not ports.exists():
        if server.poll() is not None or time.monotonic() > deadline:
            server.kill()
            sys.exit("run_demo: the demo server did not start (see %s)" % (out / "server.log"))
        time.sleep(0.02)
    found = dict(line.split("=", 1) for line in ports.read_text().split())
    return server, int(found["game"]), int(found["http"])


def stop_server(server):
    server.stdin.close()  # the server ends when its standard input does
    try:
        server.wait(5)
    except subprocess.TimeoutExpired:
        server.send_signal(signal.SIGTERM)
        server.wait(5)


def prepare_writable(writable, crypt, game_port, http_port):
    shutil.rmtree(writable, ignore_errors=True)
    writable.mkdir(parents=True)
    (writable / "server.conf").write_text("host=127.0.0.1\ngame_port=%d\nhttp_port=%d\n" % (game_port, http_port))
    # The arena's rules ship encoded, in the writable directory, where GameLoader reads them.
    subprocess.run([str(crypt), "encode", "--quiet", str(DEMO / "encoded"), str(writable)], check=True)


def frame_times(trace):
    """Milliseconds of every frame in a --trace file, in frame order."""
    events = json.loads(trace.read_text())["traceEvents"]
    frames = [(e["args"]["frame"], e["dur"] / 1000.0) for e in events if e.get("name") == "frame"]
    return [ms for _, ms in sorted(frames)]


def startup_ms(sim, crypt, out, game_port, http_port, runs):
    """Launch to the end of the first drawn frame, without the launch pause: the time of a run of one
    frame, shutdown included (so an upper bound), the median and the worst of `runs`."""
    times = []
    for i in range(runs):
        writable = out / "startup"
        prepare_writable(writable, crypt, game_port, http_port)
        began = time.monotonic()
        subprocess.run([str(sim), "--headless", "--no-startup-pause", "--frames", "1", "--writable", str(writable),
                        str(DEMO / "game")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append((time.monotonic() - began) * 1000)
    shutil.rmtree(out / "startup", ignore_errors=True)
    return statistics.median(times), max(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sim", required=True)
    parser.add_argument("--crypt", required=True)
    parser.add_argument("--out", default=str(ROOT / "build" / "run"))
    parser.add_argument("--session", default="tour")
    parser.add_argument("--headless", action="store_true", help="no window even when DISPLAY is set")
    parser.add_argument("--checks", default="", help="a module of checks after each step (tests)")
    parser.add_argument("--lua-path", default="", help="more LUA_PATH entries (for --checks)")
    parser.add_argument("--startup-runs", type=int, default=5, help="runs for the start-up time (0: none)")
    parser.add_argument("--seconds", type=int, default=90, help="the longest the session may take, game time")
    args = parser.parse_args()

    out = Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    for old in list(out.glob("*.png")) + [out / "ports"]:
        old.unlink(missing_ok=True)
    window = bool(os.environ.get("DISPLAY")) and not args.headless

    server, game_port, http_port = start_server(out)
    try:
        writable = out / "writable"
        prepare_writable(writable, args.crypt, game_port, http_port)
        env = dict(os.environ, VELD_DEMO_SESSION=args.session, VELD_DEMO_SHOTS=str(out), VELD_DEMO_CHECKS=args.checks,
                   LUA_PATH=";".join(filter(None, [str(DEMO / "session" / "?.lua"), args.lua_path, ";"])))
        command = [args.sim, "--strict", "--no-startup-pause", "--seconds", str(args.seconds), "--trace",
                   str(out / "trace.json"), "--writable", str(writable), str(DEMO / "game")]
        # Headless runs take virtual time: frames back to back, each exactly 1/24 s of game time.
        command[1:1] = [] if window else ["--headless", "--virtual-time"]
        print("run_demo: server on 127.0.0.1:%d (news on %d); the %s session %s" %
              (game_port, http_port, args.session, "in a window" if window else "headless"), flush=True)
        with open(out / "game.log", "w") as game_log, open(out / "veld-sim.log", "w") as sim_log:
            sim = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=sim_log, text=True)
            for line in sim.stdout:
                game_log.write(line)
                # The session's own lines, and the checks' verdicts under test.
                if line.startswith(("demo ", "CHECK FAILED", "ok ", "FAILED ", "lua suite")) or "cases," in line:
                    print(line, end="", flush=True)
            status = sim.wait()
        if status == 0 and args.startup_runs > 0:
            median, worst = startup_ms(args.sim, args.crypt, out, game_port, http_port, args.startup_runs)
        else:
            median = worst = None
    finally:
        stop_server(server)

    if status != 0:
        print("run_demo: veld-sim exited with %d; the last lines of %s:" % (status, out / "veld-sim.log"))
        lines = (out / "veld-sim.log").read_text(errors="replace").splitlines()
        print("\n".join("    " + line for line in lines[-25:]))
        return status

    times = frame_times(out / "trace.json")
    worst_frame = max(range(len(times)), key=lambda i: times[i])
    print("run_demo: %d frames; frame time median %.2f ms, worst %.2f ms (frame %d)%s" %
          (len(times), statistics.median(times), times[worst_frame], worst_frame + 1,
           "; worst after the first frame %.2f ms" % max(times[1:]) if len(times) > 1 else ""))
    if median is not None:
        print("run_demo: start-up to the first drawn frame (one-frame runs, shutdown included): median %.0f ms, "
              "worst %.0f ms" % (median, worst))
    print("run_demo: screenshots in %s: %s" % (out, " ".join(sorted(p.name for p in out.glob("*.png")))))
    print("run_demo: logs: %s, %s, %s" % (out / "server.log", out / "game.log", out / "veld-sim.log"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
