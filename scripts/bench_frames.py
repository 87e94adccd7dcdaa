#!/usr/bin/env python3
"""Runs every whole-frame workload through the library (frames) and the hand-written floor
(frames_raw), interleaved, and prints the median frames per second of each with their ratio.

usage: bench_frames.py DIR [RUNS]    DIR holds the two executables; RUNS defaults to 3.
FRAMES=N sets every workload's frame count; otherwise each gets a count that keeps a run to a
few seconds on a software rasteriser. Needs a display (the Makefile provides Xvfb without one).
RUNNER="wine_run.sh PREFIX" runs the programs through that command (words split at blanks), and
PROGRAM.exe is taken where DIR has no PROGRAM: the Windows build's pair under Wine.

Beside the frame rates it reports the CPU time (all threads) each program spent on the timed
frames: on a machine shared with other work the frame rate follows the neighbours' load, while
the CPU a program spends on the same frames barely moves.
"""
import os
import re
import statistics
import subprocess
import sys

WORKLOADS = {"W0": 1000, "W1": 300, "W2": 60, "W2b": 10, "W3": 30}
PROGRAMS = (("ryxq7", "frames"), ("raw", "frames_raw"))
LINE = re.compile(r"^(\S+) (\S+) frames=(\d+) seconds=(\S+) fps=(\S+)$")
CPU = re.compile(r"^\S+ \S+ cpu_seconds=(\S+)$", re.M)


def run(directory, program, workload, frames):
    """Returns (frames per second, CPU seconds of the timed frames)."""
    path = os.path.join(directory, program)
    if not os.path.exists(path) and os.path.exists(path + ".exe"):
        path += ".exe"
    out = subprocess.run(os.environ.get("RUNNER", "").split() + [path, workload, str(frames)],
                         check=True, capture_output=True, text=True).stdout
    cpu = CPU.search(out)
    for line in out.splitlines():
        match = LINE.match(line)
        if match and match.group(1) == workload and cpu:
            return float(match.group(5)), float(cpu.group(1))
    raise RuntimeError(f"{program} {workload}: no result lines in {out!r}")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    directory = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 3
    forced = os.environ.get("FRAMES")
    fps = {(w, name): [] for w in WORKLOADS for name, _ in PROGRAMS}
    # Interleaved, and each round swaps which program goes first: a machine whose load drifts
    # during the run then tilts both columns alike.
    for r in range(runs):
        for workload, frames in WORKLOADS.items():
            order = PROGRAMS if r % 2 == 0 else PROGRAMS[::-1]
            for name, program in order:
                value, cpu = run(directory, program, workload, int(forced or frames))
                fps[(workload, name)].append((value, cpu))
                print(f"  run {r + 1}: {workload} {name} fps={value:.2f} cpu={cpu:.2f}s",
                      file=sys.stderr)

    def median(workload, name, field):
        return statistics.median(v[field] for v in fps[(workload, name)])

    print(f"{'workload':<9}{'frames':>7}{'ryxq7 fps':>11}{'raw fps':>9}{'ryxq7/raw':>11}"
          f"{'ryxq7 cpu':>11}{'raw cpu':>9}{'raw/ryxq7':>11}")
    for workload, frames in WORKLOADS.items():
        ours, raw = median(workload, "ryxq7", 0), median(workload, "raw", 0)
        ours_cpu, raw_cpu = median(workload, "ryxq7", 1), median(workload, "raw", 1)
        print(f"{workload:<9}{int(forced or frames):>7}{ours:>11.2f}{raw:>9.2f}{ours / raw:>10.2f}x"
              f"{ours_cpu:>10.2f}s{raw_cpu:>8.2f}s{raw_cpu / ours_cpu:>10.2f}x")
    print(f"(medians of {runs} interleaved runs; cpu: CPU seconds of the timed frames, all threads)")


if __name__ == "__main__":
    main()
