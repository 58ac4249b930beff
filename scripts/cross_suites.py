#!/usr/bin/env python3
"""The suites of a cross build, run here under qemu-user: the GoogleTest executables through CTest's
emulator, the Lua suites and the demo's tour through the target's veld-sim (the scripts under
emulated/, cmake/VeldPrograms.cmake). One verdict per suite, the skipped ones named, and a closing
count; the exit status is 1 when any suite failed.

usage: cross_suites.py BUILD_DIR ARCH JOBS [GROUP...]
GROUP is library, unit, lua or tour; all four by default.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

# A result line of CTest: "  3/25 Test  #80: lua.buffer ......   Passed    0.95 sec".
RESULT = re.compile(r"Test +#\d+: (.*?) \.{3,}\s*(?:\*\*\*)?(Passed|Failed|Skipped|Not Run|Timeout|Exception.*?)"
                    r"\s+[\d.]+ sec")


def ctest(build, jobs, selection, log):
    """Runs the selected tests; their results by name, the full output in log."""
    with open(log, "w") as out:
        subprocess.run(["ctest", "--test-dir", build, "-j", str(jobs), "--output-on-failure", "--timeout", "600"]
                       + selection, stdout=out, stderr=subprocess.STDOUT, check=False)
    with open(log, errors="replace") as out:
        return {m.group(1): m.group(2) for m in map(RESULT.search, out) if m}


def listed(build, selection):
    """The selected tests as CTest knows them: name and command line."""
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"] + selection, capture_output=True,
                           text=True, check=True).stdout
    return [(t["name"], t.get("command", [])) for t in json.loads(shown)["tests"]]


def gl_context(build):
    """Whether the emulated veld-sim gets a GL context headless (Mesa's llvmpipe under qemu)."""
    sim = os.path.join(build, "emulated", "host", "sim", "veld-sim")
    game = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "hello")
    with tempfile.TemporaryDirectory() as writable:
        run = subprocess.run([sim, "--virtual-time", "--headless", "--frames", "2", "--writable", writable, game],
                             capture_output=True, text=True, errors="replace", check=False)
    return "no GL context" not in run.stderr, run.stderr


class Tally:
    def __init__(self, arch):
        self.arch, self.passed, self.failed, self.skipped = arch, 0, 0, 0

    def say(self, suite, results, log):
        failed = [name for name, result in results if result not in ("Passed", "Skipped")]
        skipped = [name for name, result in results if result == "Skipped"]
        if not results:
            verdict, self.failed = "FAILED: no test ran", self.failed + 1
        elif failed:
            verdict = f"FAILED {len(failed)} of {len(results)} (log {log}): " + ", ".join(failed)
            self.failed += 1
        elif len(skipped) == len(results):
            verdict, self.skipped = "skipped", self.skipped + 1
        else:
            verdict, self.passed = "passed", self.passed + 1
            if len(results) > 1:
                verdict += f" ({len(results)} cases)"
        if skipped and len(skipped) < len(results):
            verdict += f"; skipped under emulation: {', '.join(skipped)}"
        print(f"{self.arch} {suite}: {verdict}", flush=True)


def each_test(build, jobs, group, tally):
    """One verdict per test of the CTest label group."""
    log = os.path.join(build, group + ".log")
    results = ctest(build, jobs, ["-L", f"^{group}$"], log)
    for name, _ in listed(build, ["-L", f"^{group}$"]):
        tally.say(name, [(name, results.get(name, "Not Run"))], log)


def each_program(build, jobs, tally):
    """The GoogleTest cases, all at once; one verdict per executable."""
    log = os.path.join(build, "unit.log")
    results = ctest(build, jobs, ["-L", "^unit$"], log)
    suites = {}
    here = os.path.abspath(build)
    for name, command in listed(build, ["-L", "^unit$"]):
        program = next((os.path.basename(part) for part in command if part.startswith(here)), "?")
        suites.setdefault(program, []).append((name, results.get(name, "Not Run")))
    for program in sorted(suites):
        tally.say(program, suites[program], log)


def tour(build, jobs, tally):
    """The demo's tour compares screenshots: it needs the GL context that llvmpipe gives under qemu."""
    have_gl, why = gl_context(build)
    if not have_gl:
        print(f"{tally.arch} demo.tour: skipped: no GL context under emulation: {why.strip().splitlines()[-1:]}")
        tally.skipped += 1
        return
    log = os.path.join(build, "tour.log")
    results = ctest(build, jobs, ["-R", r"^demo\.tour$"], log)
    tally.say("demo.tour", [("demo.tour", results.get("demo.tour", "Not Run"))], log)


GROUPS = {
    "library": lambda build, jobs, tally: each_test(build, jobs, "library", tally),  # libveld as a phone loads it
    "unit": each_program,
    "lua": lambda build, jobs, tally: each_test(build, jobs, "lua", tally),  # none needs a GL context
    "tour": tour,
}


def main():
    build, arch, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    groups = sys.argv[4:] or list(GROUPS)
    unknown = [group for group in groups if group not in GROUPS]
    if unknown:
        sys.exit(f"cross_suites: no such group: {' '.join(unknown)} (library, unit, lua, tour)")
    tally = Tally(arch)
    for group in GROUPS:
        if group in groups:
            GROUPS[group](build, jobs, tally)
    print(f"cross-{arch}: {tally.passed} passed, {tally.failed} failed, {tally.skipped} skipped")
    return 1 if tally.failed else 0


if __name__ == "__main__":
    sys.exit(main())
