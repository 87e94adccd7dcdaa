#!/usr/bin/env python3
"""Runs every whole-frame workload through the library (frames) and the two hand-written GL
programs (frames_raw, which does the library's work by hand, and frames_floor, which does only
what the picture needs), interleaved, and prints the median frames per second of each with the
ratios of the library to both.

usage: bench_frames.py DIR [RUNS]    DIR holds the three executables; RUNS defaults to 3 (6
balances the orders fully, see main).
FRAMES=N sets every workload's frame count; otherwise each gets a count that keeps a run to a
few seconds on a software rasteriser. Needs a display (the Makefile provides Xvfb without one).
WORKLOADS=W3,W5 runs only those workloads (W3 beside W5, say, in one interleaved run).
RUNNER="wine_run.sh PREFIX" runs the programs through that command (words split at blanks), and
PROGRAM.exe is taken where DIR has no PROGRAM: the Windows build's pair under Wine.
PEERS=PEERDIR adds the peer programs built there by ../shared/peers/build.sh (`make bench-peers`
does both): `glfw_bench ideal`, the plainest hand-written GLFW + GL program, and SDL2, SFML and
Allegro, to the same interleaved run, for the workloads they draw (W0-W3), with a second table of
every program's frame rate against `glfw_bench ideal`'s. A peer that failed to build is left out.

Beside the frame rates it reports the CPU time (all threads) each program spent on the timed
frames: on a machine shared with other work the frame rate follows the neighbours' load, while
the CPU a program spends on the same frames barely moves.
"""
import itertools
import os
import re
import statistics
import subprocess
import sys

WORKLOADS = {"W0": 4000, "W1": 300, "W2": 60, "W2b": 10, "W3": 30, "W4": 300, "W5": 30, "W6": 60, "W1s": 300, "W7": 60, "W2L": 60,
             "W2T": 60, "W4C": 300, "W4M": 300}
PROGRAMS = (("ryxq7", "frames"), ("raw", "frames_raw"), ("floor", "frames_floor"))
# name, program in PEERS, variant (the one each peer's README names for these comparisons).
PEER_PROGRAMS = (("glfw ideal", "glfw_bench", "ideal"), ("SDL2", "sdl2_bench", "update"),
                 ("SFML", "sfml_bench", "sprite"), ("Allegro", "allegro_bench", "hold"))
PEER_WORKLOADS = ("W0", "W1", "W2", "W2b", "W3")
LINE = re.compile(r"^(\S+) (\S+) frames=(\d+) seconds=(\S+) fps=(\S+)$")
CPU = re.compile(r"^\S+ \S+ cpu_seconds=(\S+)$", re.M)


