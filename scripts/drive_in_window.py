#!/usr/bin/env python3
"""Drives the game's window with the keyboard alone, as a player looking at the screen would.

    DISPLAY=:N python3 scripts/drive_in_window.py [SECONDS]

Holds Up from the first key press and steers with taps of Left and Right (0.1-0.5 s) toward
the road as the window shows it: the dark asphalt in two rows ahead of the car (not the
guidance line, which cuts across the snow to the destination), the far row weighted most, with how fast the far road moves across the view (a driver's two-point
steering); lifts off when the road is lost. Each look is a capture of the
screen (ImageMagick's `import`), so it reacts about as late as a person does. Needs xdotool and
ImageMagick, and the game's window alone on the display (Xvfb). The outcome is in the game's
log: "user_complete_levelN" or "user_fail_levelN".
"""

import subprocess
import sys
import time


def run(*args):
    return subprocess.run(args, capture_output=True, check=False).stdout


def window():
    wid = run("xdotool", "search", "--name", ".").split()[0].decode()
    text = run("xdotool", "getwindowgeometry", wid).decode()
    x, y = text.split("Position: ")[1].split(" ")[0].split(",")
    w, h = text.split("Geometry: ")[1].split()[0].split("x")
    return wid, int(x), int(y), int(w), int(h)


def screen():
    """The root window as raw RGB, and its width."""
    width = int(run("xdpyinfo").decode().split("dimensions:")[1].split("x")[0])
    return run("import", "-window", "root", "-depth", "8", "rgb:-"), width


def road_like(r, g, b):
    return (max(r, g, b) < 180 and abs(r - b) < 35  # asphalt (the snow is brighter than 200)
            or r > 150 and g > 120 and b < 90)  # yellow markings


def road_centre(raw, width, y, x0, x1, near):
    """The middle of the run of road on row y nearest to `near`, or None."""
    runs, start, last, gap = [], None, 0, 0
    for x in range(x0, x1, 2):
        i = (y * width + x) * 3
        if road_like(raw[i], raw[i + 1], raw[i + 2]):
            start = x if start is None else start
            last, gap = x, 0
        elif start is not None:
            gap += 2
            if gap > 60:  # the guidance line and the markings cross the road
                runs.append((start, last))
                start, gap = None, 0
    if start is not None:
        runs.append((start, last))
    runs = [r for r in runs if r[1] - r[0] > 16]
    if not runs:
        return None
    best = min(runs, key=lambda r: 0 if r[0] <= near <= r[1] else min(abs(r[0] - near), abs(r[1] - near)))
    return (best[0] + best[1]) / 2


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 60
    wid, wx, wy, ww, wh = window()
    run("xdotool", "windowfocus", "--sync", wid)
    cx = wx + ww / 2
    x0, x1 = wx, wx + int(ww * 0.84)  # the minimap on the right is not the road
    far_seen = near_seen = cx
    last_far = last_time = None
    lifted = False
    start = time.time()
    run("xdotool", "keydown", "Up")
    try:
        while time.time() - start < seconds:
            now = time.time()
            raw, width = screen()
            far = road_centre(raw, width, wy + int(wh * 0.43), x0, x1, far_seen)
            near = road_centre(raw, width, wy + int(wh * 0.50), x0, x1, near_seen)
            far_seen = far if far is not None else far_seen
            near_seen = near if near is not None else near_seen
            e_far, e_near = (far_seen - cx) / (ww / 2), (near_seen - cx) / (ww / 2)
            drift = 0 if last_far is None else (e_far - last_far) / max(0.05, now - last_time)
            last_far, last_time = e_far, now
            steer = e_far + 0.6 * e_near + 0.75 * drift
            lift = far is None and near is None
            if lift != lifted:
                run("xdotool", "keyup" if lift else "keydown", "Up")
                lifted = lift
            print(f"{now - start:6.1f} s  road ahead {e_far:+.2f}  near {e_near:+.2f}  steer {steer:+.2f}", flush=True)
            if abs(steer) > 0.03:
                key = "Right" if steer > 0 else "Left"
                run("xdotool", "keydown", key)
                time.sleep(min(0.5, max(0.1, abs(steer) * 1.2)))
                run("xdotool", "keyup", key)
    finally:
        run("xdotool", "keyup", "Up")


if __name__ == "__main__":
    main()
