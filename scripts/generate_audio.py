#!/usr/bin/env python3
"""Writes the game's sound clips to assets/audio/ as small 16-bit mono WAV files (music at 8 kHz).

Every clip is synthesised here, from a fixed random seed, so the files are reproducible:
music loops per environment and mission kind, the sound manager's effects and the vehicles'
engine, wind, brake and crash sounds. Run it again after changing a clip; `--check` lists clip
names the scene files use that have no file.

    scripts/generate_audio.py          # write assets/audio/*.wav
    scripts/generate_audio.py --check  # report referenced clips without a file
"""
import json
import math
import os
import random
import struct
import sys
import wave

RATE = 16000
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "assets", "audio")


def note(n):
    """Frequency of MIDI note n."""
    return 440.0 * 2 ** ((n - 69) / 12)


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(buf, start, samples, gain=1.0):
    i0 = int(start * RATE)
    for i, s in enumerate(samples):
        j = (i0 + i) % len(buf)  # loops wrap their tails to the start
        buf[j] += s * gain


def env(i, n, attack=0.01, release=0.08):
    t, total = i / RATE, n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (total - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(freq, seconds, shape="sine", attack=0.01, release=0.08, vibrato=0.0):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq * (1 + vibrato * math.sin(2 * math.pi * 5 * i / RATE))
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "square":
            v = 0.6 if p < 0.5 else -0.6
        elif shape == "saw":
            v = 2 * p - 1
        elif shape == "tri":
            v = 4 * abs(p - 0.5) - 1
        else:  # soft: sine with a touch of octave
            v = math.sin(2 * math.pi * p) * 0.8 + math.sin(4 * math.pi * p) * 0.2
        out.append(v * env(i, n, attack, release))
    return out


def noise(seconds, rng, smooth=0.0):
    out, last = [], 0.0
    for _ in range(int(seconds * RATE)):
        last = last * smooth + rng.uniform(-1, 1) * (1 - smooth)
        out.append(last)
    return out


def sweep(f0, f1, seconds, shape="sine"):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += f / RATE
        v = math.sin(2 * math.pi * phase) if shape == "sine" else (0.6 if phase % 1 < 0.5 else -0.6)
        out.append(v * env(i, n, 0.005, 0.05))
    return out


def drum(kind, rng):
    if kind == "kick":
        return [math.sin(2 * math.pi * (60 + 80 * math.exp(-i / 400)) * i / RATE) * math.exp(-i / 1800)
                for i in range(int(0.25 * RATE))]
    if kind == "snare":
        return [rng.uniform(-1, 1) * math.exp(-i / 1200) * 0.7 for i in range(int(0.18 * RATE))]
    return [rng.uniform(-1, 1) * math.exp(-i / 250) * 0.35 for i in range(int(0.05 * RATE))]


def music(seed, root, chords, bpm, lead_shape, pad_shape, beats_per_chord=4, drums=True, lead_density=0.7):
    """A loop of len(chords) chords; each chord a list of semitones above the root."""
    rng = random.Random(seed)
    beat = 60.0 / bpm
    length = beat * beats_per_chord * len(chords)
    buf = silence(length)
    for c, chord in enumerate(chords):
        t0 = c * beat * beats_per_chord
        for semi in chord:  # pad
            mix_into(buf, t0, tone(note(root + semi), beat * beats_per_chord, pad_shape, 0.2, 0.3), 0.07)
        mix_into(buf, t0, tone(note(root - 12 + chord[0]), beat * beats_per_chord * 0.9, "tri", 0.01, 0.2), 0.22)
        scale = [chord[k % len(chord)] + 12 * (k // len(chord)) for k in range(6)]
        for k in range(beats_per_chord * 2):  # eighth-note arpeggio
            if rng.random() < lead_density:
                semi = scale[rng.randrange(len(scale))]
                mix_into(buf, t0 + k * beat / 2, tone(note(root + 12 + semi), beat / 2 * 0.9, lead_shape, 0.005, 0.1), 0.09)
        if drums:
            for b in range(beats_per_chord):
                mix_into(buf, t0 + b * beat, drum("kick" if b % 2 == 0 else "snare", rng), 0.35)
                mix_into(buf, t0 + b * beat + beat / 2, drum("hat", rng), 0.25)
    return buf


def engine_loop():
    # 1 s holding whole cycles of 50 Hz, so the loop joins without a click at any pitch.
    n, out = RATE, []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for h, a in ((1, 0.5), (2, 0.3), (3, 0.18), (4, 0.1), (6, 0.06)):
            v += a * math.sin(2 * math.pi * 50 * h * t + h)
        v *= 0.8 + 0.2 * math.sin(2 * math.pi * 25 * t)  # firing pulses
        out.append(math.tanh(v * 1.4) * 0.7)
    return out


def looped_noise(seconds, rng, smooth):
    # Cross-fades the end into the start so the loop has no seam.
    raw = noise(seconds + 0.1, rng, smooth)
    n, fade = int(seconds * RATE), int(0.1 * RATE)
    out = raw[:n]
    for i in range(fade):
        w = i / fade
        out[i] = out[i] * w + raw[n + i] * (1 - w)
    return out


def car_wind(rng):
    base = looped_noise(1.0, rng, 0.985)
    peak = max(abs(s) for s in base) or 1
    return [s / peak * 0.6 for s in base]


def car_brake(rng):
    n, out = RATE, []
    hiss = looped_noise(1.0, rng, 0.5)
    for i in range(n):
        t = i / RATE
        # whole cycles of 1400 Hz (with a 4 Hz wobble that also completes) keep the loop seamless
        v = math.sin(2 * math.pi * 1400 * t + 3 * math.sin(2 * math.pi * 4 * t)) * 0.35 + hiss[i] * 0.15
        out.append(v)
    return out


def car_crash(rng):
    n = int(0.7 * RATE)
    crunch = noise(0.7, rng, 0.3)
    thud = [math.sin(2 * math.pi * (50 + 60 * math.exp(-i / 600)) * i / RATE) for i in range(n)]
    return [(crunch[i] * 0.7 + thud[i] * 0.6) * math.exp(-i / (0.18 * RATE)) for i in range(n)]


def siren():
    n, out, phase = int(2.0 * RATE), [], 0.0
    for i in range(n):
        f = 700 if (i // (RATE // 2)) % 2 == 0 else 950
        phase += f / RATE
        out.append((math.sin(2 * math.pi * phase) * 0.7 + (0.3 if phase % 1 < 0.5 else -0.3)) * 0.5)
    return out


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def chord_hit(notes, seconds, shape="soft"):
    n = int(seconds * RATE)
    buf = [0.0] * n
    for m in notes:
        for i, s in enumerate(tone(note(m), seconds, shape, 0.005, seconds * 0.6)):
            buf[i] += s / len(notes)
    return buf


def clips():
    rng = random.Random(7)
    minor, major = [[0, 3, 7], [8, 12, 15], [5, 8, 12], [7, 11, 14]], [[0, 4, 7], [9, 12, 16], [5, 9, 12], [7, 11, 14]]
    return {
        # music: one loop per environment and per mission kind
        "music_menu": music(1, 60, major, 104, "tri", "soft"),
        "music_snow": music(2, 62, [[0, 4, 7], [5, 9, 12], [9, 12, 16], [7, 11, 14]], 96, "sine", "soft", drums=False),
        "music_forest": music(3, 57, minor, 112, "tri", "soft"),
        "music_desert": music(4, 64, [[0, 3, 7], [1, 5, 8], [0, 3, 7], [10, 13, 17]], 118, "square", "tri"),
        "music_free_roam": music(5, 55, major, 120, "tri", "soft", lead_density=0.5),
        "music_cruising": music(6, 60, [[0, 4, 7], [5, 9, 12], [0, 4, 7], [7, 11, 14]], 100, "sine", "soft"),
        "music_parking": music(7, 65, [[0, 4, 7, 11], [5, 9, 12, 16]], 90, "sine", "soft", drums=False,
                               lead_density=0.4),
        "music_police_chase": music(8, 52, [[0, 3, 7], [0, 3, 7], [8, 12, 15], [10, 14, 17]], 140, "saw", "tri",
                                    beats_per_chord=2),
        "music_race": music(9, 57, [[0, 4, 7], [7, 11, 14], [9, 12, 16], [5, 9, 12]], 136, "square", "tri",
                            beats_per_chord=2),
        # the sound manager's effects
        "sfx_click": tone(1200, 0.05, "sine", 0.002, 0.03),
        "sfx_level_pickup": seq(*(tone(note(m), 0.08, "tri", 0.003, 0.03) for m in (72, 76, 79, 84))),
        "sfx_coin": seq(tone(note(88), 0.06, "square", 0.002, 0.02), tone(note(93), 0.18, "square", 0.002, 0.12)),
        "sfx_checkpoint": [a * 0.6 + b * 0.4 for a, b in zip(tone(note(79), 0.45, "sine", 0.003, 0.4),
                                                           tone(note(86), 0.45, "sine", 0.003, 0.4))],
        "sfx_lap": seq(tone(note(76), 0.1, "tri"), tone(note(83), 0.25, "tri", 0.005, 0.2)),
        "sfx_level_complete": seq(chord_hit([60, 64, 67], 0.2), chord_hit([65, 69, 72], 0.2),
                                  chord_hit([67, 71, 74], 0.2), chord_hit([72, 76, 79, 84], 0.8)),
        "sfx_level_failed": seq(tone(note(67), 0.25, "tri"), tone(note(63), 0.25, "tri"), tone(note(58), 0.6, "tri", 0.01, 0.5)),
        "sfx_pause": seq(tone(note(81), 0.08, "sine"), tone(note(76), 0.15, "sine", 0.005, 0.1)),
        "sfx_horn": [a + b for a, b in zip(tone(370, 0.5, "square", 0.01, 0.05), tone(466, 0.5, "square", 0.01, 0.05))],
        "sfx_drift_button": sweep(300, 900, 0.15),
        "sfx_nitrous_collect": [s * 0.6 + w for s, w in zip(sweep(400, 1600, 0.4),
                                                             [x * 0.25 for x in noise(0.4, rng, 0.7)])],
        "sfx_police_siren": siren(),
        # the vehicles' sounds
        "car_engine": engine_loop(),
        "car_wind": car_wind(rng),
        "car_brake": car_brake(rng),
        "car_crash": car_crash(rng),
        # the forest's lightning: a rumble that dies away (its own seed, so the clips above stay as they are)
        "sfx_thunder": [x * math.exp(-2.5 * i / RATE) for i, x in enumerate(noise(1.8, random.Random(11), 0.95))],
    }


def halve(samples):
    """Half the rate, averaging pairs: music keeps its tune in half the bytes."""
    return [(samples[i] + samples[i + 1]) / 2 for i in range(0, len(samples) - 1, 2)]


def write(path, samples, rate=RATE):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * scale)) * 32767)) for s in samples))


def referenced():
    """Clip names the scene files and prefabs use."""
    names = set()

    def walk(v):
        if isinstance(v, dict):
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)
        elif isinstance(v, str) and v.split("_")[0] in ("music", "sfx", "car") and "/" not in v and " " not in v:
            names.add(v)

    for folder in ("scenes", "prefabs"):
        d = os.path.join(ROOT, "assets", folder)
        for f in sorted(os.listdir(d)):
            if f.endswith(".json"):
                with open(os.path.join(d, f)) as fh:
                    walk(json.load(fh))
    return names


def main():
    if "--check" in sys.argv:
        have = {f[:-4] for f in os.listdir(OUT) if f.endswith(".wav")} if os.path.isdir(OUT) else set()
        missing = sorted(referenced() - have)
        for m in missing:
            print(f"no clip file for '{m}'")
        return 1 if missing else 0
    os.makedirs(OUT, exist_ok=True)
    total = 0
    for name, samples in clips().items():
        path = os.path.join(OUT, name + ".wav")
        if name.startswith("music_"):
            write(path, halve(samples), RATE // 2)
        else:
            write(path, samples)
        total += os.path.getsize(path)
    print(f"wrote {len(clips())} clips, {total // 1024} KiB, to {os.path.relpath(OUT, ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
