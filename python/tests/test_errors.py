"""What the library refuses comes back as one BubbleFinderError, with the
library's message and code and the keyword to blame, before anything runs."""

from __future__ import annotations

import pickle
import warnings

import pytest

import bubblefinder
from bubblefinder import BubbleFinderError
from conftest import SAMPLE

nx = pytest.importorskip("networkx")

RING = nx.cycle_graph(range(1, 101))  # 100 sectors

# keyword, value, code, the library's message
REFUSED = [
    ("min_interior", 0, 1, "ERROR: Invalid minimum number of sectors: 0"),
    ("min_interior", 70000, 1, "ERROR: Invalid minimum number of sectors: 70000"),
    ("min_interior", 1, 1, "ERROR: Invalid minimum number of sectors: 1"),
    ("max_sectors", 0, 2, "ERROR: Invalid maximum number of sectors: 0"),
    ("max_sectors", 101, 2, "ERROR: Invalid maximum number of sectors: 101"),
    ("max_entrances", 0, 7, "ERROR: Invalid maximum number of entrances: 0"),
    ("max_entrances", 51, 7, "ERROR: Invalid maximum number of entrances: 51"),
    ("max_entrances", 300, 7, "ERROR: Invalid maximum number of entrances: 300"),
    ("max_entrances", 46, 7, "ERROR: Invalid maximum number of entrances: 46"),
    ("entrance_multiplier", 1.5, 10, "ERROR: Invalid entrance multiplier: 1.5"),
    ("entrance_multiplier", 1000.5, 10, "ERROR: Invalid entrance multiplier: 1000.5"),
    ("entrance_multiplier", float("nan"), 10, "ERROR: Invalid entrance multiplier: nan"),
    ("max_bubbles", 0, 14, "ERROR: Invalid maximum number of bubbles: 0"),
    ("max_bubbles", 2**32, 14, "ERROR: Invalid maximum number of bubbles: 4294967296"),
    ("sectors", 0, 5, "ERROR: Invalid number of sectors: 0"),
    ("sectors", 65536, 5, "ERROR: Invalid number of sectors: 65536"),
    ("sectors", 99, 101, "ERROR: Exceeds number of sectors (99)"),
]


def exploding_pairs():
    raise AssertionError("the graph was read before the keywords were checked")
    yield (1, 2)


@pytest.mark.parametrize("keyword,value,code,message", REFUSED,
                         ids=[f"{k}={v}" for k, v, _, _ in REFUSED])
def test_refused_values_name_their_keyword(keyword, value, code, message):
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.find_bubbles(RING, **{keyword: value})
    error = caught.value
    assert isinstance(error, ValueError)
    assert (error.code, error.message, error.keyword) == (code, message, keyword)
    assert str(error).startswith(f"{keyword}: {message}")


@pytest.mark.parametrize("keyword,value", [
    ("min_interior", 0), ("max_entrances", 51), ("entrance_multiplier", 1.0), ("threads", 0),
    ("extra_warps", "keep"), ("store", ""),
])
def test_a_keyword_is_checked_before_the_graph_is_read(keyword, value):
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.find_bubbles(exploding_pairs(), **{keyword: value})
    assert caught.value.keyword == keyword


@pytest.mark.parametrize("keyword,value", [
    ("min_interior", "5"), ("min_interior", 5.0), ("max_sectors", None), ("max_bubbles", True),
    ("entrance_multiplier", "2"), ("one_way_entry", 1), ("threads", 2.0), ("progress", 3),
    ("directed", "yes"), ("store", 5),
])
def test_values_of_the_wrong_type_are_type_errors(keyword, value):
    with pytest.raises(TypeError, match=keyword):
        bubblefinder.find_bubbles(RING, **{keyword: value})


def test_the_bubble_check_says_what_was_compared():
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.find_bubbles(nx.cycle_graph(16))
    error = caught.value
    assert (error.code, error.keyword) == (2, "max_sectors")
    assert error.message == "ERROR: Invalid maximum number of sectors: 50"
    assert "at most the number of sectors (16)" in error.detail
    with pytest.raises(BubbleFinderError, match=r"10 - 9 = 1") as caught:
        bubblefinder.find_bubbles(RING, min_interior=9, max_sectors=10, max_entrances=2)
    assert caught.value.keyword == "max_entrances"


