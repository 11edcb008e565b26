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
 * - What persists from call to call: every setting a switch gave stays in
 *   force for the rest of the process, also when the call that gave it
 *   failed (a rejected value included). The four flags -t, -a, -f and -g can
 *   only be switched on: once given, every later call of the process runs
 *   with them. The number of sectors a binary sector file header sets (-b or
 *   -c) stays in force too, until a switch or another header changes it.
 *   There is no configuration file and no environment variable.
 * - argv is never written, nor are the strings it points to; the host's
 *   sector records are never written either.
 * - While it runs, the library writes progress counters and at most one
 *   warning to the process's standard output, and a press of the space bar on
 *   the controlling terminal stops the search early (what was found until then
 *   is still reported). Input that is not a terminal is never read. Output
 *   into a closed standard output is lost without harm. On POSIX systems,
 *   when standard output is a pipe or a socket, text goes out only while it
 *   has room (pieces of at most PIPE_BUF bytes, the host's own buffered
 *   output first) and the rest of it is dropped: a pipe nobody reads loses
 *   text but never holds a call up. On Windows a write into a full pipe
 *   waits until the pipe is read, as the host's own writes do. On every
 *   system, nothing is written to the console while a store's folder is
 *   locked (see -b below): the counters of reading and writing a store come
 *   out together once its new version is in place.
 *   The library installs no signal handler; a host that is stopped and
 *   resumed during a search gets its key check back.
 * - Files named by -b, -c and -w are read only when they are regular files
 *   (files on disk): a directory, a FIFO, a pipe or a device (a terminal,
 *   /dev/zero, CON, NUL) is refused at once, without waiting, with the
 *   message of a file that cannot be opened.
 * - A binary sector file named by -b is a store: read if it is there,
 *   written back with everything the call loaded. A store that is there but
 *   cannot be read ends the call ("ERROR: Error writing to binary sector
 *   file") and stays as it was; calls of several processes rewriting stores
 *   in one folder take turns (a refused store takes no turn); a store of
 *   fewer than 100 sectors is never written. A store whose folder takes no
 *   new file is written over in place, in one write of the whole store,
 *   then cut to length and synced: a host killed during that write, or a
 *   crash before the sync, can still leave it part new, part old. See
 *   README.md for what a rewrite keeps and what it risks.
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
 *
 * How many records to pass: one for every sector from 1 to the number of
 * sectors in force once the switches and the file headers of the call have
 * been read. A call that names a file (-b or -c) can raise that number to
 * whatever the file's header says, up to BUBBLEFINDER_MAX_SECTORS, and the
 * records are then read that far: pass BUBBLEFINDER_MAX_SECTORS records
 * whenever a call names a file (or at least as many as any file it may name
 * holds). Records beyond the host's own sectors should have warpCount 0:
 * those sectors then get no warps from the host, keep what the files give
 * them, and are marked explored like every sector the records cover.
 */
#define BUBBLEFINDER_HOST_RECORD_SIZE 108
#define BUBBLEFINDER_HOST_WARP_COUNT_OFFSET 39
#define BUBBLEFINDER_HOST_WARPS_OFFSET 40

/* The most sectors a map can have, and so the most records a call reads. */
#define BUBBLEFINDER_MAX_SECTORS 65535

/* Every message fits, with its terminating zero, in this many bytes,
 * whatever the arguments: a message that echoes an argument (or the value
 * in one) longer than a host may pass (257 characters, 255 for a value)
 * echoes its first 200 characters and "...". */
#define BUBBLEFINDER_MESSAGE_BUFFER_SIZE 1024

/*
 * BUBBLEFINDER_RESULT_BUFFER_SIZE(maxBubbles, maxSectors, maxEntrances): a
 * size of resultBuffer, in bytes, that every outcome of a call fits (result
 * text or message, terminating zero included), computed from the settings in
 * force during the call: -r (1024 unless changed), -x (50) and -e (1); the
 * values persist from earlier calls unless this call gives the switch.
 *
 * Derived from the result text: one space, then at most maxBubbles bubble
 * texts (no more bubbles are kept), each N:S1:...:Sk; (N and S1 written a
 * second time for a bubble of one entrance) with k at most maxSectors +
 * maxEntrances sectors, every number at most five digits and one separator:
 * at most 6 * (k + 2) characters per bubble. Never below the message size.
 * The arguments are taken as unsigned numbers; the result is an unsigned
 * long long (about 330 KB with the defaults).
 */
#define BUBBLEFINDER_RESULT_TEXT_SIZE(maxBubbles, maxSectors, maxEntrances) \
  (2ULL + 6ULL * (unsigned long long)(maxBubbles) *                         \
              ((unsigned long long)(maxSectors) + (unsigned long long)(maxEntrances) + 2ULL))
#define BUBBLEFINDER_RESULT_BUFFER_SIZE(maxBubbles, maxSectors, maxEntrances) \
  (BUBBLEFINDER_RESULT_TEXT_SIZE(maxBubbles, maxSectors, maxEntrances) >      \
           BUBBLEFINDER_MESSAGE_BUFFER_SIZE                                   \
       ? BUBBLEFINDER_RESULT_TEXT_SIZE(maxBubbles, maxSectors, maxEntrances)  \
       : (unsigned long long)BUBBLEFINDER_MESSAGE_BUFFER_SIZE)

/*
 * Runs the switches in argv[1..argc-1], loads the named files and the host's
 * records, optionally saves the map, searches for bubbles and writes the
 * result text or one message into resultBuffer.
 *
 * What the caller must respect (the library cannot check it):
 * - hostSectors holds one record for every sector from 1 to the number of
 *   sectors in force after the switches and any binary file header of this
 *   call (1000 unless changed); with a file switch, pass
 *   BUBBLEFINDER_MAX_SECTORS records (see the record above). A null
 *   hostSectors is taken as records that hold no warps.
 * - resultBuffer has room for BUBBLEFINDER_RESULT_BUFFER_SIZE(maxBubbles,
 *   maxSectors, maxEntrances) bytes for the settings in force during the
 *   call; BUBBLEFINDER_MESSAGE_BUFFER_SIZE bytes hold any message but not
 *   every result. A null resultBuffer receives nothing.
 * - Each argument is at most 257 characters, argc is at most 65,535, and no
 *   other call runs at the same time, from any thread.
 * - argc of 1 shows help; argc of 0 or below reads no switch and runs with
 *   the settings in force.
 */
BUBBLEFINDER_EXPORT void findPELKOBubbles(int argc, char **argv, const void *hostSectors,
                                          char *resultBuffer);

#ifdef __cplusplus
}
#endif

#endif /* BUBBLEFINDER_BUBBLEFINDER_H_ */
