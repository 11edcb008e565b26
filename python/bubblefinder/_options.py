"""The keyword arguments of find_bubbles and the switches they stand for.

Each setting of the library's run is one keyword here, checked the way the
run checks its switch, so that a value the run would refuse fails before
anything runs, with the run's own message and code and the keyword's name.
"""

from __future__ import annotations

import math
import numbers
from dataclasses import dataclass
from typing import Any

from ._errors import BubbleFinderError

__all__ = ["SETTINGS", "Setting", "checked_settings"]


@dataclass(frozen=True)
class Setting:
    """One keyword: its switch, its default and the values it takes.

    ``low``..``high`` bounds a number (both inclusive); ``code`` is the
    library's code for a value outside them.  A flag has neither.
    """

    keyword: str
    switch: str
    default: Any
    meaning: str
    low: float | None = None
    high: float | None = None
    code: int | None = None

    @property
    def is_flag(self) -> bool:
        return self.low is None

    @property
    def is_float(self) -> bool:
        return isinstance(self.default, float)


SETTINGS: tuple[Setting, ...] = (
    Setting("min_interior", "-m", 5, "the fewest interior sectors a bubble must have",
            1, 65535, 1),
    Setting("max_sectors", "-x", 50, "the most sectors a bubble may hold besides its entrances",
            1, 65535, 2),
    Setting("max_entrances", "-e", 1, "the most entrances a bubble may have, 1 to 50",
            1, 50, 7),
    Setting("entrance_multiplier", "-z", 2.0,
            "a bubble with E entrances is kept only when E times this is less than its "
            "interior plus one, 2 to 1000", 2.0, 1000.0, 10),
    Setting("max_bubbles", "-r", 1024,
            "the most bubbles collected before duplicates are removed; a full list stops "
            "the search early", 1, 2**32 - 1, 14),
    Setting("sectors", "-n", None,
            "the number of sectors, 1 to 65,535; None takes the map's own", 1, 65535, 5),
    Setting("single_neighbour", "-t", False,
            "each seed tries one neighbour inside at a time: faster, finds fewer"),
    Setting("explored_only", "-a", False,
            "go by the explored flag alone, so that a sector without warps counts as known"),
    Setting("one_way_entry", "-f", False,
            "keep only bubbles that a one-way warp enters, leaving the sectors with such a "
            "warp into the bubble outside"),
    Setting("preallocate", "-g", False,
            "allocate each bubble's lists at full size at once (same results)"),
    Setting("search", "-u", True,
            "False (the switch -u) loads the map and writes the store, but searches nothing"),
)

def checked_settings(values: dict[str, Any], message_of: Any) -> dict[str, Any]:
    """The values of the keywords, every one checked, defaults filled in.

    ``message_of(code, text)`` gives the library's message of a code for a
    value written as text.
    """
    result: dict[str, Any] = {}
    for setting in SETTINGS:
        value = values.get(setting.keyword, setting.default)
        result[setting.keyword] = _checked(setting, value, message_of)
    return result


def _checked(setting: Setting, value: Any, message_of: Any) -> Any:
    keyword = setting.keyword
    if setting.is_flag:
        if not isinstance(value, bool):
            raise TypeError(f"{keyword} must be True or False, not {value!r}")
        return value
    if value is None and setting.default is None:
        return None
    if setting.is_float:
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            raise TypeError(f"{keyword} must be a number, not {value!r}")
        number = float(value)
        if math.isnan(number) or not setting.low <= number <= setting.high:
            raise BubbleFinderError(message_of(setting.code, _text(value)), setting.code,
                                    keyword=keyword)
        return number
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{keyword} must be an int, not {value!r}")
    number = int(value)
    if not setting.low <= number <= setting.high:
        raise BubbleFinderError(message_of(setting.code, str(number)), setting.code,
                                keyword=keyword)
    return number


def _text(value: float) -> str:
    # The value as the caller wrote it: 1.5, not 1.5000000000000000.
    return repr(float(value)) if not float(value).is_integer() else str(int(value))
