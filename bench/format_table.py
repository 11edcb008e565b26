#!/usr/bin/env python3
"""Prints the benchmark suite's JSON results as one readable table.

Usage: format_table.py RESULTS.json... [--rss RSS.json] [--baseline BASELINE.json]
                       [--against-commit COMMIT --against AGAINST.json...]
                       [--save MERGED.json]

Given the results of several runs, it shows each benchmark's fastest run,
which on a shared machine is the one least disturbed by other work; --save
writes those runs as one results file. With --baseline, the times of the same
benchmarks in an earlier run (for example bench/baseline.json) are printed
beside the current ones. With --against, one file for each of RESULTS, the
runs of another commit's suite made in turns with them: each benchmark's
speed-up is taken pair by pair, so that it holds while the machine's speed
drifts, which a baseline run at another time does not.
"""

import argparse
import json
import os
import re
import statistics
import sys

SETTING_ORDER = ["defaults", "-e3", "-e3 -z2.5", "-t", "-f", "-g -e3", "-x200 -e5",
                 "-e1 -x20000", "-e3 -x20000", "-e50 -x1000 -m2"]
PHASES = ["Call", "Load", "Search", "Filter", "Text"]


def load(*paths):
    """The context of the first file and, per benchmark, its fastest run."""
    context, runs = {}, {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        context = context or data.get("context", {})
        for name, run in runs_of(data).items():
            if name not in runs or run["ms"] < runs[name]["ms"]:
                runs[name] = run
    return context, runs


def runs_of(data):
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        # "Call/65535/-e3/min_time:0.200/real_time" -> "Call/65535/-e3"
        name = re.sub(r"(/min_time:[^/]*|/real_time|/manual_time|/iterations:\d+)+$", "", b["name"])
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        b["ms"] = b["real_time"] * scale
        runs[name] = b
    return runs


def fmt_ms(value):
    if value is None:
        return "-"
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 1:
        return f"{value:.1f}"
    return f"{value:.3f}"


def fmt_count(value):
    return "-" if value is None else f"{int(round(value)):,}"


def fmt_mib(value):
    return "-" if value is None else f"{value:.1f}"


def table(headers, rows, right=None):
    right = right if right is not None else set(range(1, len(headers)))
    widths = [max(len(str(r[i])) for r in [headers] + rows) for i in range(len(headers))]

    def line(cells):
        return "| " + " | ".join(
            str(c).rjust(widths[i]) if i in right else str(c).ljust(widths[i])
            for i, c in enumerate(cells)) + " |"

    out = [line(headers), "|" + "|".join(
        "-" * (w + 1) + ":" if i in right else "-" * (w + 2) for i, w in enumerate(widths)) + "|"]
    out += [line(r) for r in rows]
    return "\n".join(out)


def map_key(label):
    """Universes ("65535") before road networks ("roads-33000"), each by size."""
    kind, _, size = label.rpartition("-")
    return (kind, int(size))


def map_name(label):
    kind, _, size = label.rpartition("-")
    return (kind + " " if kind else "") + f"{int(size):,}"


def cases(runs):
    found = {}
    for name in runs:
        parts = name.split("/", 2)
        if parts[0] in PHASES and len(parts) == 3:
            found.setdefault((parts[1], parts[2]), True)
    order = {s: i for i, s in enumerate(SETTING_ORDER)}
    return sorted(found, key=lambda c: (map_key(c[0]), order.get(c[1], len(order)), c[1]))


def counter(run, key):
    return None if run is None else run.get(key)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results", nargs="+")
    parser.add_argument("--rss", action="append")
    parser.add_argument("--baseline")
    parser.add_argument("--against", action="append")
    parser.add_argument("--against-commit", default="the other commit")
    parser.add_argument("--save")
    args = parser.parse_args()
    if args.against and len(args.against) != len(args.results):
        parser.error("--against needs one file for each results file")
    context, runs = load(*args.results)
    if args.save:
        with open(args.save, "w") as f:
            json.dump({"context": context, "benchmarks": list(runs.values())}, f, indent=1)
    base = load(args.baseline)[1] if args.baseline else {}

    print(f"Machine: {context.get('num_cpus', os.cpu_count())} cores at "
          f"{context.get('mhz_per_cpu', '?')} MHz; every benchmark but Threads/ runs on one thread.")
    for path in args.rss or []:
        for name, rss in load(path)[1].items():
            if name.startswith("Call/"):
                where = name.split("/", 2)
                print(f"Peak resident memory of a process that makes the whole call on the "
                      f"{map_name(where[1])}-sector map with {where[2]} (map generation and "
                      f"host records included): {rss['rss_MiB']:.1f} MiB")
    headers = ["map", "setting", "call", "load", "search", "filter", "text", "found", "kept",
               "candidates", "expansions", "ns/expansion", "heap MiB"]
    rows = []
    for sectors, setting in cases(runs):
        get = {p: runs.get(f"{p}/{sectors}/{setting}") for p in PHASES}
        get["Load"] = runs.get(f"Load/{sectors}")
        search = get["Search"]
        expansions = counter(search, "expansions")
        per = (search["ms"] * 1e6 / expansions) if search and expansions else None
        rows.append([
            map_name(sectors), setting,
            *(fmt_ms(get[p]["ms"] if get[p] else None) for p in PHASES),
            fmt_count(counter(search, "found")), fmt_count(counter(get["Filter"], "kept")),
            fmt_count(counter(search, "candidates")), fmt_count(expansions),
            "-" if per is None else f"{per:.0f}",
            fmt_mib(counter(get["Call"], "heap_MiB"))])
    if rows:
        print()
        print("Search cases (all with -r1000000 but -e50, with -r10000000); times in ms of one "
              "call or phase; "
              "heap = peak heap of the whole call beyond what was held before it.")
        print(table(headers, rows, right=set(range(2, len(headers)))))

    calls = [n for n in runs if n.startswith(("TerminalCall/", "FirstCall/"))]
    if calls:
        print()
        print("The whole call as a host meets it: with a terminal on standard input, and as the "
              "first call of a process; beside the same call in the suite's process (ratio), "
              "and for a first call, beside the second call of its own process (first/second, "
              "the median over its runs):")
        rows = []
        for n in calls:
            plain = runs.get("Call/" + n.split("/", 1)[1])
            first_vs_second = runs[n].get("first_vs_second")
            rows.append([n, fmt_ms(runs[n]["ms"]), fmt_ms(plain["ms"] if plain else None),
                         f"{runs[n]['ms'] / plain['ms']:.2f}" if plain else "-",
                         f"{first_vs_second:.2f}" if first_vs_second is not None else "-"])
        print(table(["benchmark", "ms", "Call ms", "ratio", "first/second"], rows))

    threaded = {}
    for n in runs:
        if n.startswith("Threads/"):
            case, threads = n[len("Threads/"):].rsplit("/", 1)
            threaded.setdefault(case, {})[int(threads)] = runs[n]["ms"]
    if threaded:
        print()
        print("The whole call through the C++ interface on T threads, beside the host's "
              "one-thread call (Call); speed-up = the interface's one-thread time over T's:")
        counts = sorted({t for by in threaded.values() for t in by})
        rows = []
        for case, by in threaded.items():
            plain = runs.get("Call/" + case)
            row = [case, fmt_ms(plain["ms"] if plain else None)]
            for t in counts:
                ms = by.get(t)
                one = by.get(1)
                row.append("-" if ms is None else
                           fmt_ms(ms) + (f" ({one / ms:.2f}x)" if one and t != 1 else ""))
            rows.append(row)
        print(table(["case", "Call ms", *(f"{t} thread{'s' if t > 1 else ''}" for t in counts)],
                    rows))

    filters = sorted((n for n in runs if n.startswith("FilterFound/")),
                     key=lambda n: int(n.split("/")[1]))
    if filters:
        print()
        print("Filter over the first N bubbles that -x200 -e5 finds on the 65,535-sector map:")
        print(table(["found bubbles", "filter ms", "kept", "heap MiB"], [
            [f"{int(n.split('/')[1]):,}", fmt_ms(runs[n]["ms"]), fmt_count(runs[n].get("kept")),
             fmt_mib(runs[n].get("heap_MiB"))] for n in filters]))

    files = [n for n in runs if n.startswith("SectorFile/")]
    if files:
        print()
        print("Binary sector file of 65,535 sectors:")
        rows = [[n.split("/", 1)[1].replace("/65535", ""), fmt_ms(runs[n]["ms"])] for n in files]
        read, write = runs.get("SectorFile/Read/65535"), runs.get("SectorFile/Write/65535")
        if read and write:
            rows.append(["Read + Write", fmt_ms(read["ms"] + write["ms"])])
        print(table(["operation", "ms"], rows))

    builds = [n for n in runs if n.startswith(("EdgeList/", "Graph/", "FilterOnThreads/"))]
    if builds:
        print()
        print("The tool's load of an edge list, the search graph's build, and the filter on "
              "threads:")
        print(table(["benchmark", "ms"], [[n, fmt_ms(runs[n]["ms"])] for n in builds]))

    if base:
        print()
        print(f"Against the baseline ({args.baseline}): times in ms, speed-up = baseline / current "
              "(the text phase, well under a millisecond, is left out).")
        rows = []
        for name, run in runs.items():
            if name in base and not name.startswith("Text/"):
                rows.append([name, fmt_ms(base[name]["ms"]), fmt_ms(run["ms"]),
                             f"{base[name]['ms'] / run['ms']:.1f}x" if run["ms"] > 0 else "-"])
        print(table(["benchmark", "baseline", "current", "speed-up"], rows))

    if args.against:
        print_against(args.against_commit, args.against, args.results)
    return 0


def print_against(commit, against_paths, current_paths):
    """Each benchmark of both suites: the median times, and the median and range
    of the speed-ups of the pairs of runs made one after the other."""
    pairs = []
    for against_path, current_path in zip(against_paths, current_paths):
        with open(against_path) as f:
            other = runs_of(json.load(f))
        with open(current_path) as f:
            current = runs_of(json.load(f))
        pairs.append((other, current))
    names = [n for n in pairs[0][1] if all(n in o and n in c for o, c in pairs)]
    rows = []
    for name in names:
        if name.startswith("Text/"):
            continue
        other = [o[name]["ms"] for o, _ in pairs]
        current = [c[name]["ms"] for _, c in pairs]
        if min(current) <= 0:
            continue
        speedups = [o / c for o, c in zip(other, current)]
        rows.append([name, fmt_ms(statistics.median(other)), fmt_ms(statistics.median(current)),
                     f"{statistics.median(speedups):.2f}x",
                     f"{min(speedups):.2f}-{max(speedups):.2f}"])
    if not rows:
        return
    print()
    print(f"Against {commit}, the two suites run in turns ({len(pairs)} pairs): median times in "
          "ms, and the speed-up (its time over the current one) of each pair, its median and "
          "range. The text phase, well under a millisecond, is left out.")
    print(table(["benchmark", commit, "current", "speed-up", "range"], rows))


if __name__ == "__main__":
    sys.exit(main())