def test_more_than_65535_nodes_is_refused():
    graph = nx.empty_graph(65536)
    with pytest.raises(BubbleFinderError, match="65,536 nodes") as caught:
        bubblefinder.find_bubbles(graph)
    assert caught.value.code == 5
    with pytest.raises(BubbleFinderError, match="65,536 nodes"):
        bubblefinder.Map((n, n + 1) for n in range(65535))


def hub_graph():
    """A ring with two hubs of eight and seven neighbours."""
    graph = nx.cycle_graph([f"r{i}" for i in range(30)])
    graph.add_edges_from(("hub", f"r{i}") for i in range(0, 24, 3))
    graph.add_edges_from((("big", 1), f"r{i}") for i in range(1, 22, 3))
    return graph


def test_more_than_six_out_neighbours_names_the_nodes():
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.find_bubbles(hub_graph(), min_interior=2, max_sectors=10)
    error = caught.value
    assert error.code == 205
    assert error.message == "ERROR: More than 6 warps for a given sector were found"
    assert error.nodes == {"hub": 8, ("big", 1): 7}
    assert "'hub' (8)" in str(error) and "('big', 1) (7)" in str(error)


def test_extra_warps_dropped_with_a_warning():
    with pytest.warns(bubblefinder.ExtraWarpsWarning, match="3 warps dropped from 2 nodes"):
        result = bubblefinder.find_bubbles(hub_graph(), min_interior=2, max_sectors=10,
                                           extra_warps="drop")
    assert dict(result.dropped_warps) == {"hub": 2, ("big", 1): 1}
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert not bubblefinder.find_bubbles(RING, extra_warps="drop").dropped_warps


def test_directed_must_fit_the_graph():
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.find_bubbles(RING, directed=True)
    assert caught.value.keyword == "directed"
    with pytest.raises(BubbleFinderError):
        bubblefinder.find_bubbles(bubblefinder.Map(RING), directed=False)


def test_files_the_library_refuses(tmp_path):
    missing = tmp_path / "missing.bsf"
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.read_sector_file(missing)
    assert (caught.value.code, caught.value.message) == (
        3, f"ERROR: Bad sector data filename: {missing}")
    short = tmp_path / "short.bsf"
    short.write_bytes(SAMPLE.read_bytes()[:16])
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.read_sector_file(short)
    assert caught.value.code in (201, 204)
    plot = tmp_path / "plot.txt"
    plot.write_text("FM 1\nTO 5\n1 > 2 > (3\n")
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.read_plot_data(plot)
    assert (caught.value.code, caught.value.message) == (104, "ERROR: Malformed plot data")


def test_bad_edge_lists(tmp_path):
    bad = tmp_path / "bad.edges"
    bad.write_text("1 2\n2 x\n# fine\n3 4 5\n0 1\n")
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.read_edge_list(bad)
    assert str(caught.value).split("; ") == [
        f'{bad}:2: "x" is not a sector number',
        f"{bad}:4: expected two sector numbers \"from to\", found 3 words",
        f"{bad}:5: sector 0 is outside 1 to 65535",
    ]
    empty = tmp_path / "empty.edges"
    empty.write_text("# nothing\n")
    with pytest.raises(BubbleFinderError, match="no warps"):
        bubblefinder.read_edge_list(empty)
    with pytest.raises(FileNotFoundError):
        bubblefinder.read_edge_list(tmp_path / "missing.edges")


def test_errors_survive_pickling():
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.find_bubbles(hub_graph())
    copy = pickle.loads(pickle.dumps(caught.value))
    assert (copy.code, copy.message, copy.nodes, str(copy)) == (
        caught.value.code, caught.value.message, caught.value.nodes, str(caught.value))


def test_more_than_six_out_neighbours_of_an_igraph_vertex():
    igraph = pytest.importorskip("igraph")
    star = igraph.Graph.Star(9)  # vertex 0 joined to eight others
    star.add_edges([(0, 1), (0, 2)])  # parallel edges count once
    with pytest.raises(BubbleFinderError) as caught:
        bubblefinder.find_bubbles(star, min_interior=2, max_sectors=3)
    assert caught.value.nodes == {0: 8}
    star.vs["name"] = [f"v{i}" for i in range(9)]
    with pytest.warns(bubblefinder.ExtraWarpsWarning, match="2 warps dropped from 1 node with"):
        result = bubblefinder.find_bubbles(star, min_interior=2, max_sectors=3, extra_warps="drop")
    assert dict(result.dropped_warps) == {"v0": 2}
