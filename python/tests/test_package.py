"""The package as a user meets it: its version, its help, its types, and a
search that writes nothing to standard output or standard error."""

from __future__ import annotations

import inspect
import os
import re
from pathlib import Path

import pytest

import bubblefinder
from bubblefinder._options import SETTINGS
from conftest import SAMPLE, SOURCE_DIR


def test_the_version_is_the_projects():
    text = (SOURCE_DIR / "CMakeLists.txt").read_text()
    version = re.search(r"project\(BubbleFinder VERSION ([0-9.]+)", text).group(1)
    assert bubblefinder.__version__ == version
    expected = os.environ.get("BUBBLEFINDER_EXPECTED_VERSION")
    assert expected is None or bubblefinder.__version__ == expected


def test_every_setting_is_a_keyword_with_its_switch_in_the_help():
    parameters = inspect.signature(bubblefinder.find_bubbles).parameters
    doc = bubblefinder.find_bubbles.__doc__
    for setting in SETTINGS:
        assert parameters[setting.keyword].kind is inspect.Parameter.KEYWORD_ONLY
        assert parameters[setting.keyword].default == setting.default
        assert f"``{setting.keyword}`` (``{setting.switch}``" in doc, setting.keyword
    for name in ("store", "directed", "extra_warps", "threads", "progress"):
        assert f"``{name}``" in doc


@pytest.mark.parametrize("name", bubblefinder.__all__)
def test_every_public_name_has_help(name):
    value = getattr(bubblefinder, name)
    if callable(value):
        assert inspect.getdoc(value), name


def test_types_ship_with_the_package():
    folder = Path(bubblefinder.__file__).parent
    assert (folder / "py.typed").is_file()
    assert (folder / "_native.pyi").is_file()
    hints = inspect.get_annotations(bubblefinder.find_bubbles)
    assert hints["return"] and hints["graph"]


def test_nothing_is_written_to_standard_output_or_error(capfd, tmp_path):
    nx = pytest.importorskip("networkx")
    plot = tmp_path / "plot.txt"
    plot.write_text("FM 1\nTO 5\n1 > 2 > (3) > 4 > 5\n")
    # The library's own console output: the sector file's counter, the
    # courses of plot data, the full-list message, and a store written.
    bubblefinder.find_bubbles(bubblefinder.read_sector_file(SAMPLE), min_interior=2, max_bubbles=5)
    bubblefinder.find_bubbles(bubblefinder.read_plot_data(plot), min_interior=2, max_sectors=3)
    bubblefinder.find_bubbles(nx.cycle_graph(200), store=tmp_path / "store.bsf", search=False)
    bubblefinder.find_bubbles(bubblefinder.read_sector_file(tmp_path / "store.bsf"),
                              max_entrances=3, progress=lambda progress: None)
    with pytest.raises(bubblefinder.BubbleFinderError):
        bubblefinder.find_bubbles(nx.cycle_graph(10))
    captured = capfd.readouterr()
    assert (captured.out, captured.err) == ("", "")


def test_a_store_gathers_the_map(tmp_path):
    nx = pytest.importorskip("networkx")
    store = tmp_path / "store.bsf"
    result = bubblefinder.find_bubbles(nx.cycle_graph(range(1, 201)), store=store, search=False)
    assert not result.searched and result.complete and len(result) == 0 and result.text == " "
    assert len(bubblefinder.read_sector_file(store)) == 200


def test_plot_data_is_read_as_the_tool_reads_it(tmp_path):
    from conftest import assert_same_as_tool, tool_json
    plot = tmp_path / "plot.txt"
    plot.write_text("FM 1\nTO 5\n1 > 2 > 3 > 4 > 5\nFM 5\nTO 1\n5 > 6 > 7 > 1\n")
    result = bubblefinder.find_bubbles(bubblefinder.read_plot_data(plot), min_interior=2,
                                       max_sectors=4)
    assert_same_as_tool(result, tool_json("-m2", "-x4", "-n7", f"-w{plot}"))