def run(directory, program, workload, frames, variant=None):
    """Returns (frames per second, CPU seconds of the timed frames); a peer prints no CPU time,
    and gets None."""
    path = os.path.join(directory, program)
    if not os.path.exists(path) and os.path.exists(path + ".exe"):
        path += ".exe"
    out = subprocess.run(os.environ.get("RUNNER", "").split() + [path, workload, str(frames)] +
                         ([variant] if variant else []),
                         check=True, capture_output=True, text=True).stdout
    cpu = CPU.search(out)
    for line in out.splitlines():
        match = LINE.match(line)
        if match and match.group(1) == workload and (cpu or variant):
            return float(match.group(5)), float(cpu.group(1)) if cpu else None
    raise RuntimeError(f"{program} {workload}: no result lines in {out!r}")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    directory = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 3
    forced = os.environ.get("FRAMES")
    chosen = os.environ.get("WORKLOADS")
    if chosen:
        unknown = set(chosen.split(",")) - set(WORKLOADS)
        if unknown:
            sys.exit(f"bench_frames.py: unknown workloads {sorted(unknown)}")
        for name in list(WORKLOADS):
            if name not in chosen.split(","):
                del WORKLOADS[name]
    peer_dir = os.environ.get("PEERS")
    peers = [p for p in PEER_PROGRAMS if peer_dir and os.path.exists(os.path.join(peer_dir, p[1]))]
    if peer_dir:
        missing = [p[0] for p in PEER_PROGRAMS if p not in peers]
        print(f"peers from {peer_dir}: {', '.join(p[0] for p in peers) or 'none'}"
              + (f" (not built: {', '.join(missing)})" if missing else ""), file=sys.stderr)
    results = {(w, name): [] for w in WORKLOADS for name, _ in PROGRAMS}
    results.update({(w, p[0]): [] for w in WORKLOADS for p in peers})
    # Interleaved, and each round takes the next of the six orders of the three programs: a
    # machine whose load drifts during the run then tilts every column alike, and over six
    # rounds each program runs first, second and third equally often, and within a round right
    # after each of the others equally often. Rotating one order would always run a program right
    # after the same other one, and what a program leaves behind (memory for the kernel to
    # reclaim, above all) would fall on one column.
    orders = list(itertools.permutations(PROGRAMS))
    for r in range(runs):
        for workload, frames in WORKLOADS.items():
            # The peers, where they draw this workload, go between the library's three programs
            # at a place that moves by one each round, in an order reversed every other round.
            jobs = [(name, directory, program, None) for name, program in orders[r % len(orders)]]
            if workload in PEER_WORKLOADS and peers:
                ring = [(name, peer_dir, program, variant) for name, program, variant in peers]
                ring = ring[r % len(ring):] + ring[:r % len(ring)]
                if r % 2:
                    ring.reverse()
                at = r % (len(jobs) + 1)
                jobs[at:at] = ring
            for name, where, program, variant in jobs:
                value, cpu = run(where, program, workload, int(forced or frames), variant)
                results[(workload, name)].append((value, cpu))
                print(f"  run {r + 1}: {workload} {name} fps={value:.2f}" +
                      (f" cpu={cpu:.2f}s" if cpu is not None else ""), file=sys.stderr)

    def median(workload, name, field):
        return statistics.median(v[field] for v in results[(workload, name)])

    def paired(workload):
        # ryxq7/floor within each round, then the median: the rounds' drift cancels out.
        return statistics.median(a[0] / b[0] for a, b in
                                 zip(results[(workload, "ryxq7")], results[(workload, "floor")]))

    print(f"{'workload':<9}{'frames':>7}{'ryxq7 fps':>11}{'raw fps':>9}{'floor fps':>11}"
          f"{'ryxq7/raw':>11}{'ryxq7/floor':>13}{'ryxq7 cpu':>11}{'raw cpu':>9}{'floor cpu':>11}"
          f"{'floor/ryxq7 cpu':>17}{'paired':>9}")
    for workload, frames in WORKLOADS.items():
        fps = {name: median(workload, name, 0) for name, _ in PROGRAMS}
        cpu = {name: median(workload, name, 1) for name, _ in PROGRAMS}
        print(f"{workload:<9}{int(forced or frames):>7}{fps['ryxq7']:>11.2f}{fps['raw']:>9.2f}"
              f"{fps['floor']:>11.2f}{fps['ryxq7'] / fps['raw']:>10.2f}x"
              f"{fps['ryxq7'] / fps['floor']:>12.2f}x{cpu['ryxq7']:>10.2f}s{cpu['raw']:>8.2f}s"
              f"{cpu['floor']:>10.2f}s{cpu['floor'] / cpu['ryxq7']:>16.2f}x"
              f"{paired(workload):>8.2f}x")
    if "W1" in WORKLOADS and "W1s" in WORKLOADS:
        # W1s is W1 and one small sprite from a second image: it should cost W1's frame.
        print(f"W1s ryxq7 / W1 ryxq7: {median('W1s', 'ryxq7', 0) / median('W1', 'ryxq7', 0):.2f}x fps"
              " (target 0.9x)")
    if "W3" in WORKLOADS and "W5" in WORKLOADS:
        # W5 is W3's picture from one sheet: its target is set against the floor's W3.
        print(f"W5 ryxq7 / W3 floor: {median('W5', 'ryxq7', 0) / median('W3', 'floor', 0):.2f}x fps,"
              f" {median('W3', 'floor', 1) / median('W5', 'ryxq7', 1):.2f}x cpu (target 0.9x)")
    if "W2" in WORKLOADS and "W2L" in WORKLOADS:
        # W2L is W2 through a logical size equal to the window's: the pass it adds.
        print(f"W2L ryxq7 / W2 ryxq7: {median('W2L', 'ryxq7', 0) / median('W2', 'ryxq7', 0):.2f}x fps,"
              f" {median('W2', 'ryxq7', 1) / median('W2L', 'ryxq7', 1):.2f}x cpu (target 0.9x)")
    for plain, other, what in (("W2", "W2T", "every sprite tinted"),
                               ("W4", "W4C", "the camera scrolling the tiles"),
                               ("W4M", "W4C", "the camera against moving every tile by hand")):
        if plain in WORKLOADS and other in WORKLOADS:
            print(f"{other} ryxq7 / {plain} ryxq7 ({what}):"
                  f" {median(other, 'ryxq7', 0) / median(plain, 'ryxq7', 0):.2f}x fps,"
                  f" {median(plain, 'ryxq7', 1) / median(other, 'ryxq7', 1):.2f}x cpu (target 0.95x)")
    print(f"(medians of {runs} interleaved runs; cpu: CPU seconds of the timed frames, all threads;"
          f" the targets are on ryxq7/floor; paired: the median of ryxq7/floor taken round by round)")
    if any(name == "glfw ideal" for name, _, _ in peers):
        shown = [w for w in WORKLOADS if w in PEER_WORKLOADS]
        columns = ["ryxq7", "floor"] + [name for name, _, _ in peers]
        print()
        print(f"{'workload':<9}" + "".join(f"{c:>12}" for c in columns) +
              "   (frame rate against glfw ideal's, medians)")
        for workload in shown:
            ideal = median(workload, "glfw ideal", 0)
            print(f"{workload:<9}" + "".join(f"{median(workload, c, 0) / ideal:>11.2f}x"
                                             for c in columns))


if __name__ == "__main__":
    main()
