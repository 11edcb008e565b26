"""Graphs of every kind become the same map: networkx and igraph, directed
and not, multigraphs, pairs; labels come back as they went in, numbered in
the documented order; a bubble's subgraph is a view of the caller's graph."""

from __future__ import annotations

import pytest

import bubblefinder
from conftest import (SAMPLE, SOURCE_DIR, assert_same_as_tool, sector_file_warps, tool_json,
                      write_edge_list)

nx = pytest.importorskip("networkx")

# A ring of twelve sectors and, behind sector 5, a pocket of four, which is
# a bubble entered only through 5. All edges here go both ways; the edge
# list of docs/ has one-way warps inside the pocket.
RING = [(i, i % 12 + 1) for i in range(1, 13)]
POCKET = [(5, 13), (13, 14), (14, 15), (15, 16), (16, 13)]
EDGES = RING + POCKET
POCKET_KEYWORDS = {"min_interior": 3, "max_sectors": 6}
POCKET_EDGES = SOURCE_DIR / "docs/pocket.edges"


def two_way_pairs(path):
    """The two-way warps of a map, each once as (a, b) with a < b, in the
    order of a's slots."""
    count, targets, _ = sector_file_warps(path)
    return [(a, b) for a in range(1, count + 1) for b in targets[a] if a < b and a in targets[b]]


def pocket_warps():
    lines = POCKET_EDGES.read_text().splitlines()
    return [tuple(map(int, line.split())) for line in lines if line and not line.startswith("#")]


@pytest.mark.parametrize("make", [
    lambda: bubblefinder.read_edge_list(POCKET_EDGES),
    lambda: nx.DiGraph(pocket_warps()),
    lambda: pocket_warps(),
], ids=["edge list", "DiGraph", "pairs"])
def test_the_pocket_of_the_docs(make):
    result = bubblefinder.find_bubbles(make(), **POCKET_KEYWORDS)
    (pocket,) = result
    assert pocket.sectors == (5, 13, 14, 16, 15)
    assert pocket.seed == 5 and pocket.entrances == {5} and pocket.interior == {13, 14, 15, 16}
    assert len(pocket) == 5 and 14 in pocket and 1 not in pocket
    assert result.complete and result.stopped_by is None and result.text == " 4:5:5:13:14:16:15;"
    assert_same_as_tool(result, tool_json("-m3", "-x6", "--edges", POCKET_EDGES))


@pytest.mark.parametrize("make", [
    lambda: nx.Graph(EDGES),
    lambda: nx.MultiGraph(EDGES + EDGES[:6]),
    lambda: nx.DiGraph(EDGES + [(b, a) for a, b in EDGES]),
    lambda: nx.MultiDiGraph(EDGES + [(b, a) for a, b in EDGES] + EDGES[3:9]),
    lambda: nx.DiGraph(EDGES),  # read both ways below
], ids=["Graph", "MultiGraph", "DiGraph", "MultiDiGraph", "DiGraph both ways"])
def test_networkx_graphs_of_one_map_agree(make):
    graph = make()
    directed = False if graph.is_directed() and graph.number_of_edges() == len(EDGES) else None
    result = bubblefinder.find_bubbles(graph, directed=directed, **POCKET_KEYWORDS)
    expected = bubblefinder.find_bubbles(nx.Graph(EDGES), **POCKET_KEYWORDS)
    assert list(result) == list(expected)
    assert {5, 13, 14, 15, 16} in [set(bubble.sectors) for bubble in result]


def test_a_directed_graph_keeps_its_directions(tmp_path):
    # Round the pocket one way only: 13 -> 14 -> 15 -> 16 -> 13.
    one_way = RING + [(b, a) for a, b in RING] + [(5, 13), (13, 5)] + POCKET[1:]
    result = bubblefinder.find_bubbles(nx.DiGraph(one_way), min_interior=2, max_sectors=6)
    tool = tool_json("-m2", "-x6", "--edges", write_edge_list(tmp_path / "m.edges", one_way))
    assert_same_as_tool(result, tool)
    assert result != bubblefinder.find_bubbles(nx.Graph(one_way), min_interior=2, max_sectors=6)


def test_undirected_graphs_of_a_generated_map(tmp_path, generated_map):
    igraph = pytest.importorskip("igraph")
    path = generated_map("roads", 3000, 2)
    pairs = two_way_pairs(path)
    graph = nx.Graph()
    graph.add_nodes_from(range(1, 3001))
    graph.add_edges_from(pairs)
    # Each edge both ways, in the order of graph.adj, as the tool reads them.
    edges = write_edge_list(tmp_path / "map.edges", [(a, b) for a in graph for b in graph.adj[a]])
    tool = tool_json("-m3", "-e3", "-n3000", "--edges", edges)
    keywords = {"min_interior": 3, "max_entrances": 3}
    assert_same_as_tool(bubblefinder.find_bubbles(graph, **keywords), tool)
    # igraph's vertex i is sector i + 1, its neighbours in the order of the edges.
    shifted = igraph.Graph(n=3000, edges=[(a - 1, b - 1) for a, b in pairs])
    assert_same_as_tool(bubblefinder.find_bubbles(shifted, **keywords), tool, lambda s: s - 1)
    # Pairs number their labels as they first appear, as a Graph made of them.
    assert list(bubblefinder.find_bubbles(pairs, directed=False, **keywords)) == list(
        bubblefinder.find_bubbles(nx.Graph(pairs), **keywords))


