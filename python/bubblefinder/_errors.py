"""The one exception the package raises for a value it cannot use."""

from __future__ import annotations

from collections.abc import Hashable, Mapping

__all__ = ["BubbleFinderError"]


class BubbleFinderError(ValueError):
    """A value or a map that the library refuses.

    ``message`` is the library's own message, exactly as a host of the
    library reads it (``"ERROR: Invalid maximum number of entrances: 51"``),
    and ``code`` its code (1 to 14 for settings, 101 to 104 for sector data,
    201 to 205 for files); ``code`` is None for the few problems the library
    has no message for, such as two igraph vertices of one name.
    ``keyword`` names the keyword argument whose value was refused, when
    one was, and ``detail`` says more in the package's terms, such as which
    nodes have more than six out-neighbours; ``nodes`` then maps every such
    node to its count of out-neighbours (the detail names the first 20).
    ``str()`` of the error joins all of it in one line.
    """

    message: str
    code: int | None
    keyword: str | None
    detail: str | None
    nodes: Mapping[Hashable, int] | None

    def __init__(
        self,
        message: str,
        code: int | None,
        *,
        keyword: str | None = None,
        detail: str | None = None,
        nodes: Mapping[Hashable, int] | None = None,
    ) -> None:
        self.message = message
        self.code = code
        self.keyword = keyword
        self.detail = detail
        self.nodes = nodes
        parts = [f"{keyword}: {message}" if keyword else message]
        if detail:
            parts.append(detail)
        super().__init__(" (".join(parts) + (")" if detail else ""))

    def __reduce__(self):  # keeps the fields through pickling (multiprocessing)
        return (_rebuild, (self.message, self.code, self.keyword, self.detail, self.nodes))


def _rebuild(
    message: str,
    code: int | None,
    keyword: str | None,
    detail: str | None,
    nodes: Mapping[Hashable, int] | None,
) -> BubbleFinderError:
    return BubbleFinderError(message, code, keyword=keyword, detail=detail, nodes=nodes)
