#!/usr/bin/env python3
"""Capture's cost: workload W1 of the frames program (a 1920 x 1080 image rewritten and drawn
every frame) run plain, capturing every frame to PNG files, and capturing every frame to one GIF,
through the RYXQ7_CAPTURE variable that ryx_init reads. Prints the median frames per second of
each and its share of the plain rate. Figures only: nothing here passes or fails.

usage: bench_capture.py DIR [RUNS]    DIR holds the frames executable; RUNS defaults to 3.
FRAMES=N sets the frame count (default 60). Needs a display (Xvfb without one). The files go to
a temporary folder, removed afterwards.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

LINE = re.compile(r"^W1 \S+ frames=(\d+) seconds=(\S+) fps=(\S+)$", re.M)


def run(program, frames, capture):
    env = dict(os.environ)
    env.pop("RYXQ7_CAPTURE", None)
    if capture:
        env["RYXQ7_CAPTURE"] = capture
    out = subprocess.run([program, "W1", str(frames)], env=env, check=True, capture_output=True,
                         text=True).stdout
    match = LINE.search(out)
    if not match:
        raise RuntimeError(f"no result line in {out!r}")
    return float(match.group(3))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "frames")
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 3
    frames = int(os.environ.get("FRAMES", "60"))
    rates = {"plain": [], "png": [], "gif": []}
    folder = tempfile.mkdtemp(prefix="ryx_bench_capture_")
    try:
        for _ in range(runs):
            # Interleaved, so that a drifting load on the machine falls on all three alike.
            for kind in rates:
                capture = {"plain": None, "png": os.path.join(folder, "shot-%04d.png"),
                           "gif": os.path.join(folder, "run.gif")}[kind]
                rates[kind].append(run(program, frames, capture))
                for name in os.listdir(folder):
                    os.remove(os.path.join(folder, name))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    plain = statistics.median(rates["plain"])
    print(f"W1 capture, {frames} frames, median of {runs} runs")
    for kind, values in rates.items():
        fps = statistics.median(values)
        print(f"  {kind:6s} {fps:8.1f} fps  {fps / plain:6.1%} of plain")


if __name__ == "__main__":
    main()
