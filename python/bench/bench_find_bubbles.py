#!/usr/bin/python3
"""Times find_bubbles against the C++ interface's call in the same process,
on the generated map of 65,535 sectors, and the conversion of graphs of that
size into maps.

    PYTHONPATH=build/default/python /usr/bin/python3 python/bench/bench_find_bubbles.py

The C++ call is timed inside the native module around findBubbles() alone
(bubblefinder._native.time_find), once plain and once with a progress
callback polled as often as find_bubbles polls its own for Ctrl-C, which the
interface's search pays for; the Python call is find_bubbles() on the same
Map, everything included: the keywords' checks, the call, and the bubbles
made in the caller's labels. They run in turns, --runs times; the times are
medians, and what the Python call adds is the median of the differences of
calls made one after the other, which a busy moment of the machine moves
less than either time. All search on one thread. Figures go to standard
output.
"""

from __future__ import annotations

import argparse
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import bubblefinder
from bubblefinder import _native

ROOT = Path(__file__).resolve().parents[2]
SETTINGS = {
    "defaults": {},
    "-e3": {"max_entrances": 3},
    "-x200 -e5": {"max_sectors": 200, "max_entrances": 5},
    "-f": {"one_way_entry": True},
}


def native_values(keywords: dict) -> dict:
    values = {setting.keyword: setting.default for setting in bubblefinder._options.SETTINGS}
    values.update(keywords, store=None, threads=1, extra_warps="error")
    return values


def median_seconds(call, runs: int) -> float:
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def map_file(generator: Path, folder: Path, kind: str) -> Path:
    path = folder / f"{kind}-65535.bsf"
    subprocess.run([str(generator), "--kind", kind, "--sectors", "65535", "--seed", "1",
                    "--output", str(path)], check=True)
    return path


def warps_of_file(path: Path) -> tuple[int, list[tuple[int, int]]]:
    import struct
    data = path.read_bytes()
    count = struct.unpack_from("<H", data, 14)[0]
    warps = []
    for sector in range(1, count + 1):
        slots = struct.unpack_from("<6H", data, 16 * sector + 4)
        warps.extend((sector, target) for target in slots if target)
    return count, warps


def bench_calls(path: Path, runs: int) -> None:
    the_map = bubblefinder.read_sector_file(path)
    print(f"find_bubbles against the C++ call on {path.name} (one thread, {runs} runs in turns):")
    print(f"  {'setting':<12} {'bubbles':>8} {'C++ call':>10} {'polled':>10} {'Python call':>12} "
          f"{'added':>16} {'to polled':>16}")
    for name, keywords in SETTINGS.items():
        values = native_values(keywords)
        cpp, polled, python = [], [], []
        for _ in range(runs):
            cpp.append(_native.time_find(the_map._native, values, 1, False)[0])
            polled.append(_native.time_find(the_map._native, values, 1, True)[0])
            start = time.perf_counter()
            result = bubblefinder.find_bubbles(the_map, threads=1, **keywords)
            python.append(time.perf_counter() - start)
            count = len(result)
            del result  # freed outside the time of the next call
        c, q, p = (statistics.median(t) for t in (cpp, polled, python))
        # The median of the differences of calls made one after the other,
        # which a busy moment of the machine moves less than either time.
        added = statistics.median(b - a for a, b in zip(cpp, python))
        to_polled = statistics.median(b - a for a, b in zip(polled, python))
        print(f"  {name:<12} {count:>8} {c * 1e3:>7.2f} ms {q * 1e3:>7.2f} ms {p * 1e3:>9.2f} ms "
              f"{added * 1e3:>+7.2f} ms {added / c * 100:>+5.1f}% "
              f"{to_polled * 1e3:>+7.2f} ms {to_polled / q * 100:>+5.1f}%")


def bench_conversion(path: Path, runs: int) -> None:
    import networkx as nx
    count, warps = warps_of_file(path)
    directed = nx.DiGraph()
    directed.add_nodes_from(range(1, count + 1))
    directed.add_edges_from(warps)
    undirected = nx.Graph(directed)
    strings = nx.relabel_nodes(directed, {n: f"sector {n}" for n in directed})
    print(f"Turning a graph of {count:,} nodes into a Map (median of {runs}):")
    cases = [
        (f"networkx DiGraph, {directed.number_of_edges():,} edges", directed),
        ("networkx DiGraph, string labels", strings),
        (f"networkx Graph, {undirected.number_of_edges():,} edges", undirected),
        (f"list of {len(warps):,} (a, b) pairs", warps),
    ]
    try:
        import igraph
        cases.append(("igraph Graph, directed",
                      igraph.Graph(n=count, edges=[(a - 1, b - 1) for a, b in warps],
                                   directed=True)))
    except ImportError:
        pass
    for name, graph in cases:
        seconds = median_seconds(lambda: bubblefinder.Map(graph), runs)
        print(f"  {name:<40} {seconds * 1e3:>8.1f} ms")
    the_map = bubblefinder.Map(directed)
    start = time.perf_counter()
    result = bubblefinder.find_bubbles(the_map, threads=1)
    print(f"  (a search of that Map, defaults: {(time.perf_counter() - start) * 1e3:.1f} ms, "
          f"{len(result)} bubbles)")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--generator", type=Path,
                        default=ROOT / "build/default/tool/bubble-finder-gen")
    parser.add_argument("--runs", type=int, default=15)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        universe = map_file(options.generator, Path(folder), "universe")
        bench_calls(universe, options.runs)
        bench_conversion(universe, max(3, options.runs // 3))
    return 0


if __name__ == "__main__":
    sys.exit(main())
