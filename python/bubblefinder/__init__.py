"""Bubble Finder for Python: the bubbles of a networkx or igraph graph.

A bubble is a group of sectors (nodes), grown from one seed, that the rest
of the map can enter only through its entrances.  Three lines::

    import networkx as nx, bubblefinder
    G = nx.read_edgelist("docs/pocket.edges", nodetype=int, create_using=nx.DiGraph)
    print(bubblefinder.find_bubbles(G, min_interior=3, max_sectors=6)[0])

:func:`find_bubbles` takes a graph or a :class:`Map` and the library's
settings as keywords and gives a :class:`Result`, a sequence of
:class:`Bubble`.  Maps of the library's own files come from
:func:`read_sector_file`, :func:`read_plot_data` and :func:`read_edge_list`.
Everything the library refuses is a :class:`BubbleFinderError`.
"""

from ._errors import BubbleFinderError
from ._finder import ExtraWarpsWarning, find_bubbles
from ._maps import Map, read_edge_list, read_plot_data, read_sector_file
from ._native import __version__
from ._results import Bubble, Progress, Result

# The public classes are the package's, wherever they are defined: that is
# the name tracebacks, reprs and pickles use.
for _public in (Bubble, BubbleFinderError, ExtraWarpsWarning, Map, Progress, Result):
    _public.__module__ = __name__
del _public

__all__ = [
    "Bubble",
    "BubbleFinderError",
    "ExtraWarpsWarning",
    "Map",
    "Progress",
    "Result",
    "__version__",
    "find_bubbles",
    "read_edge_list",
    "read_plot_data",
    "read_sector_file",
]
