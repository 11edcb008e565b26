"""Shared helpers of the package's tests: the tool and the map generator of
the build, and maps read back into plain warps.

CTest passes the programs' paths in the environment; run by hand, the tests
take those of build/default.
"""

from __future__ import annotations

import json
import os
import struct
import subprocess
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("BUBBLEFINDER_SOURCE_DIR", Path(__file__).resolve().parents[2]))
TOOL = Path(os.environ.get("BUBBLEFINDER_TOOL", SOURCE_DIR / "build/default/tool/bubble-finder"))
GEN = Path(os.environ.get("BUBBLEFINDER_GEN", SOURCE_DIR / "build/default/tool/bubble-finder-gen"))
SAMPLE = Path(os.environ.get("BUBBLEFINDER_SAMPLE", SOURCE_DIR / "data/sample-1000.bsf"))


def tool_json(*arguments: str | os.PathLike) -> dict:
    """The tool's JSON result of the switches and options given."""
    completed = subprocess.run(
        [str(TOOL), "--format", "json", "--quiet", *map(str, arguments)],
        capture_output=True, text=True, check=False)
    if completed.returncode not in (0, 3):
        raise AssertionError(f"bubble-finder failed: {completed.stderr}")
    return json.loads(completed.stdout)


def sector_file_warps(path: Path) -> tuple[int, list[list[int]], list[bool]]:
    """The sector count, the targets of each sector (index 0 unused) and the
    explored flags of a binary sector file."""
    data = path.read_bytes()
    count = struct.unpack_from("<H", data, 14)[0]
    targets: list[list[int]] = [[]]
    explored = [False]
    for sector in range(count):
        record = struct.unpack_from("<B3x6H", data, 16 + 16 * sector)
        explored.append(record[0] != 0)
        targets.append([t for t in record[1:] if t])
    return count, targets, explored


def write_edge_list(path: Path, warps: list[tuple[int, int]]) -> Path:
    path.write_text("".join(f"{a} {b}\n" for a, b in warps))
    return path


@pytest.fixture(scope="session")
def generated_map(tmp_path_factory):
    """generated_map(kind, sectors, seed): a binary sector file of the map
    generator, made once per session."""
    made: dict[tuple[str, int, int], Path] = {}
    folder = tmp_path_factory.mktemp("maps")

    def make(kind: str = "universe", sectors: int = 1000, seed: int = 1) -> Path:
        key = (kind, sectors, seed)
        if key not in made:
            path = folder / f"{kind}-{sectors}-{seed}.bsf"
            subprocess.run([str(GEN), "--kind", kind, "--sectors", str(sectors),
                            "--seed", str(seed), "--output", str(path)],
                           check=True, capture_output=True)
            made[key] = path
        return made[key]

    return make


# The switch of each keyword, for cases written as the tool's switches.
KEYWORD_OF_SWITCH = {
    "-m": "min_interior", "-x": "max_sectors", "-e": "max_entrances",
    "-z": "entrance_multiplier", "-r": "max_bubbles", "-n": "sectors",
    "-t": "single_neighbour", "-a": "explored_only", "-f": "one_way_entry",
    "-g": "preallocate",
}


def keywords_of(switches: tuple[str, ...]) -> dict:
    """find_bubbles keywords that stand for the tool's switches."""
    keywords: dict = {}
    for switch in switches:
        keyword = KEYWORD_OF_SWITCH[switch[:2]]
        value = switch[2:]
        if not value:
            keywords[keyword] = True
        elif keyword == "entrance_multiplier":
            keywords[keyword] = float(value)
        else:
            keywords[keyword] = int(value)
    return keywords


def assert_same_as_tool(result, tool: dict, label=lambda sector: sector) -> None:
    """The result holds the bubbles of the tool's JSON, in its order, with
    every sector s named label(s), and ends as the tool's search did.

    The tool works a bubble's entrances out from the map, as the sectors
    that a warp from outside enters; the library's own list, which the
    result gives, may also hold an entrance that no such warp enters, so the
    tool's are a part of it, and the counts agree."""
    assert len(result) == tool["total"]
    for number, (bubble, expected) in enumerate(zip(result, tool["bubbles"]), 1):
        where = f"bubble {number}"
        assert bubble.sectors == tuple(map(label, expected["sectors"])), where
        assert bubble.seed == label(expected["seed"]), where
        assert bubble.entrances >= frozenset(map(label, expected["entrances"])), where
        assert len(bubble.entrances) == expected["entranceCount"], where
        assert len(bubble.interior) == expected["interior"], where
        assert bubble.interior == frozenset(bubble.sectors) - bubble.entrances, where
        assert len(bubble) == len(expected["sectors"]), where
    assert result.complete == tool["complete"]
    assert result.seeds == tool["seeds"]
    if not tool["complete"]:
        cause = {"maxBubbles": "max_bubbles", "key": "cancelled"}[tool["stoppedBy"]]
        assert result.stopped_by == cause
        assert result.last_seed == label(tool["lastSeed"])
