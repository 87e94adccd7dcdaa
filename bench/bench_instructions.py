#!/usr/bin/env python3
"""Counts the instructions one frame of a workload costs in the library (frames) and in the two
hand-written programs (frames_raw, frames_floor), under valgrind's callgrind: a figure that does
not move with the machine's load, where frame rates do by a tenth or more.

usage: bench_instructions.py DIR [WORKLOAD...]    DIR holds the three executables; the workloads
are the arguments, else WORKLOADS=W0,W4 as for bench_frames.py, else W0.

Each program runs twice, for FEW and for MANY timed frames (FEW=20 and MANY=120 unless set in the
environment), and a frame's count is the difference divided by the difference in frames, so
start-up, warm-up and shutdown cancel out. llvmpipe rasterises in the calling thread
(LP_NUM_THREADS=0) so that its work is counted whole, the same way in every program. Needs a
display (the Makefile provides Xvfb without one). PEERS=PEERDIR (see bench_frames.py) adds
`glfw_bench ideal` from there, for the workloads it draws.
"""
import os
import re
import subprocess
import sys
import tempfile

from bench_frames import PEER_WORKLOADS, PROGRAMS
COLLECTED = re.compile(r"Collected : (\d+)")


def count(path, workload, frames, variant=None):
    with tempfile.TemporaryDirectory() as scratch:
        result = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={scratch}/out",
             path, workload, str(frames)] + ([variant] if variant else []),
            env=dict(os.environ, LP_NUM_THREADS="0"), capture_output=True, text=True, check=True)
    match = COLLECTED.search(result.stderr)
    if not match:
        raise RuntimeError(f"{path} {workload}: callgrind printed no count")
    return int(match.group(1))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    directory = sys.argv[1]
    workloads = sys.argv[2:] or os.environ.get("WORKLOADS", "W0").split(",")
    few = int(os.environ.get("FEW", "20"))
    many = int(os.environ.get("MANY", "120"))
    ideal = os.path.join(os.environ.get("PEERS", ""), "glfw_bench")
    peer = os.environ.get("PEERS") and os.path.exists(ideal)
    print(f"{'workload':<9}{'ryxq7':>14}{'raw':>14}{'floor':>14}{'ryxq7/floor':>13}" +
          (f"{'glfw ideal':>14}{'ryxq7/ideal':>13}" if peer else "") +
          "   (instructions per frame)")
    for workload in workloads:
        per_frame = {}
        runs = [(name, os.path.join(directory, program), None) for name, program in PROGRAMS]
        if peer and workload in PEER_WORKLOADS:
            runs.append(("ideal", ideal, "ideal"))
        for name, path, variant in runs:
            per_frame[name] = (count(path, workload, many, variant) -
                               count(path, workload, few, variant)) / (many - few)
        print(f"{workload:<9}{per_frame['ryxq7']:>14,.0f}{per_frame['raw']:>14,.0f}"
              f"{per_frame['floor']:>14,.0f}{per_frame['ryxq7'] / per_frame['floor']:>12.4f}x" +
              (f"{per_frame['ideal']:>14,.0f}{per_frame['ryxq7'] / per_frame['ideal']:>12.4f}x"
               if "ideal" in per_frame else ""))


if __name__ == "__main__":
    main()
