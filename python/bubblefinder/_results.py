"""What a search gives back: the bubbles, in the caller's labels."""

from __future__ import annotations

from collections.abc import Hashable, Iterator, Mapping, Sequence
from dataclasses import dataclass
from types import MappingProxyType
from typing import Any, Generic, Literal, NamedTuple, TypeVar, overload

__all__ = ["Bubble", "Progress", "Result", "StopCause"]

L = TypeVar("L", bound=Hashable)

StopCause = Literal["max_bubbles", "cancelled"]


@dataclass(frozen=True, slots=True)
class Bubble(Generic[L]):
    """One bubble: a group of sectors the rest of the map enters only
    through its entrances.

    - ``sectors``: all of its sectors, entrances included, in the order the
      search added them (the library's order); the seed comes first.
    - ``seed``: the sector the search grew it from, always an entrance.
    - ``entrances``: the library's entrances of the bubble, the sectors it
      counts as the ways in: the seed and, with ``max_entrances`` above 1,
      sectors at its edge.  Every sector that a warp from outside the bubble
      enters is one (with ``one_way_entry=True``, every one that a two-way
      warp enters); the library may count a sector at the edge that no such
      warp enters too.
    - ``interior``: its other sectors.
    - ``entered_one_way``: whether a one-way warp from outside leads into it,
      which only ``one_way_entry=True`` searches for.

    ``len(bubble)`` is the number of its sectors.  Bubbles are immutable and
    hashable; two are equal when all their fields are.
    """

    seed: L
    entrances: frozenset[L]
    interior: frozenset[L]
    sectors: tuple[L, ...]
    entered_one_way: bool = False

    def __len__(self) -> int:
        return len(self.sectors)

    def __contains__(self, label: object) -> bool:
        return label in self.entrances or label in self.interior

    def subgraph(self, graph: Any) -> Any:
        """The bubble, entrances included, as part of the caller's graph.

        For a networkx graph this is ``graph.subgraph(bubble.sectors)``, a
        read-only view that shares the graph's data and attributes.  igraph
        has no views: an igraph graph gives ``graph.induced_subgraph`` of the
        bubble's vertices, a new graph that keeps the vertices' attributes.
        """
        if hasattr(graph, "induced_subgraph") and hasattr(graph, "vs"):
            if "name" in graph.vs.attributes():
                ids = [graph.vs.find(name=label).index for label in self.sectors]
            else:
                ids = list(self.sectors)
            return graph.induced_subgraph(ids)
        return graph.subgraph(self.sectors)


class Progress(NamedTuple):
    """How far a search has come, as ``progress=`` receives it."""

    seeds_done: int
    seeds: int
    bubbles_found: int


class Result(Sequence[Bubble[L]]):
    """The bubbles of one search, in the library's order, and how it ended.

    A sequence of :class:`Bubble` (index it, slice it, iterate it, take its
    ``len()``), with:

    - ``complete``: whether the search tried every seed (True also when it
      did not search at all);
    - ``stopped_by``: None when complete, else ``"max_bubbles"`` (the list
      of found bubbles was full, see ``max_bubbles``) or ``"cancelled"``
      (``progress`` returned False);
    - ``last_seed``: the label of the last seed whose candidates were tried
      (the last sector's for a complete search; None when a cancel came
      before the first seed);
    - ``seeds``: how many seeds the map has, its number of sectors;
    - ``searched``: False when ``search=False`` asked for none;
    - ``text``: the library's result text, exactly as a host reads it;
    - ``dropped_warps``: each label that lost out-neighbours to
      ``extra_warps="drop"``, with how many it lost.

    A result never changes.
    """

    __slots__ = ("_bubbles", "_stopped_by", "_last_seed", "_seeds", "_searched", "_text",
                 "_dropped_warps")

    def __init__(
        self,
        bubbles: Sequence[Bubble[L]],
        *,
        searched: bool,
        stopped_by: StopCause | None,
        last_seed: L | None,
        seeds: int,
        text: str,
        dropped_warps: Mapping[L, int],
    ) -> None:
        self._bubbles = tuple(bubbles)
        self._searched = searched
        self._stopped_by = stopped_by
        self._last_seed = last_seed
        self._seeds = seeds
        self._text = text
        self._dropped_warps = MappingProxyType(dict(dropped_warps))

    @property
    def complete(self) -> bool:
        return self._stopped_by is None

    @property
    def stopped_by(self) -> StopCause | None:
        return self._stopped_by

    @property
    def last_seed(self) -> L | None:
        return self._last_seed

    @property
    def seeds(self) -> int:
        return self._seeds

    @property
    def searched(self) -> bool:
        return self._searched

    @property
    def text(self) -> str:
        return self._text

    @property
    def dropped_warps(self) -> Mapping[L, int]:
        return self._dropped_warps

    @overload
    def __getitem__(self, index: int) -> Bubble[L]: ...
    @overload
    def __getitem__(self, index: slice) -> tuple[Bubble[L], ...]: ...
    def __getitem__(self, index: int | slice) -> Bubble[L] | tuple[Bubble[L], ...]:
        return self._bubbles[index]

    def __len__(self) -> int:
        return len(self._bubbles)

    def __iter__(self) -> Iterator[Bubble[L]]:
        return iter(self._bubbles)

    def __repr__(self) -> str:
        how = ("complete" if self.complete
               else f"stopped by {self._stopped_by} at seed {self._last_seed!r}")
        return f"<bubblefinder.Result: {len(self._bubbles)} bubbles, {how}>"