def test_directed_igraph_with_names(generated_map, tmp_path):
    igraph = pytest.importorskip("igraph")
    path = generated_map("universe", 2000, 5)
    count, targets, _ = sector_file_warps(path)
    warps = [(s, t) for s in range(1, count + 1) for t in targets[s]]
    graph = igraph.Graph(n=count, edges=[(a - 1, b - 1) for a, b in warps], directed=True)
    graph.vs["name"] = [f"v{s}" for s in range(1, count + 1)]
    tool = tool_json("-e2", f"-n{count}", "--edges", write_edge_list(tmp_path / "m.edges", warps))
    result = bubblefinder.find_bubbles(graph, max_entrances=2)
    assert_same_as_tool(result, tool, lambda s: f"v{s}")
    bubble = result[0]
    sub = bubble.subgraph(graph)
    assert sorted(sub.vs["name"]) == sorted(bubble.sectors)


def test_labels_are_numbered_in_the_documented_order():
    graph = nx.DiGraph()
    graph.add_nodes_from(["c", ("t", 1), 7])
    graph.add_edge("a", "c")
    the_map = bubblefinder.Map(graph)
    assert the_map.labels == ("c", ("t", 1), 7, "a")
    assert [the_map.sector_of(label) for label in the_map.labels] == [1, 2, 3, 4]
    assert the_map.label_of(4) == "a" and len(the_map) == 4
    pairs = bubblefinder.Map([("x", "y"), ("z", "x"), ("y", "w")])
    assert pairs.labels == ("x", "y", "z", "w") and pairs.directed
    assert bubblefinder.read_sector_file(SAMPLE).labels is None


def test_pairs_read_as_directed_unless_told():
    warps = pocket_warps()
    # Only the one-way warps inside the pocket make a bubble of one-way entry.
    keywords = {"min_interior": 2, "max_sectors": 6, "one_way_entry": True}
    directed = bubblefinder.find_bubbles(iter(warps), **keywords)
    both = bubblefinder.find_bubbles(warps, directed=False, **keywords)
    assert list(directed) == list(bubblefinder.find_bubbles(nx.DiGraph(warps), **keywords))
    assert [bubble.entered_one_way for bubble in directed] == [True]
    assert list(both) == list(bubblefinder.find_bubbles(nx.Graph(warps), **keywords)) == []


def test_a_bubble_subgraph_is_a_view_with_its_entrances():
    graph = nx.Graph(EDGES)
    nx.set_node_attributes(graph, "deep", "zone")
    (pocket,) = bubblefinder.find_bubbles(graph, **POCKET_KEYWORDS)
    view = pocket.subgraph(graph)
    assert set(view) == {5, 13, 14, 15, 16}
    assert view.nodes[13]["zone"] == "deep"
    graph.nodes[13]["zone"] = "changed"
    assert view.nodes[13]["zone"] == "changed"  # a view, not a copy
    with pytest.raises(nx.NetworkXError):
        view.add_node(99)


def test_bubbles_and_results_are_immutable_values():
    result = bubblefinder.find_bubbles(nx.Graph(EDGES), **POCKET_KEYWORDS)
    (pocket,) = result
    with pytest.raises(AttributeError):
        pocket.seed = 1
    with pytest.raises(AttributeError):
        result.complete = False
    assert hash(pocket) == hash(bubblefinder.find_bubbles(nx.Graph(EDGES), **POCKET_KEYWORDS)[0])
    assert result[:1] == (pocket,) and list(result) == [pocket]


def test_a_map_made_once_is_searched_again_alike():
    the_map = bubblefinder.Map(nx.Graph(EDGES))
    first = bubblefinder.find_bubbles(the_map, **POCKET_KEYWORDS)
    # A second search with other settings starts from nothing of the first.
    assert len(bubblefinder.find_bubbles(the_map, min_interior=3, max_sectors=6,
                                         one_way_entry=True)) == 0
    assert list(bubblefinder.find_bubbles(the_map, **POCKET_KEYWORDS)) == list(first)


def test_a_graph_view_gives_what_its_copy_gives(generated_map):
    # A view's adjacency is no plain dict of dicts, which the module reads
    # in C++; the package reads it in Python, the same way.
    path = generated_map("universe", 3000, 6)
    count, targets, _ = sector_file_warps(path)
    graph = nx.DiGraph((s, t) for s in range(1, count + 1) for t in targets[s])
    view = graph.subgraph(list(graph)[: count // 2])
    assert type(view._adj) is not dict
    keywords = {"min_interior": 3, "max_entrances": 3}
    result = bubblefinder.find_bubbles(view, **keywords)
    assert len(result) > 0
    assert list(result) == list(bubblefinder.find_bubbles(nx.DiGraph(view), **keywords))
    assert bubblefinder.Map(view).labels == bubblefinder.Map(nx.DiGraph(view)).labels


def test_a_graphs_edge_view_is_read_as_pairs():
    graph = nx.Graph(EDGES)
    assert list(bubblefinder.find_bubbles(graph.edges(), directed=False, **POCKET_KEYWORDS)) == list(
        bubblefinder.find_bubbles(graph, **POCKET_KEYWORDS))
