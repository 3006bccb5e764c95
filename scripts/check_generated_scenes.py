#!/usr/bin/env python3
"""Fails when a committed scene, prefab or timeline differs from what its generator writes.

    python3 scripts/check_generated_scenes.py TORVANE_BINARY

Runs every generator into a temporary folder against the built game's registry and compares
each file it writes with the one under assets/. Run by ctest as `scenes.generated`.
"""

import filecmp
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GENERATORS = sorted((ROOT / "scripts").glob("generate_*scenes.py"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    stale = []
    with tempfile.TemporaryDirectory(prefix="torvane-scenes-") as out:
        for generator in GENERATORS:
            done = subprocess.run([sys.executable, str(generator), "--out", out, "--torvane", sys.argv[1]],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                print(f"{generator.name} failed:\n{done.stdout}{done.stderr}", file=sys.stderr)
                return 1
        for written in sorted(Path(out).rglob("*.json")):
            rel = written.relative_to(out)
            committed = ROOT / "assets" / rel
            if not committed.exists() or not filecmp.cmp(written, committed, shallow=False):
                stale.append(f"assets/{rel.as_posix()}")
    if stale:
        print("these files differ from what the generators write; rerun them and commit the result:\n  "
              + "\n  ".join(stale), file=sys.stderr)
        return 1
    print(f"{len(GENERATORS)} generators: every committed file is what they write")
    return 0


if __name__ == "__main__":
    sys.exit(main())
