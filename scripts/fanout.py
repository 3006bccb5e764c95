#!/usr/bin/env python3
"""How many compile units each of our headers reaches: what touching it recompiles.

    python3 scripts/fanout.py [BUILD_DIR] [--top N] [--prefix engine/] [--units HEADER] [--json]

Reads the header dependencies ninja recorded (`ninja -t deps`) in a built tree (build/dev by
default), maps the layers' include roots back to the source tree, and prints the headers under
--prefix by the share of units that depend on them, worst first. --units HEADER lists the units
that one header reaches.
"""

import argparse
import json
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def source_path(dep, build):
    """The dependency as a path inside the source tree, or None for an outside header."""
    path = Path(dep)
    if not path.is_absolute():
        path = build / path
    # The layers' include roots (build/<preset>/layers/...) are links into the source tree.
    try:
        return path.resolve().relative_to(ROOT).as_posix()
    except ValueError:
        return None


def read_deps(build):
    out = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], check=True, capture_output=True, text=True).stdout
    units = {}
    current = None
    for line in out.splitlines():
        if not line.strip():
            current = None
            continue
        if not line.startswith(" "):
            current = line.split(":", 1)[0]
            units[current] = set()
        elif current is not None:
            src = source_path(line.strip(), build)
            if src and src.endswith((".h", ".hpp", ".inl")):
                units[current].add(src)
    return units


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", nargs="?", default=str(ROOT / "build" / "dev"))
    ap.add_argument("--top", type=int, default=20)
    ap.add_argument("--prefix", default="engine/", help="only headers below this source folder")
    ap.add_argument("--units", metavar="HEADER", help="list the units that depend on this header")
    ap.add_argument("--json", action="store_true")
    args = ap.parse_args()
    build = Path(args.build)
    units = read_deps(build)
    if not units:
        print(f"fanout: no recorded dependencies in {build}; build it first", file=sys.stderr)
        return 1
    reach = defaultdict(set)
    for unit, headers in units.items():
        for h in headers:
            reach[h].add(unit)
    if args.units:
        for unit in sorted(reach.get(args.units, ())):
            print(unit)
        return 0
    rows = sorted(((len(u), h) for h, u in reach.items() if h.startswith(args.prefix)), reverse=True)
    total = len(units)
    if args.json:
        print(json.dumps({"units": total, "headers": {h: n for n, h in rows}}, indent=1))
        return 0
    print(f"{total} units; headers under {args.prefix} by the units they reach")
    for n, h in rows[:args.top]:
        print(f"{n:5d}  {100 * n / total:5.1f} %  {h}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
