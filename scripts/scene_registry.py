"""What the scene generators need from the game: its registry, and where to write.

The operation names come from the game binary itself (`torvane --describe --json`), so a
generator checks its bindings against exactly what scene files can reach. Options, read from the
generator's command line:

    --torvane BINARY   the game binary (default: build/dev/torvane, else build/release/torvane)
    --out DIR          write the files under DIR instead of assets/ (the freshness test uses it)
"""

import json
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"


def _option(name):
    argv = sys.argv[1:]
    for i, arg in enumerate(argv):
        if arg == name and i + 1 < len(argv):
            return argv[i + 1]
        if arg.startswith(name + "="):
            return arg.split("=", 1)[1]
    return None


def binary():
    given = _option("--torvane")
    if given:
        return Path(given)
    for candidate in (ROOT / "build" / "dev" / "torvane", ROOT / "build" / "release" / "torvane"):
        if candidate.exists():
            return candidate
    sys.exit("no torvane binary to read the registry from: build the game first "
             "(scripts/test.sh or scripts/run.sh), or pass --torvane BINARY")


_registry = None


def classes():
    """The registered classes as `torvane --describe --json` lists them, by name."""
    global _registry
    if _registry is None:
        done = subprocess.run([str(binary()), "--describe", "--json"], capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"{binary()} --describe --json failed:\n{done.stderr}")
        _registry = {c["name"]: c for c in json.loads(done.stdout)["classes"]}
    return _registry


def operations():
    """Operation names by class, each class with its base classes' operations."""
    reg = classes()
    ops = {}
    for name in reg:
        names, cls = set(), reg[name]
        while cls:
            names.update(o["name"] for o in cls["operations"])
            cls = reg.get(cls["base"]) if cls["base"] else None
        ops[name] = names
    return ops


def output_path(path):
    """Where a file meant for assets/ is written: under --out DIR when given."""
    out = _option("--out")
    if not out:
        return Path(path)
    return Path(out) / Path(path).resolve().relative_to(ASSETS)
