"""Graphs of the caller's into the library's warps, and labels to sectors.

Labels to sectors: the nodes are numbered 1, 2, ... N in the order the graph
gives them, which is stable for the same graph built the same way:

- networkx: the order of ``iter(G)``, that is the order the nodes were
  added in;
- igraph: vertex ``i`` is sector ``i + 1``; its label is its ``"name"``
  attribute when the graph has one, else ``i`` itself;
- an iterable of ``(a, b)`` pairs: the order in which the labels first
  appear, reading each pair ``a`` before ``b``.

A sector's warps keep the order of its out-neighbours in the graph (the
library tries them in that order): networkx's order of ``G.adj[node]``, the
order of the edges for igraph and for pairs.  A warp given twice, as a
parallel edge of a multigraph or a repeated pair, is kept once.  An
undirected edge is a warp each way.
"""

from __future__ import annotations

from array import array
from collections.abc import Hashable, Iterable, Mapping, Sequence
from itertools import chain, repeat
from typing import Any

from . import _native
from ._errors import BubbleFinderError

__all__ = ["MAX_SECTORS", "GraphMap", "map_of"]

MAX_SECTORS = 65535  # the most sectors a map holds

_INVALID_SECTOR_COUNT_CODE = 5


class GraphMap:
    """The library's map of a graph, and the graph's labels.

    ``labels[i]`` is the label of sector ``i + 1``; ``native`` is the map
    of the native module, whose sector ``s`` has the warps to the sectors
    of its out-neighbours, in their order; ``directed`` says whether the
    graph was read as directed.  A sector may have more than six warps
    here: the library refuses or drops the extra ones, as the call asks.
    """

    __slots__ = ("native", "labels", "directed")

    def __init__(self, native: Any, labels: list[Hashable], directed: bool) -> None:
        self.native = native
        self.labels = labels
        self.directed = directed


def map_of(graph: Any, *, directed: bool | None = None) -> GraphMap:
    """The map and labels of a networkx graph, an igraph graph or pairs.

    ``directed=None`` reads a graph as what it is and pairs as warps from
    ``a`` to ``b``; ``directed=False`` reads a directed graph's edges, or
    the pairs, as going both ways.  ``directed=True`` on an undirected graph
    is refused, since its edges have no direction to keep.
    """
    if directed is not None and not isinstance(directed, bool):
        raise TypeError(f"directed must be True, False or None, not {directed!r}")
    kind = _kind_of(graph)
    if kind == "networkx":
        return _from_networkx(graph, directed)
    if kind == "igraph":
        return _from_igraph(graph, directed)
    return _from_pairs(graph, directed)


def _kind_of(graph: Any) -> str:
    # Told apart by the module of the class, so that neither library has to
    # be installed for the other's graphs, nor for plain pairs.
    # A graph's views of its edges (G.edges(), G.es) are read as pairs.
    for cls in type(graph).__mro__:
        module = cls.__module__ or ""
        if module.partition(".")[0] == "networkx" and hasattr(graph, "adj"):
            return "networkx"
        if module.partition(".")[0] == "igraph" and hasattr(graph, "get_edgelist"):
            return "igraph"
    if isinstance(graph, (str, bytes)) or not isinstance(graph, Iterable):
        raise TypeError(
            "graph must be a networkx graph, an igraph Graph, an iterable of "
            f"(a, b) pairs or a bubblefinder.Map, not {type(graph).__name__}"
        )
    return "pairs"


def _check_node_count(count: int) -> None:
    if count > MAX_SECTORS:
        raise BubbleFinderError(
            f"ERROR: Invalid number of sectors: {count}",
            _INVALID_SECTOR_COUNT_CODE,
            detail=f"the graph has {count:,} nodes; a map holds at most {MAX_SECTORS:,} sectors",
        )


def _check_direction(directed: bool | None, graph_directed: bool) -> None:
    if directed and not graph_directed:
        raise BubbleFinderError(
            "directed=True needs a directed graph: the edges of an undirected one have "
            "no direction to keep",
            None,
            keyword="directed",
        )


def _from_networkx(graph: Any, directed: bool | None) -> GraphMap:
    graph_directed = bool(graph.is_directed())
    _check_direction(directed, graph_directed)
    labels = list(graph)
    _check_node_count(len(labels))
    adjacency = getattr(graph, "_adj", None)
    if (directed is not False or not graph_directed) and type(adjacency) is dict:
        # networkx's own dict of dicts, which the module reads in C++, some
        # ten times as fast as the loop below.
        native = _native.adjacency_map(labels, adjacency)
        return GraphMap(native, labels, graph_directed)
    index = {node: sector for sector, node in enumerate(labels, 1)}
    if directed is False and graph_directed:
        succ, pred = graph.succ, graph.pred
        # Successors first, then the predecessors that are not successors.
        targets: Iterable[tuple[Hashable, Iterable[Hashable]]] = (
            (node, dict.fromkeys(chain(succ[node], pred[node]))) for node in labels
        )
    else:
        # G.adj holds every undirected edge at both its ends, and a
        # multigraph's parallel edges as one neighbour.
        targets = graph.adj.items()
    return _number(labels, index, targets, graph_directed and directed is not False)


def _from_igraph(graph: Any, directed: bool | None) -> GraphMap:
    graph_directed = bool(graph.is_directed())
    _check_direction(directed, graph_directed)
    count = graph.vcount()
    _check_node_count(count)
    if "name" in graph.vs.attributes():
        labels: list[Hashable] = list(graph.vs["name"])
        if len(set(labels)) != count:
            raise BubbleFinderError(
                "the igraph graph has vertices of the same name, so a name cannot "
                "stand for one sector",
                None,
            )
    else:
        labels = list(range(count))
    both_ways = not graph_directed or directed is False
    native = _native.edge_list_map(graph.get_edgelist(), count, both_ways)
    return GraphMap(native, labels, not both_ways)


def _from_pairs(pairs: Iterable[Any], directed: bool | None) -> GraphMap:
    index: dict[Hashable, int] = {}
    out: list[dict[int, None]] = [{}]
    both_ways = directed is False
    for position, pair in enumerate(pairs):
        try:
            a, b = pair
        except (TypeError, ValueError):
            raise TypeError(
                f"graph: item {position} is {pair!r}, not an (a, b) pair"
            ) from None
        ia = index.get(a)
        if ia is None:
            ia = index[a] = len(out)
            out.append({})
        ib = index.get(b)
        if ib is None:
            ib = index[b] = len(out)
            out.append({})
        out[ia][ib] = None
        if both_ways:
            out[ib][ia] = None
    _check_node_count(len(index))
    return _pack(list(index), out, not both_ways)


def _number(
    labels: list[Hashable],
    index: Mapping[Hashable, int],
    targets: Iterable[tuple[Hashable, Iterable[Hashable]]],
    directed: bool,
) -> GraphMap:
    out: list[Sequence[int]] = [()] * (len(labels) + 1)
    sector_of = index.__getitem__
    for node, neighbours in targets:
        out[sector_of(node)] = list(map(sector_of, neighbours))
    return _pack(labels, out, directed)


def _pack(
    labels: list[Hashable], out: Sequence[Sequence[int] | Mapping[int, None]], directed: bool
) -> GraphMap:
    """The map of out[sector], the targets of each sector from 1."""
    sources = array("H")
    targets = array("H")
    for sector in range(1, len(out)):
        ends = out[sector]
        if ends:
            sources.extend(repeat(sector, len(ends)))
            targets.extend(ends)
    native = _native.make_map(sources, targets, b"", "", "", len(labels))
    return GraphMap(native, labels, directed)
