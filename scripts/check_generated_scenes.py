#!/usr/bin/env python3
"""Fails when a committed generated file differs from what its generator writes.

    python3 scripts/check_generated_scenes.py TORVANE_BINARY

Runs every generator below into a temporary folder against the built game's registry and
compares each file it writes with the one under assets/. Every generated file names its
generator (its "generator" entry); a committed file that names one but is no longer written is
reported too. Run by ctest as `scenes.generated`.
"""

import filecmp
import json
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Every script that writes files under assets/ that the game reads as JSON (docs/scene-format.md).
GENERATORS = ["generate_scenes.py", "generate_menu_scenes.py", "generate_scenery.py"]


def generator_of(path):
    try:
        document = json.loads(path.read_text())
    except (OSError, ValueError):
        return None
    return document.get("generator") if isinstance(document, dict) else None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    stale = []
    with tempfile.TemporaryDirectory(prefix="torvane-scenes-") as out:
        for name in GENERATORS:
            generator = ROOT / "scripts" / name
            done = subprocess.run([sys.executable, str(generator), "--out", out, "--torvane", sys.argv[1]],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                print(f"{name} failed:\n{done.stdout}{done.stderr}", file=sys.stderr)
                return 1
        written = {p.relative_to(out) for p in Path(out).rglob("*.json")}
        for rel in sorted(written):
            committed = ROOT / "assets" / rel
            if not committed.exists() or not filecmp.cmp(Path(out) / rel, committed, shallow=False):
                stale.append(f"assets/{rel.as_posix()}")
            wrote = generator_of(Path(out) / rel)
            if wrote is None or Path(wrote).name not in GENERATORS:
                stale.append(f"assets/{rel.as_posix()} (its \"generator\" entry names no generator: {wrote!r})")
        for committed in sorted((ROOT / "assets").rglob("*.json")):
            rel = committed.relative_to(ROOT / "assets")
            if rel not in written and generator_of(committed):
                stale.append(f"assets/{rel.as_posix()} (names {generator_of(committed)}, which no longer writes it)")
    if stale:
        print("these files differ from what the generators write; rerun them and commit the result:\n  "
              + "\n  ".join(stale), file=sys.stderr)
        return 1
    print(f"{len(GENERATORS)} generators: every committed file is what they write")
    return 0


if __name__ == "__main__":
    sys.exit(main())
