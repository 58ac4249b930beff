#!/usr/bin/env python3
"""The suites of a cross build, run here under qemu-user: the GoogleTest executables through CTest's
emulator, the Lua suites and the demo's tour through the target's veld-sim (the scripts under
emulated/, cmake/VeldPrograms.cmake). One verdict per suite, the skipped ones named, and a closing
count; the exit status is 1 when any suite failed.

usage: cross_suites.py BUILD_DIR ARCH JOBS [GROUP...]
GROUP is library, unit, lua or tour; all four by default.
"""
import functools
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# A result line of CTest: "  3/25 Test  #80: lua.buffer ......   Passed    0.95 sec".
RESULT = re.compile(r"Test +#\d+: (.*?) \.{3,}\s*(?:\*\*\*)?(Passed|Failed|Skipped|Not Run|Timeout|Exception.*?)"
                    r"\s+[\d.]+ sec")


def ctest(build, jobs, selection, log, env=None):
    """Runs the selected tests (with env added to the environment); their results by name, the full
    output in log."""
    with open(log, "w") as out:
        subprocess.run(["ctest", "--test-dir", build, "-j", str(jobs), "--output-on-failure", "--timeout", "600"]
                       + selection, stdout=out, stderr=subprocess.STDOUT, check=False,
                       env=dict(os.environ, **(env or {})))
    with open(log, errors="replace") as out:
        return {m.group(1): m.group(2) for m in map(RESULT.search, out) if m}


def listed(build, selection):
    """The selected tests as CTest knows them: name and command line."""
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"] + selection, capture_output=True,
                           text=True, check=True).stdout
    return [(t["name"], t.get("command", [])) for t in json.loads(shown)["tests"]]


@functools.lru_cache(maxsize=None)  # the unit tests and the tour ask; the scene runs once
def emulated_gl(build):
    """What the emulated veld-sim's headless GL gives: "draws" when the golden sprites scene comes
    out as its reference, "wrong" when it draws something else, "none" without a GL context; and
    the lines that say so."""
    sim = os.path.join(build, "emulated", "host", "sim", "veld-sim")
    compare = os.path.join(build, "emulated", "tools", "veld-imgcompare", "veld-imgcompare")
    golden = os.path.join(ROOT, "tests", "golden")
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run([os.path.join(golden, "run_scene.sh"), sim, compare, "sprites", "3",
                              os.path.join(golden, "references"), out], capture_output=True, text=True,
                             errors="replace", check=False)
        with open(os.path.join(out, "sprites.log"), errors="replace") as log:
            drawn = "no GL context" not in log.read()
    said = (run.stdout + run.stderr).strip().splitlines()[-1:]
    return ("draws" if run.returncode == 0 else "wrong" if drawn else "none"), said


class Tally:
    """Prints a verdict per suite and counts them for the closing line."""

    def __init__(self, arch):
        self.arch, self.passed, self.failed, self.skipped = arch, 0, 0, 0

    def say(self, suite, results, log, note=""):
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
        if note:
            verdict += "; " + note
        print(f"{self.arch} {suite}: {verdict}", flush=True)


def each_test(build, jobs, group, tally):
    """One verdict per test of the CTest label group."""
    log = os.path.join(build, group + ".log")
    results = ctest(build, jobs, ["-L", f"^{group}$"], log)
    for name, _ in listed(build, ["-L", f"^{group}$"]):
        tally.say(name, [(name, results.get(name, "Not Run"))], log)


def each_program(build, jobs, tally):
    """The GoogleTest cases, all at once; one verdict per executable. Where the emulated llvmpipe
    draws textures wrong (under qemu-arm), Mesa's softpipe draws for them: it draws right there,
    and the unit tests' small frames take it little time."""
    log = os.path.join(build, "unit.log")
    gl, _ = emulated_gl(build)
    env = {"GALLIUM_DRIVER": "softpipe"} if gl == "wrong" else None
    results = ctest(build, jobs, ["-L", "^unit$"], log, env)
    suites = {}
    here = os.path.abspath(build)
    for name, command in listed(build, ["-L", "^unit$"]):
        program = next((os.path.basename(part) for part in command if part.startswith(here)), "?")
        suites.setdefault(program, []).append((name, results.get(name, "Not Run")))
    for program in sorted(suites):
        tally.say(program, suites[program], log, "GL by softpipe" if env else "")


def tour(build, jobs, tally):
    """The demo's tour: its scripted session with the checks after every step, and its screenshots
    compared with their references where the emulated GL draws the golden sprites scene right
    (llvmpipe does under qemu-aarch64; under qemu-arm it draws textures black, as softpipe does
    not, but softpipe takes half an hour for the tour)."""
    gl, said = emulated_gl(build)
    if gl == "none":
        print(f"{tally.arch} demo.tour: skipped: no GL context under emulation: {said}")
        tally.skipped += 1
        return
    log = os.path.join(build, "tour.log")
    if gl == "draws":
        results = ctest(build, jobs, ["-R", r"^demo\.tour$"], log)
        tally.say("demo.tour", [("demo.tour", results.get("demo.tour", "Not Run"))], log)
        return
    emulated = os.path.join(build, "emulated")
    demo = os.path.join(ROOT, "tests", "demo")
    with open(log, "w") as out:
        run = subprocess.run([os.path.join(demo, "run_session.sh"), os.path.join(emulated, "host", "sim", "veld-sim"),
                              os.path.join(emulated, "tools", "veld-crypt", "veld-crypt"),
                              os.path.join(emulated, "tools", "veld-imgcompare", "veld-imgcompare"), "tour",
                              os.path.join(demo, "references"), os.path.join(build, "tests", "demo", "out", "tour")],
                             stdout=out, stderr=subprocess.STDOUT, check=False)
    tally.say("demo.tour", [("demo.tour", "Passed" if run.returncode == 0 else "Failed")], log,
              "screenshots not compared: the emulated GL draws the golden sprites scene wrong (" +
              " ".join(said).split(";")[0] + ")")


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
