#!/usr/bin/env python3
"""A folder is a layer: no source includes a header of a higher floor, and no library links one.

The floors, lowest first (a folder belongs to the floor of its longest prefix below):
  0 engine/            the 2D engine
  1 platform/          the Android-log stand-in and the xml module
  2 Classes/           the runtime's lower libraries: the Lua host, the subsystems, the widgets
  3 Classes/script/    the script loaders, the director extension and the registration of every group
  4 Classes/app/       start-up, the root scene, the frame loop and shutdown
  5 host/, tools/      the entry points: host/android (JNI), host/sim (veld-sim), the tools
A file may include headers of its own floor and of the floors below. The includes are resolved
the way the build's include paths do: beside the including file, then by the path's first part
(engine/, platform/, a folder of Classes/), then as a header a folder puts on the include path or
generates (found by its name, "X.h" from "X.h.in"). Every quoted include must resolve.

usage: test_floors.py SOURCE_DIR
"""
import os
import re
import sys

FLOORS = [
    ("engine", 0),
    ("platform", 1),
    ("Classes", 2),
    ("Classes/script", 3),
    ("Classes/app", 4),
    ("host", 5),
    ("tools", 5),
]
FLOOR_NAMES = ["engine", "platform", "the runtime's lower libraries", "Classes/script", "Classes/app",
               "the hosts and tools"]
SOURCE_SUFFIXES = (".cpp", ".h", ".h.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
LIBRARY = re.compile(r"veld_library\(\s*(\w+)(.*?)\)", re.S)


def floor_of(path):
    best = None
    for prefix, floor in FLOORS:
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, floor)
    return None if best is None else best[1]


def tree_files(root):
    files = []
    for top, _ in FLOORS:
        for directory, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                files.append(os.path.relpath(os.path.join(directory, name), root))
    return sorted(set(files))


def resolve(root, files, includer, name, quoted):
    candidates = [os.path.normpath(os.path.join(os.path.dirname(includer), name))] if quoted else []
    first = name.split("/")[0]
    candidates.append(name if first in ("engine", "platform", "host", "tools") else "Classes/" + name)
    for candidate in candidates:
        for path in (candidate, candidate + ".in"):
            if os.path.isfile(os.path.join(root, path)):
                return path
    if quoted:
        found = [f for f in files if f.endswith("/" + name) or f.endswith("/" + name + ".in")]
        if len(found) == 1:
            return found[0]
    return None


def main():
    root = sys.argv[1]
    files = tree_files(root)
    faults = []
    for path in files:
        if not path.endswith(SOURCE_SUFFIXES):
            continue
        floor = floor_of(path)
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for bracket, name in INCLUDE.findall(text):
            quoted = bracket == '"'
            target = resolve(root, files, path, name, quoted)
            if target is None:
                if quoted:
                    faults.append(f"{path}: includes \"{name}\", which is no header of the tree")
                continue  # a system or third-party header
            if floor_of(target) > floor:
                faults.append(f"{path} ({FLOOR_NAMES[floor]}) includes {target} "
                              f"({FLOOR_NAMES[floor_of(target)]})")
    # The libraries: veld_library(<name> ... LINKS ...) in a folder's CMakeLists.txt.
    libraries = {}
    for path in files:
        if os.path.basename(path) == "CMakeLists.txt":
            with open(os.path.join(root, path), encoding="utf-8") as f:
                for name, arguments in LIBRARY.findall(f.read()):
                    links = arguments.split("LINKS", 1)[1].split() if "LINKS" in arguments else []
                    libraries[name] = (path, floor_of(path), links)
    for name, (path, floor, links) in sorted(libraries.items()):
        for link in links:
            if link in libraries and libraries[link][1] > floor:
                faults.append(f"{path}: {name} ({FLOOR_NAMES[floor]}) links {link} "
                              f"({FLOOR_NAMES[libraries[link][1]]})")
    if faults:
        print("FAIL: these reach a higher floor (move the code up, or what it needs down):")
        for fault in faults:
            print("    " + fault)
        return 1
    print(f"floors: {len(libraries)} libraries and their sources include and link only their own floor "
          "and the ones below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
