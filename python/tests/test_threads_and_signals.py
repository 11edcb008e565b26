"""The search runs without the GIL: other Python threads run meanwhile, two
searches run at once and find what each finds alone, any thread count finds
the same; Ctrl-C stops a long search with KeyboardInterrupt and leaves no
thread behind; progress is told and can stop the search."""

from __future__ import annotations

import os
import signal
import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

import bubblefinder

# A search of many seconds on one thread: the road map's many nested
# snapshots of long chains.
LONG = {"min_interior": 2, "max_entrances": 50, "max_sectors": 1000, "max_bubbles": 10**8,
        "threads": 1}


@pytest.fixture(scope="module")
def road_map(generated_map):
    return bubblefinder.read_sector_file(generated_map("roads", 65535, 1))


def os_threads() -> int:
    return len(os.listdir("/proc/self/task"))


def open_files() -> int:
    return len(os.listdir("/proc/self/fd"))


@pytest.mark.parametrize("keywords", [{"max_entrances": 3}, {"max_sectors": 200, "max_entrances": 5},
                                      {"one_way_entry": True}, {"min_interior": 2, "max_bubbles": 50}])
def test_every_thread_count_finds_the_same(generated_map, keywords):
    the_map = bubblefinder.read_sector_file(generated_map("universe", 20000, 3))
    one = bubblefinder.find_bubbles(the_map, threads=1, **keywords)
    for threads in (2, 3, 8, None):
        other = bubblefinder.find_bubbles(the_map, threads=threads, **keywords)
        assert list(other) == list(one) and other.last_seed == one.last_seed


def test_two_python_threads_search_at_once(generated_map):
    cases = [(bubblefinder.read_sector_file(generated_map("universe", 20000, seed)), keywords)
             for seed in (1, 2) for keywords in ({"max_entrances": 3}, {"one_way_entry": True})]
    alone = [list(bubblefinder.find_bubbles(m, threads=1, **k)) for m, k in cases]
    with ThreadPoolExecutor(max_workers=len(cases)) as pool:
        for _ in range(3):
            together = list(pool.map(lambda c: list(bubblefinder.find_bubbles(c[0], threads=1, **c[1])),
                                     cases))
            assert together == alone


def test_python_runs_while_the_search_does(road_map):
    # A counter of the main thread, read at each progress report of a search
    # on another thread: it moves between reports only if the search lets
    # the main thread run.
    counter = [0]
    seen: list[int] = []
    done = threading.Event()

    def report(progress):
        seen.append(counter[0])
        return len(seen) < 5  # enough reports; stop the search

    def search():
        try:
            bubblefinder.find_bubbles(road_map, progress=report, **LONG)
        finally:
            done.set()

    worker = threading.Thread(target=search)
    worker.start()
    while not done.is_set():
        counter[0] += 1
    worker.join()
    assert len(seen) >= 3 and seen[-1] > seen[0]


def test_progress_is_told_and_can_stop_the_search(road_map):
    reports: list[bubblefinder.Progress] = []

    def report(progress):
        reports.append(progress)
        return len(reports) < 3

    result = bubblefinder.find_bubbles(road_map, progress=report, **LONG)
    assert not result.complete and result.stopped_by == "cancelled"
    assert result.seeds == 65535 and reports[-1].seeds == 65535
    done = [p.seeds_done for p in reports]
    assert done == sorted(done) and done[-1] < 65535
    # The bubbles of the seeds before the stop stay.
    assert all(bubble.seed <= result.last_seed for bubble in result)


def test_an_exception_of_progress_comes_out(road_map):
    def report(progress):
        raise LookupError("from the callback")

    with pytest.raises(LookupError, match="from the callback"):
        bubblefinder.find_bubbles(road_map, progress=report, **LONG)


def interrupted_search(the_map, keywords):
    """Runs the search, sends SIGINT to this process at its first report of
    seeds done and gives the reports; the search must end with
    KeyboardInterrupt."""
    reports: list[bubblefinder.Progress] = []
    started = threading.Event()

    def report(progress):
        reports.append(progress)
        if progress.seeds_done > 0:
            started.set()

    def interrupt():
        started.wait()
        os.kill(os.getpid(), signal.SIGINT)

    sender = threading.Thread(target=interrupt)
    sender.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            bubblefinder.find_bubbles(the_map, progress=report, **keywords)
    finally:
        started.set()
        sender.join()
    return reports


@pytest.mark.parametrize("threads", [1, 4])
def test_ctrl_c_stops_a_long_search(road_map, threads):
    before = list(bubblefinder.find_bubbles(road_map, max_entrances=2))
    threads_before, files_before = os_threads(), open_files()
    reports = interrupted_search(road_map, {**LONG, "threads": threads})
    # It stopped in the search, before its last seed, and left nothing.
    assert 0 < reports[-1].seeds_done < reports[-1].seeds
    assert (os_threads(), open_files()) == (threads_before, files_before)
    assert list(bubblefinder.find_bubbles(road_map, max_entrances=2)) == before
