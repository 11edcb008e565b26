"""find_bubbles finds what the tool finds: the same bubbles in the same order,
with the same entrances, on the sample map, on generated maps of both kinds
and on graphs made of their warps, for every mode switch."""

from __future__ import annotations

import pytest

import bubblefinder
from conftest import (SAMPLE, assert_same_as_tool, keywords_of, sector_file_warps, tool_json,
                      write_edge_list)

SWITCH_SETS = [
    (),
    ("-m6", "-e2"),
    ("-m2", "-r5"),
    ("-e3", "-x100"),
    ("-m3", "-e5", "-z2.5"),
    ("-t", "-e2"),
    ("-a", "-e2"),
    ("-f", "-e2"),
    ("-g", "-e3"),
    ("-m8", "-x30", "-e4", "-z3"),
]

MAPS = [("universe", 1000, 1), ("universe", 5000, 2), ("roads", 3000, 1), ("roads", 1000, 3)]


@pytest.mark.parametrize("switches", SWITCH_SETS, ids=" ".join)
def test_sample_map(switches):
    result = bubblefinder.find_bubbles(bubblefinder.read_sector_file(SAMPLE), **keywords_of(switches))
    tool = tool_json(*switches, f"-c{SAMPLE}")
    assert_same_as_tool(result, tool)
    assert len(result) > 0 or switches == ("-f", "-e2")


@pytest.mark.parametrize("kind,sectors,seed", MAPS)
@pytest.mark.parametrize("switches", SWITCH_SETS, ids=" ".join)
def test_generated_maps(generated_map, kind, sectors, seed, switches):
    path = generated_map(kind, sectors, seed)
    result = bubblefinder.find_bubbles(bubblefinder.read_sector_file(path), **keywords_of(switches))
    assert_same_as_tool(result, tool_json(*switches, f"-c{path}"))


def directed_graph(nx, path, label=lambda sector: sector):
    """The map's warps as a DiGraph: nodes 1..N in order, each sector's
    out-neighbours in the order of the file's slots."""
    count, targets, _ = sector_file_warps(path)
    graph = nx.DiGraph()
    graph.add_nodes_from(label(s) for s in range(1, count + 1))
    graph.add_edges_from((label(s), label(t)) for s in range(1, count + 1) for t in targets[s])
    return graph


@pytest.mark.parametrize("kind,sectors,seed", MAPS[:3])
@pytest.mark.parametrize("switches", [(), ("-m3", "-e3"), ("-f", "-e2"), ("-a", "-t", "-e2")],
                         ids=" ".join)
def test_networkx_digraph_of_a_map(tmp_path, generated_map, kind, sectors, seed, switches):
    nx = pytest.importorskip("networkx")
    path = generated_map(kind, sectors, seed)
    graph = directed_graph(nx, path)
    # The tool reads the same warps as an edge list, as host records.
    edges = write_edge_list(tmp_path / "map.edges", list(graph.edges()))
    tool = tool_json(*switches, f"-n{sectors}", "--edges", edges)
    assert_same_as_tool(bubblefinder.find_bubbles(graph, **keywords_of(switches)), tool)
    from_file = bubblefinder.find_bubbles(bubblefinder.read_edge_list(edges),
                                          sectors=sectors, **keywords_of(switches))
    assert_same_as_tool(from_file, tool)


@pytest.mark.parametrize("label", [str, lambda s: ("sector", s), lambda s: f"s{s:05d}"],
                         ids=["str", "tuple", "padded"])
def test_labels_of_any_hashable_type(tmp_path, generated_map, label):
    nx = pytest.importorskip("networkx")
    path = generated_map("universe", 2000, 4)
    graph = directed_graph(nx, path, label)
    edges = write_edge_list(tmp_path / "map.edges", list(directed_graph(nx, path).edges()))
    tool = tool_json("-m3", "-e3", "-n2000", "--edges", edges)
    assert_same_as_tool(bubblefinder.find_bubbles(graph, min_interior=3, max_entrances=3), tool,
                        label)
