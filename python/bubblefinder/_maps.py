"""Maps: what the library searches, made from a graph or read from files."""

from __future__ import annotations

import os
from array import array
from collections.abc import Hashable, Sequence
from typing import Any

from . import _native
from ._errors import BubbleFinderError
from ._graphs import map_of

__all__ = ["Map", "read_edge_list", "read_plot_data", "read_sector_file"]

_PROBLEMS_SHOWN = 10


class Map:
    """A map of sectors 1..N joined by warps, ready for :func:`find_bubbles`.

    Make one from a graph with ``Map(graph)`` (the same as
    :meth:`Map.from_graph`), or read one with :func:`read_sector_file`,
    :func:`read_plot_data` or :func:`read_edge_list`.  A map made once can be searched many times, so
    that a graph is converted only once.  A map never changes.

    ``labels`` gives the caller's label of each sector (``labels[s - 1]`` for
    sector ``s``), or is None when the labels are the sector numbers
    themselves, as for maps read from files; ``sectors`` is N when it is
    known before a search (None for plot data and edge lists whose size the
    library works out); ``directed`` says how a graph was read.
    """

    __slots__ = ("_native", "_labels", "_index", "_sectors", "_directed")

    def __init__(self, graph: Any, *, directed: bool | None = None) -> None:
        made = map_of(graph, directed=directed)
        self._native = made.native
        self._labels: list[Hashable] | None = made.labels
        self._index: dict[Hashable, int] | None = None
        self._sectors: int | None = len(made.labels)
        self._directed: bool | None = made.directed

    @classmethod
    def _made(
        cls,
        native: Any,
        labels: list[Hashable] | None,
        sectors: int | None,
        directed: bool | None,
    ) -> Map:
        self = object.__new__(cls)
        self._native = native
        self._labels = labels
        self._index = None
        self._sectors = sectors
        self._directed = directed
        return self

    @classmethod
    def from_graph(cls, graph: Any, *, directed: bool | None = None) -> Map:
        """The map of a graph, its nodes numbered in a stable order.

        ``graph`` is a networkx ``Graph``, ``DiGraph``, ``MultiGraph`` or
        ``MultiDiGraph``, an igraph ``Graph``, or an iterable of ``(a, b)``
        pairs.  Node ``k`` of the graph's order (from 0) becomes sector
        ``k + 1``:

        - networkx: the order of ``iter(graph)``, the order the nodes were
          added in;
        - igraph: vertex ``i`` is sector ``i + 1``, labelled by its ``"name"``
          attribute when the graph has one, else by ``i``;
        - pairs: the order in which labels first appear, ``a`` before ``b``.

        An undirected edge is a warp each way; parallel edges and repeated
        pairs are one warp.  ``directed=None`` reads a graph as what it is
        and pairs as warps from ``a`` to ``b``; ``directed=False`` reads
        every edge or pair as going both ways.  A node may have at most six
        out-neighbours: see ``extra_warps`` of :func:`find_bubbles`.  More
        than 65,535 nodes is a :class:`BubbleFinderError`.
        """
        return cls(graph, directed=directed)

    @property
    def labels(self) -> Sequence[Hashable] | None:
        return None if self._labels is None else tuple(self._labels)

    @property
    def sectors(self) -> int | None:
        return self._sectors

    @property
    def directed(self) -> bool | None:
        return self._directed

    def sector_of(self, label: Hashable) -> int:
        """The sector number of a label; KeyError for a label of no node."""
        if self._labels is None:
            if isinstance(label, int) and not isinstance(label, bool) and label >= 1:
                return label
            raise KeyError(label)
        if self._index is None:
            self._index = {node: sector for sector, node in enumerate(self._labels, 1)}
        return self._index[label]

    def label_of(self, sector: int) -> Hashable:
        """The label of a sector number (the number itself for maps of files)."""
        if self._labels is None:
            return sector
        if not 1 <= sector <= len(self._labels):
            raise IndexError(f"sector {sector} is not one of the map's 1..{len(self._labels)}")
        return self._labels[sector - 1]

    def __len__(self) -> int:
        if self._sectors is None:
            raise TypeError("the size of this map is known only once it is searched")
        return self._sectors

    def __repr__(self) -> str:
        size = "?" if self._sectors is None else f"{self._sectors:,}"
        return f"<bubblefinder.Map of {size} sectors>"


def _checked_path(path: str | os.PathLike[str], keyword: str) -> str:
    text = os.fsdecode(path)
    if not text:
        raise BubbleFinderError("the path is empty", None, keyword=keyword)
    return text


def read_sector_file(path: str | os.PathLike[str]) -> Map:
    """The map of a binary sector file (the library's own format, as its
    ``-c`` switch reads it); its header gives the number of sectors.

    The file is read once here, to report a missing or invalid file at once,
    and again by each search.  Labels are the sector numbers.
    """
    native = _native.make_map(array("H"), array("H"), b"", _checked_path(path, "path"), "", 0)
    return Map._made(native, None, _loaded_sectors(native), None)


def read_plot_data(path: str | os.PathLike[str]) -> Map:
    """The map of a plot data file of plotted courses (as the library's
    ``-w`` switch reads it); the map has as many sectors as the largest
    sector of its courses.  Labels are the sector numbers.
    """
    native = _native.make_map(array("H"), array("H"), b"", "", _checked_path(path, "path"), 0)
    return Map._made(native, None, _loaded_sectors(native), None)


def read_edge_list(path: str | os.PathLike[str]) -> Map:
    """The map of an edge list, the ``bubble-finder --edges`` format: one
    warp ``from to`` per line, sector numbers 1 to 65,535, blanks between
    them, ``#`` starting a comment; blank lines and a byte-order mark at the
    start are ignored; a two-way warp is two lines, a repeated line adds
    nothing, and a seventh target of one sector is a bad line.  The map has
    as many sectors as its largest sector number.  Labels are the sector
    numbers.

    A file that cannot be read raises OSError; bad lines and a list without
    any warp raise :class:`BubbleFinderError`, naming the first bad lines
    as ``FILE:LINE: problem``.
    """
    name = os.fsdecode(path)
    with open(path, "rb") as file:
        text = file.read()
    native, problems = _native.parse_edge_list(text)
    if problems:
        shown = "; ".join(f"{name}:{line}: {problem}" for line, problem in problems[:_PROBLEMS_SHOWN])
        more = len(problems) - _PROBLEMS_SHOWN
        raise BubbleFinderError(
            shown + (f"; {more} more bad lines" if more > 0 else ""), None)
    if native.sector_count == 0:
        raise BubbleFinderError(f"no warps read from the edge list {name}", None)
    return Map._made(native, None, native.sector_count, True)


def _loaded_sectors(native: Any) -> int | None:
    """Loads the map without searching it and gives its number of sectors;
    raises the library's error for a file it refuses."""
    values = {
        "min_interior": 2, "max_sectors": 3, "max_entrances": 1, "entrance_multiplier": 2.0,
        "max_bubbles": 1, "single_neighbour": False, "explored_only": False,
        "one_way_entry": False, "preallocate": False, "search": False, "store": None,
        "threads": 1, "sectors": None, "extra_warps": "error",
    }
    outcome = _native.find(native, values, None)
    if isinstance(outcome, _native.Error):
        # Too few sectors for any bubble: the map is fine, a search says so.
        if outcome.code in (1, 2, 7):
            return None
        raise BubbleFinderError(outcome.message, outcome.code)
    return int(outcome.sector_count)
