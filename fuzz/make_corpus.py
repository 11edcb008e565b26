#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

Each seed is a small input that reaches one path of a call: a switch of each
kind, a valid or broken binary sector file, a plot data file with one
feature, a whole call that loads every source. Run it again after changing a
seed; the files it writes are committed.
"""
import pathlib
import shutil
import struct

ROOT = pathlib.Path(__file__).resolve().parent / "corpus"
# The binary sector file's layout is defined in src/sectors/sector_file_format.h;
# SectorFileFormatTest.TheFuzzCorpusFollowsTheSameLayout reads the files
# written here with it.
MAGIC = bytes([0x12, 0x34, 0xDE, 0xAD, 0xFA, 0xCE, 0x43, 0x21])


def binary_file(sectors, warps=None, version=(0, 14), records=None, explored=1):
    """A binary sector file: header, then `records` records (all by default);
    `warps` maps a sector to the list of its six slots or fewer."""
    warps = warps or {}
    data = MAGIC + bytes(4) + bytes(version) + struct.pack("<H", sectors)
    for s in range(1, (sectors if records is None else records) + 1):
        slots = (warps.get(s, []) + [0] * 6)[:6]
        data += bytes([explored, 0, 0, 0]) + struct.pack("<6H", *slots)
    return data


def two_way_path(*sectors):
    warps = {}
    for a, b in zip(sectors, sectors[1:]):
        warps.setdefault(a, []).append(b)
        warps.setdefault(b, []).append(a)
    return warps


def host_records(warps):
    """The whole-call fuzzer's compact host records: 25 bytes per sector,
    warpCount then six little-endian 32-bit targets, from sector 1 on."""
    last = max(warps) if warps else 0
    data = b""
    for s in range(1, last + 1):
        targets = (warps.get(s, []) + [0] * 6)[:6]
        data += struct.pack("<b6i", len(warps.get(s, [])), *targets)
    return data


PATH_FILE = binary_file(100, two_way_path(20, 21, 22, 23, 24, 25, 26))

SWITCHES = {
    "bubbles": [b"-m6"],
    "entrances": [b"-m6", b"-e2", b"-x20"],
    "help": [b"-h"],
    "help_late": [b"-m6", b"/?x"],
    "unknown": [b"-q5"],
    "one_char": [b"x"],
    "empty_entry": [b""],
    "duplicate": [b"-M8", b"/m8"],
    "every_flag": [b"-t", b"-a", b"-f", b"-g", b"-u"],
    "numbers": [b"-n256", b"-x200", b"-m2", b"-e50", b"-r4000000000", b"-z1000"],
    # The target folds the number of sectors to one of a small map.
    "folded_count": [b"-n65535", b"-x150"],
    "wrapped_numbers": [b"-e300", b"-n65536"],
    "not_numbers": [b"-mabc", b"-z1.5e", b"-r-1"],
    "bubble_check": [b"-x20", b"-m15", b"-e10"],
    "files": [b"-bfile", b"-cfile", b"-wfile"],
    "missing_files": [b"-bmissing", b"-cmissing"],
    "shared_file": [b"-bfile", b"-cb", b"-u"],
    "through_link": [b"-blink", b"-cl"],
    "directories": [b"-bdir", b"-wdir"],
    "empty_names": [b"-c", b"-w", b"-c"],
    "ignored": [b"-sanything", b"-o%d%s"],
    # Every test of a value, and the forms of a decimal number.
    "zero_maximum": [b"-x0"],
    "zero_bubbles": [b"-r0"],
    "zero_sectors": [b"-n0"],
    "low_multiplier": [b"-z1.5"],
    "multiplier_exponent": [b"-z 2.5e+1x"],
    "multiplier_fraction": [b"-z.5"],
    "multiplier_negative": [b"-z-3e-2"],
    "multiplier_huge": [b"-z1e999"],
    "multiplier_tiny": [b"-z0.0001e-999"],
    "signed_integers": [b"-m+6", b"-e -2"],
}

PLOT_DATA = {
    "course": b"FM 1\nTO 5\n1 > 2 > (3)\n4 > 5\n",
    "crlf": b"FM 1\r\nTO 3\r\n1 > 2 > 3\r\n",
    "past_destination": b"FM 1\nTO 5\n1 > 2 > 5 > 6\n",
    "stars": b"FM 1\nTO 9\n1 > 2\n*** end\nFM 4\nTO 5\n4 > 5\n",
    "no_to_line": b"FM 3\n\nTO 7\n3 > 7\n",
    "same_ends": b"FM 2\nTO 2\n2 > 3 > 2\n",
    "parenthesis": b"FM 1\nTO 5\n1 > (12\n",
    "empty_parentheses": b"FM 1\nTO 5\n1 > ()\n",
    "bracketed_origin": b"FM 1\nTO 5\n(1) > 2\n",
    "above_map": b"FM 1\nTO 1001\n1 > 1001\n",
    "negative": b"FM 1\nTO 4\n1 > -3 > 4\n",
    "seven_exits": b"".join(b"FM 1\nTO %d\n1 > %d\n" % (t, t) for t in range(2, 9)),
    "fm_without_sector": b"FM\nTO 5\n",
    "long_line": b"FM 1\nTO 2\n1 > " + b" " * 300 + b"2\n",
    "no_newline": b"FM 1\nTO 2\n1 > 2",
}

BINARY_FILES = {
    "path": PATH_FILE,
    "header_only": binary_file(100, records=0),
    "short_header": PATH_FILE[:10],
    "version_13": binary_file(100, version=(0, 13)),
    "version_1_0": binary_file(100, version=(1, 0)),
    "count_99": binary_file(99),
    "claims_65535": binary_file(65535, records=10),
    "slot_above_map": binary_file(100, {5: [101]}),
    "gaps_in_slots": binary_file(100, {5: [0, 6, 0, 7, 0, 0], 6: [5], 7: [5]}),
    # Sector 1 already has the warps to 2 and 10 from the host records.
    "seventh_warp": binary_file(100, {1: [3, 4, 5, 6, 7]}),
    "unexplored": binary_file(100, two_way_path(40, 41, 42), explored=0),
}

SEPARATOR = b"\n@@\n"


def whole_call(switches, host=None, store=None, sectors=None, plot=None):
    """Switches b"%" start a further call."""
    sections = [b"\n".join(switches), host_records(host or {}), store, sectors, plot]
    while sections and sections[-1] is None:
        sections.pop()
    return SEPARATOR.join(b"" if s is None else s for s in sections)


HOST_PATH = two_way_path(11, 10, 1, 2, 3, 4, 5, 6, 7)

WHOLE_CALLS = {
    "host_only": whole_call([b"-m6"], HOST_PATH),
    "argc_zero": whole_call([], HOST_PATH),
    "every_source": whole_call([b"-m6", b"-bfile", b"-cfile", b"-wfile", b"-e2"], HOST_PATH,
                               PATH_FILE, PATH_FILE, PLOT_DATA["course"]),
    "new_store": whole_call([b"-bfile", b"-u"], HOST_PATH),
    "store_directory": whole_call([b"-bdir"], HOST_PATH),
    "header_mismatch": whole_call([b"-bfile", b"-cfile"], HOST_PATH, PATH_FILE,
                                  binary_file(200)),
    "self_warp": whole_call([b"-m2", b"-e3", b"-t"], {1: [1, 2, 3], 2: [1, 3], 3: [1, 2]}),
    "raw_targets": whole_call([b"-n256"], {1: [65536 + 2, -1, 0, 256, 65536 + 256, 257], 2: [1]}),
    "rejected_value_stays": whole_call([b"-e0", b"%", b"-m2", b"%", b"-mabc", b"%", b"-t"],
                                       HOST_PATH),
    "header_count_stays": whole_call([b"-cfile", b"%", b"-m6"], HOST_PATH, None, PATH_FILE),
    "one_file_for_all": whole_call([b"-bb", b"-cb", b"-wb"], HOST_PATH, PATH_FILE),
    "store_through_link": whole_call([b"-bl", b"-m6"], HOST_PATH, PATH_FILE),
    "new_store_through_link": whole_call([b"-bl", b"-u"], HOST_PATH),
    "seven_warps": whole_call([b"-cfile"], {1: [2, 10]}, None, binary_file(100, {1: [3, 4, 5, 6, 7]})),
}


def search(flags, entrances, size, least, multiplier, bubbles, pieces):
    """The search fuzzer's input: the settings bytes, then three bytes per
    piece of the map (kind, length, where it hangs); see search_fuzzer.cc."""
    data = bytes([flags, entrances, size, least, multiplier, bubbles])
    for piece in pieces:
        data += bytes(piece)
    return data


# Flags of the search fuzzer's first byte, and its kinds of pieces.
T, A, F, G, LARGE, FEW, SPACE = 1, 2, 4, 8, 16, 32, 64
CHAIN, RING, LADDER, GRID, TREE, HUB, STAR, UNEXPLORED_END = range(8)
LONG, ONE_WAY_FIRST, NO_DATA_END, CROSS_LINK, SELF_WARP = 8, 16, 32, 64, 128
LAST = 255  # hang the piece on the last sector made

# A ring of 40 sectors with a chain of 20 on it, at whose end hangs a tree of
# 1,000 junctions: growths along the chain come to the tree's root with
# nothing else left to expand, and the tree is too large to complete.
POCKET = [(RING, 39, 0), (CHAIN, 19, LAST), (LONG | TREE, 249, LAST)]

SEARCHES = {
    "small_e2": search(0, 2, 40, 3, 0, 0,
                       [(RING, 30, 0), (CHAIN, 10, 128), (LADDER, 20, 200), (HUB, 8, 60)]),
    "pocket_e2": search(LARGE, 2, 3, 100, 0, 0, POCKET),
    "pocket_e3": search(LARGE, 3, 3, 2, 0, 0, POCKET),
    "pocket_e5_one_way": search(LARGE | F, 5, 50, 0, 4, 0,
                                POCKET + [(ONE_WAY_FIRST | CHAIN, 10, 30)]),
    "pocket_explored_only": search(LARGE | A | T, 2, 3, 100, 0, 0,
                                   POCKET + [(UNEXPLORED_END, 5, 200)]),
    "town_e2": search(LARGE, 2, 1, 120, 0, 0,
                      [(RING, 40, 0), (LONG | GRID, 150, 128), (LONG | LADDER, 30, 200),
                       (CHAIN, 50, 220), (RING, 30, 240), (CROSS_LINK | RING, 20, 90)]),
    # A grid well knit enough to hold a core that no two sectors can part,
    # a one-way street and a tree: long growths come to the core and build it.
    "core_e2_grid": search(LARGE, 2, 1, 2, 0, 0,
                           [(LONG | GRID, 255, 0), (ONE_WAY_FIRST | CHAIN, 5, 10), (TREE, 60, 100),
                            (CHAIN, 20, 200)]),
    "ladder_e2_preallocated": search(LARGE | G, 2, 1, 2, 0, 0,
                                     [(RING, 40, 0), (LONG | LADDER, 150, 128), (TREE, 200, 200)]),
    "star_e4_no_snapshots": search(LARGE, 4, 10, 1, 250, 0,
                                   [(STAR, 200, 0), (LONG | STAR, 200, 100)]),
    "self_warps_and_no_data": search(0, 3, 30, 2, 2, 0,
                                     [(RING, 20, 0), (SELF_WARP | CHAIN, 5, 100),
                                      (NO_DATA_END | CHAIN, 6, 50), (SELF_WARP | TREE, 12, LAST)]),
    "entrances_0": search(0, 8, 30, 2, 0, 0, [(RING, 20, 0), (CHAIN, 10, 128)]),
    "entrances_7_single_neighbour": search(T, 7, 60, 2, 0, 0,
                                           [(GRID, 60, 0), (HUB, 20, 100)]),
    "full_list": search(FEW, 2, 40, 3, 0, 5, [(RING, 30, 0), (CHAIN, 10, 128)]),
    "space_waiting": search(SPACE, 2, 40, 3, 0, 0, [(RING, 30, 0)]),
}


def write(target, seeds):
    directory = ROOT / target
    shutil.rmtree(directory, ignore_errors=True)
    directory.mkdir(parents=True)
    for name, data in seeds.items():
        (directory / name).write_bytes(data)


def main():
    write("switches", {name: b"\0".join(entries) for name, entries in SWITCHES.items()})
    write("binary_file", BINARY_FILES)
    write("plot_data", PLOT_DATA)
    write("whole_call", WHOLE_CALLS)
    write("search", SEARCHES)


if __name__ == "__main__":
    main()
