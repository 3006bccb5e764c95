#!/usr/bin/env python3
"""Writes the fuzzer's small seed files into a folder: kinds whose shipped files are too large
to mutate quickly (sounds, fonts) or come in one form only (models, which ship as glTF text).

  scripts/fuzz_seeds.py CORPUS MODEL.gltf
"""
import base64
import json
import struct
import sys
from pathlib import Path


def wav() -> bytes:
    data = bytes(range(0, 64))
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def ttf() -> bytes:
    """A TrueType font of three glyphs: none, "A" (a simple outline with a curve) and "B" (a
    composite of "A" moved right)."""
    def simple(points):  # [(x, y, on_curve)], one contour
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        out = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys))
        out += struct.pack(">H", len(points) - 1) + struct.pack(">H", 0)
        out += bytes(1 if on else 0 for _, _, on in points)
        px = py = 0
        for x, _, _ in points:
            out += struct.pack(">h", x - px)
            px = x
        for _, y, _ in points:
            out += struct.pack(">h", y - py)
            py = y
        return out

    a = simple([(50, 0, True), (250, 700, False), (450, 0, True), (250, 200, True)])
    b = struct.pack(">hhhhh", -1, 350, 0, 750, 700) + struct.pack(">HHhh", 0x0001 | 0x0002, 1, 300, 0)
    glyphs = [b"", a, b]
    glyf = b""
    loca = []
    for g in glyphs:
        loca.append(len(glyf) // 2)
        glyf += g + (b"\0" if len(g) % 2 else b"")
    loca.append(len(glyf) // 2)
    tables = {
        b"head": struct.pack(">IIIIHH", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000) + b"\0" * 16
        + struct.pack(">hhhhHHhhh", 0, 0, 750, 700, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">Ihhh", 0x00010000, 800, -200, 0) + struct.pack(">Hhhhhhh", 800, 0, 0, 750, 1, 0, 0)
        + b"\0" * 8 + struct.pack(">hH", 0, 3),
        b"maxp": struct.pack(">IH", 0x00005000, 3),
        b"hmtx": struct.pack(">HhHhHh", 500, 0, 500, 50, 800, 350),
        b"loca": b"".join(struct.pack(">H", o) for o in loca),
        b"glyf": glyf,
    }
    seg_end, seg_start, seg_delta = [0x42, 0xFFFF], [0x41, 0xFFFF], [(1 - 0x41) & 0xFFFF, 1]
    sub = struct.pack(">HHHHHHH", 4, 16 + 8 * 2, 0, 4, 4, 1, 0)
    sub += b"".join(struct.pack(">H", v) for v in seg_end) + b"\0\0"
    sub += b"".join(struct.pack(">H", v) for v in seg_start)
    sub += b"".join(struct.pack(">H", v) for v in seg_delta) + b"\0\0\0\0"
    tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    tags = sorted(tables)
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 64, 2, len(tags) * 16 - 64)
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        data = tables[tag]
        out += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


def glb(gltf_file: Path) -> bytes:
    """The same model as one binary file: its embedded buffer as the GLB's own chunk."""
    doc = json.loads(gltf_file.read_text())
    buffer = doc["buffers"][0]
    data = base64.b64decode(buffer.pop("uri").split(",", 1)[1])
    buffer["byteLength"] = len(data)
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    data += b"\0" * (-len(data) % 4)
    chunks = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(data), 0x004E4942) + data
    return struct.pack("<III", 0x46546C67, 2, 12 + len(chunks)) + chunks


def main() -> None:
    corpus, model = Path(sys.argv[1]), Path(sys.argv[2])
    corpus.mkdir(parents=True, exist_ok=True)
    (corpus / "tiny.wav").write_bytes(wav())
    (corpus / "tiny.ttf").write_bytes(ttf())
    (corpus / (model.stem + ".glb")).write_bytes(glb(model))


if __name__ == "__main__":
    main()
