/*
 * Bubble Finder: finds bubbles in a map of sectors joined by warps.
 *
 * A bubble is a group of sectors grown from one seed sector such that the
 * rest of the map can get in only through the bubble's entrances (the seed
 * and, when more than one entrance is allowed, a few edge sectors).
 *
 * Conventions of this interface
 * -----------------------------
 * - The library exports exactly one function, findPELKOBubbles(). One call is
 *   one complete, synchronous run on the caller's thread.
 * - The function returns nothing. The outcome is the zero-terminated text
 *   that it writes into resultBuffer: either the result text, which always
 *   begins with one space (" " alone when no bubble was found), or exactly one
 *   message. Every message but "Out of Memory" begins with "ERROR: ".
 * - Nothing is locked. The search settings and the sector map live for the
 *   whole process and are shared by all calls: make one call at a time.
 * - Settings given by switches persist for the rest of the process, also
 *   when the call that gave them failed. There is no configuration file and
 *   no environment variable.
 * - While it runs, the library writes progress counters and at most one
 *   warning to the process's standard output, and a press of the space bar on
 *   the controlling terminal stops the search early (what was found until then
 *   is still reported). Input that is not a terminal is never read.
 *
 * Result text
 * -----------
 * One text per bubble, joined without separators behind the leading space:
 *   N:S1:S1:S2:...:Sk;   a bubble with exactly one entrance (the seed S1)
 *   N:S1:S2:...:Sk;      a bubble with several entrances (not marked)
 * N is the number of interior sectors; S1..Sk are all of the bubble's sectors
 * in the order the search added them, S1 being the seed.
 *
 * Switches
 * --------
 * Each argv entry (entry 0 is never read) is "-" or "/", one letter in either
 * case, and the value written directly behind it, e.g. "-m8".
 *   -m<n> minimum interior sectors (5)      -x<n> maximum sectors (50)
 *   -n<n> number of sectors 1..65535 (1000) -e<n> maximum entrances 1..50 (1)
 *   -z<x> entrance multiplier 2..1000 (2.0) -r<n> maximum bubbles (1024)
 *   -t single-neighbour seeding   -a explored flags only   -f one-way entries
 *   -g preallocate bubble arrays  -u load and save only, no search
 *   -b<file> binary sector file, read if present and rewritten every run
 *   -c<file> sector data file (binary sector format), read only
 *   -w<file> plot data text file of plotted courses
 *   -s<text>, -o<text> accepted and ignored   -h, -? help ("ERROR: Help Shown")
 */
#ifndef BUBBLEFINDER_BUBBLEFINDER_H_
#define BUBBLEFINDER_BUBBLEFINDER_H_

#if defined(_WIN32)
#if defined(BUBBLEFINDER_BUILDING_LIBRARY)
#define BUBBLEFINDER_EXPORT __declspec(dllexport)
#else
#define BUBBLEFINDER_EXPORT __declspec(dllimport)
#endif
#elif defined(BUBBLEFINDER_BUILDING_LIBRARY)
#define BUBBLEFINDER_EXPORT __attribute__((visibility("default")))
#else
#define BUBBLEFINDER_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Host sector record: BUBBLEFINDER_HOST_RECORD_SIZE bytes per sector, record
 * i describing sector i + 1. Only these bytes are read (little-endian):
 *   offset 39, 1 byte:   warpCount, signed 8-bit. 0 or below: no warps;
 *                        above 6: only the six entries are read.
 *   offset 40, 24 bytes: warps, 6 signed 32-bit targets. A target is reduced
 *                        to its low 16 bits; 0 or a sector above the number
 *                        of sectors is skipped silently.
 * Every other byte is the host's own and is never read. The array is never
 * written. Every sector the records cover is marked explored.
 */
#define BUBBLEFINDER_HOST_RECORD_SIZE 108
#define BUBBLEFINDER_HOST_WARP_COUNT_OFFSET 39
#define BUBBLEFINDER_HOST_WARPS_OFFSET 40

/* Every message fits, with its terminating zero, in this many bytes as long
 * as each argument is at most 257 characters. */
#define BUBBLEFINDER_MESSAGE_BUFFER_SIZE 1024

/*
 * Runs the switches in argv[1..argc-1], loads the named files and the host's
 * records, optionally saves the map, searches for bubbles and writes the
 * result text or one message into resultBuffer.
 *
 * What the caller must respect (the library cannot check it):
 * - hostSectors holds one record for every sector from 1 to the number of
 *   sectors in force after the switches and any binary file header of this
 *   call (1000 unless changed; a header can change it for the rest of the
 *   process). A null hostSectors is taken as records that hold no warps.
 * - resultBuffer has room for the whole result text and its terminating zero;
 *   the text grows with the number of bubbles found. A null resultBuffer
 *   receives nothing.
 * - argc is at most 65,535 and no other call runs at the same time.
 * - argc of 1 shows help; argc of 0 or below reads no switch and runs with
 *   the settings in force.
 */
BUBBLEFINDER_EXPORT void findPELKOBubbles(int argc, char **argv,
                                          const void *hostSectors,
                                          char *resultBuffer);

#ifdef __cplusplus
}
#endif

#endif /* BUBBLEFINDER_BUBBLEFINDER_H_ */
