#!/usr/bin/env python3
"""Prints the line coverage of the library from `llvm-cov export -summary-only`.

Reads the export's JSON on standard input and prints one line per source file
of the library (under src/, without its unit tests), then the total over
those files:

     covered/lines   percent  file

Files that no target links (the other platform's, say) do not appear: the
coverage mapping only knows what was compiled.
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def library_files(export):
    """(path relative to the repository, covered lines, lines) of each library file."""
    for data in export["data"]:
        for entry in data["files"]:
            path = pathlib.Path(entry["filename"]).resolve()
            try:
                relative = path.relative_to(ROOT)
            except ValueError:
                continue
            if relative.parts[0] != "src" or relative.stem.endswith("_test"):
                continue
            lines = entry["summary"]["lines"]
            yield str(relative), lines["covered"], lines["count"]


def main():
    files = sorted(library_files(json.load(sys.stdin)))
    if not files:
        sys.exit("coverage: no source file of the library in the export")
    total_covered = sum(covered for _, covered, _ in files)
    total_lines = sum(count for _, _, count in files)
    width = len(str(total_lines))

    def line(covered, count, name):
        percent = 100.0 * covered / count if count else 100.0
        print(f"{covered:>{width}}/{count:<{width}} {percent:6.1f} %  {name}")

    for name, covered, count in files:
        line(covered, count, name)
    line(total_covered, total_lines, "total")


if __name__ == "__main__":
    main()
