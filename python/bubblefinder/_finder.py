"""find_bubbles: one search of the library over the caller's graph or map."""

from __future__ import annotations

import os
import warnings
from itertools import islice
from collections.abc import Callable, Hashable
from typing import Any, Literal

from . import _native
from ._errors import BubbleFinderError
from ._maps import Map
from ._options import SETTINGS, checked_settings
from ._results import Bubble, Progress, Result

__all__ = ["ExtraWarpsWarning", "find_bubbles", "usable_cores"]

# The keyword each code of the library's settings checks stands for.
_KEYWORD_OF_CODE = {setting.code: setting.keyword for setting in SETTINGS if setting.code}
_BUBBLE_CHECK_CODES = (1, 2, 7)  # minimum, maximum and entrances against each other
_TOO_MANY_WARPS = 205
_EXCEEDS_SECTOR_COUNT = 101
_NODES_NAMED = 20


class ExtraWarpsWarning(UserWarning):
    """Out-neighbours beyond a node's sixth were dropped (``extra_warps="drop"``)."""


def usable_cores() -> int:
    """The number of cores this process may run on."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # no affinity outside Linux
        return os.cpu_count() or 1


def find_bubbles(
    graph: Any,
    *,
    min_interior: int = 5,
    max_sectors: int = 50,
    max_entrances: int = 1,
    entrance_multiplier: float = 2.0,
    max_bubbles: int = 1024,
    sectors: int | None = None,
    single_neighbour: bool = False,
    explored_only: bool = False,
    one_way_entry: bool = False,
    preallocate: bool = False,
    search: bool = True,
    store: str | os.PathLike[str] | None = None,
    directed: bool | None = None,
    extra_warps: Literal["error", "drop"] = "error",
    threads: int | None = None,
    progress: Callable[[Progress], bool | None] | None = None,
) -> Result[Any]:
    """Finds the bubbles of a graph or a map.

    A bubble is a group of sectors (nodes), grown from one seed, that the
    rest of the map can enter only through its entrances: the seed and, when
    ``max_entrances`` allows more than one, a few sectors at its edge.

    ``graph`` is a networkx ``Graph`` (each edge a warp both ways),
    ``DiGraph``, ``MultiGraph`` or ``MultiDiGraph`` (parallel edges count
    once), an igraph ``Graph``, an iterable of ``(a, b)`` pairs, or a
    :class:`Map` (made from a graph once, or read from the library's files).
    Nodes become sectors 1..N in the graph's own order, see
    :meth:`Map.from_graph`; the result names them by their labels again.

    Every setting of the library is a keyword, with its switch:

    - ``min_interior`` (``-m``, 5): the fewest interior sectors, those that
      are not entrances, a bubble must have; at least 2.
    - ``max_sectors`` (``-x``, 50): the most sectors a bubble may hold
      besides its entrances; at most the number of sectors.
    - ``max_entrances`` (``-e``, 1): the most entrances, 1 to 50, and at most
      ``max_sectors - min_interior``; with 1 only pockets entered through
      their seed alone.
    - ``entrance_multiplier`` (``-z``, 2.0): 2 to 1000; a bubble of E
      entrances is kept only when E times this is less than its interior
      plus one, so a larger value asks more interior of every entrance.
    - ``max_bubbles`` (``-r``, 1024): the most bubbles collected before
      duplicates are removed; a full list stops the search early
      (``result.stopped_by == "max_bubbles"``).
    - ``sectors`` (``-n``, None): the number of sectors, 1 to 65,535; None
      takes the map's own (the graph's number of nodes, a sector file's
      header, the largest sector of plot data or an edge list).
    - ``single_neighbour`` (``-t``, False): each seed tries one neighbour
      inside at a time; faster, finds fewer.
    - ``explored_only`` (``-a``, False): go by the explored flag alone, so
      that a sector without out-neighbours counts as known rather than as
      one whose warps are unknown, which stops a bubble growing through it.
    - ``one_way_entry`` (``-f``, False): a sector with a one-way warp into
      the bubble stays outside, and only bubbles that such a warp enters are
      kept: pockets one can drop into.
    - ``preallocate`` (``-g``, False): allocate each bubble's lists at full
      size at once; the same results.
    - ``search`` (``-u`` when False, True): False loads the map and writes
      the store but searches nothing.
    - ``store`` (``-b``, None): a binary sector file used as a store: read
      first if it is there, then written again with the whole map.

    And those of the package:

    - ``directed`` (None): how to read the graph; see :meth:`Map.from_graph`.
    - ``extra_warps`` (``"error"``): a node with more than six out-neighbours
      is a :class:`BubbleFinderError` that names the nodes; ``"drop"`` keeps
      the first six of each, warns (:class:`ExtraWarpsWarning`) with the
      count, and lists them in ``result.dropped_warps``.
    - ``threads`` (None): threads of the search and the filter; None for the
      cores this process may use.  The bubbles and their order are the same
      for any number.
    - ``progress`` (None): called with a :class:`Progress` (seeds done, of
      all, bubbles found so far) about every 20 milliseconds of the search,
      and once at its end, on the calling thread (the first call may come
      before the first seed, with ``seeds`` still 0); returning False stops the
      search as a cancel: the bubbles of the seeds before stay, and
      ``result.stopped_by`` is ``"cancelled"``.  An exception it raises
      ends the search and comes out of ``find_bubbles``.

    Returns a :class:`Result`, a sequence of :class:`Bubble` in the library's
    order.  A value the library refuses raises :class:`BubbleFinderError`
    (a ``ValueError``) with the library's message and code, and the keyword
    when one is to blame, before anything runs; a value of the wrong type
    raises ``TypeError``.  The search runs without the GIL, so other Python
    threads run meanwhile, also other searches.  Ctrl-C stops it within a
    fraction of a second with ``KeyboardInterrupt``.  Nothing is written to
    standard output or standard error.
    """
    values = checked_settings(
        {
            "min_interior": min_interior, "max_sectors": max_sectors,
            "max_entrances": max_entrances, "entrance_multiplier": entrance_multiplier,
            "max_bubbles": max_bubbles, "sectors": sectors,
            "single_neighbour": single_neighbour, "explored_only": explored_only,
            "one_way_entry": one_way_entry, "preallocate": preallocate, "search": search,
        },
        _native.option_message,
    )
    values["store"] = _store_path(store)
    values["extra_warps"] = _extra_warps(extra_warps)
    values["threads"] = _threads(threads)
    tell = _progress_hook(progress)

    if isinstance(graph, Map):
        if directed is not None:
            raise BubbleFinderError(
                "directed says how to read a graph; a Map was read already", None,
                keyword="directed")
        # The call itself checks the settings against the map's size before
        # it loads anything.
        the_map = graph
    else:
        # The settings against the number of sectors, before the graph is
        # converted: its size is known without reading it, except for pairs.
        count = sectors if sectors is not None else _node_count(graph)
        _check_against_size(values, count)
        the_map = Map(graph, directed=directed)
        if count is None:
            _check_against_size(values, the_map.sectors)

    outcome = _native.find(the_map._native, values, tell)
    if isinstance(outcome, _native.Error):
        raise _error_of(outcome, the_map, values)
    return _result_of(outcome, the_map)


def _store_path(store: Any) -> str | None:
    if store is None:
        return None
    if not isinstance(store, (str, os.PathLike)):
        raise TypeError(f"store must be a path or None, not {store!r}")
    path = os.fsdecode(store)
    if not path:
        raise BubbleFinderError("the path of the store is empty", None, keyword="store")
    return path


def _extra_warps(value: Any) -> str:
    if value not in ("error", "drop"):
        raise BubbleFinderError(
            f'extra_warps must be "error" or "drop", not {value!r}', None, keyword="extra_warps")
    return value


def _threads(threads: Any) -> int:
    if threads is None:
        return usable_cores()
    if isinstance(threads, bool) or not isinstance(threads, int):
        raise TypeError(f"threads must be an int or None, not {threads!r}")
    if not 1 <= threads <= 1024:
        raise BubbleFinderError(
            f"threads must be 1 to 1024, not {threads}", None, keyword="threads")
    return threads


def _progress_hook(progress: Any) -> Callable[[int, int, int], Any] | None:
    if progress is None:
        return None
    if not callable(progress):
        raise TypeError(f"progress must be callable or None, not {progress!r}")
    return lambda done, seeds, found: progress(Progress(done, seeds, found))


def _node_count(graph: Any) -> int | None:
    """The number of nodes of a graph, when it is known without reading it."""
    count = getattr(graph, "number_of_nodes", None) or getattr(graph, "vcount", None)
    return int(count()) if callable(count) else None


def _check_against_size(values: dict[str, Any], count: int | None) -> None:
    """The library's check of the settings against each other and against
    the number of sectors, run before the map is made or loaded."""
    if count is None or not 1 <= count <= 65535:
        return
    error = _native.check(values, count)
    if error is not None:
        raise _error_of(error, None, values, count)


def _error_of(
    error: Any, the_map: Map | None, values: dict[str, Any], count: int | None = None
) -> BubbleFinderError:
    """The package's error for the library's, in the caller's terms."""
    code, message = error.code, error.message
    keyword = _KEYWORD_OF_CODE.get(code)
    detail = None
    nodes = None
    if code in _BUBBLE_CHECK_CODES:
        if count is None and the_map is not None:
            count = the_map.sectors
        detail = _bubble_check_detail(code, values, count)
    elif code == _TOO_MANY_WARPS and error.sectors and the_map is not None:
        # The library names the sectors after its message; the detail names
        # the caller's nodes instead.
        message = message.partition(": sector ")[0]
        nodes = {the_map.label_of(sector): warps for sector, warps in error.sectors}
        named = ", ".join(f"{label!r} ({warps})" for label, warps in islice(nodes.items(), _NODES_NAMED))
        more = f" and {len(nodes) - _NODES_NAMED:,} more" if len(nodes) > _NODES_NAMED else ""
        detail = (f"{_nodes(len(nodes))} more than six out-neighbours: {named}{more}; "
                  'extra_warps="drop" keeps the first six of each')
    elif code == _EXCEEDS_SECTOR_COUNT and values.get("sectors") is not None:
        keyword = "sectors"
    return BubbleFinderError(message, code, keyword=keyword, detail=detail, nodes=nodes)


def _nodes(count: int) -> str:
    return "1 node with" if count == 1 else f"{count:,} nodes with"


def _bubble_check_detail(code: int, values: dict[str, Any], count: int | None) -> str:
    m, x, e = values["min_interior"], values["max_sectors"], values["max_entrances"]
    size = f"{count:,}" if count is not None else "the map's"
    if code == 7:
        return (f"max_entrances ({e}) may be at most max_sectors - min_interior "
                f"({x} - {m} = {x - m})")
    if code == 1:
        return f"min_interior ({m}) must be at least 2 and at most the number of sectors ({size})"
    return f"max_sectors ({x}) may be at most the number of sectors ({size})"


def _result_of(outcome: Any, the_map: Map) -> Result[Any]:
    labels = the_map._labels
    bubbles = outcome.bubbles(labels, Bubble)
    dropped: dict[Hashable, int] = {}
    if outcome.dropped_warps:
        dropped = {the_map.label_of(sector): count for sector, count in outcome.dropped_from}
        warnings.warn(
            f"{outcome.dropped_warps:,} warps dropped from {_nodes(len(dropped))} more "
            "than six out-neighbours (see result.dropped_warps)",
            ExtraWarpsWarning, stacklevel=3)
    last = outcome.last_seed
    return Result(
        bubbles,
        searched=outcome.searched,
        stopped_by=outcome.stopped_by,
        last_seed=the_map.label_of(last) if last else None,
        seeds=outcome.sector_count,
        text=outcome.text,
        dropped_warps=dropped,
    )
