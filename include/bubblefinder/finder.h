// Bubble Finder for C++ programs that own their process: one call takes a
// map and typed options and gives the bubbles back as values.
//
// Conventions of this interface
// -----------------------------
// - One call, findBubbles(), is one complete run of the library. Every call
//   is independent: it starts from the defaults below and from nothing
//   else, whatever earlier calls of the process did (unlike the C function
//   of bubblefinder.h, whose settings persist from call to call). Calls on
//   different threads may run at the same time; each has its own state.
// - Failures are values, never exceptions: findBubbles() returns an
//   Expected<Result> that holds either the result or an Error with the
//   library's own message and its numeric code. A refused option value, a
//   malformed file or a sector with too many warps is an ordinary outcome
//   of a call that a program shows its user, not an exceptional one; and a
//   value crosses every binding (pybind11, emscripten's embind, whose
//   builds catch no C++ exception by default) as it is. Running out of
//   memory is the Error "Out of Memory" (ErrorCode::kOutOfMemory) too.
//   The only exception that leaves a call is one thrown by the caller's own
//   progress callback: it ends the call, and comes out unchanged once
//   everything the call held is released.
// - Nothing is written to the console or read from the keyboard. Progress
//   goes to Control::progress; a search stops early on Control::cancel or
//   when the callback answers false, as the space bar stops the C
//   function's search: the bubbles of the seeds before the stop stay, and
//   the result says that it is not complete.
// - Sector numbers are 1 to 65,535 (Sector); 0 names no sector.
// - Files are read only, except the store of Options::storePath.
//
// How every switch of the C function maps onto this interface
// ------------------------------------------------------------
//   -m  Options::minSectors          -x  Options::maxSectors
//   -e  Options::maxEntrances        -z  Options::entranceMultiplier
//   -r  Options::maxBubbles          -t  Options::singleNeighbour
//   -a  Options::exploredOnly        -f  Options::oneWayEntry
//   -g  Options::preallocate         -u  Options::search (false)
//   -b  Options::storePath           -n  Map::sectorCount
//   -c  Map::sectorFilePath, Map::sectorFileBytes
//   -w  Map::plotDataPath, Map::plotDataText
//   -s, -o  the C function accepts them and ignores them: nothing here.
//   -h, -?  show help in the C function: nothing here.
//   The host's records of the C function: Map::hostRecords.
// Options::threads and everything in Control have no switch.
#ifndef BUBBLEFINDER_FINDER_H_
#define BUBBLEFINDER_FINDER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bubblefinder {

using Sector = uint16_t;

// A directed warp, from one sector into another (or into itself).
struct Warp {
  Sector from = 0;
  Sector to = 0;
  friend bool operator==(const Warp &, const Warp &) = default;
};

// A sector and a number of its outgoing warps.
struct SectorWarps {
  Sector sector = 0;
  uint32_t warps = 0;
  friend bool operator==(const SectorWarps &, const SectorWarps &) = default;
};

// What a map does with a sector that warps, links and host records give
// more than six distinct outgoing warps, those the files gave it included.
// (Files that give a sector more than six by themselves fail the call with
// the C function's message, which names no sector.)
enum class ExtraWarps {
  // The call fails with ErrorCode::kTooManyWarps, naming every such sector.
  kRefuse,
  // Each such sector keeps its first six; the result tells of the rest.
  kDrop,
};

// A map of sectors 1..N joined by warps, from any combination of sources.
// They are loaded in this order, as the C function loads its own: the
// sector file, the plot data, then warps, links and host records together,
// which come last. A warp held already is not added again; a sector may
// have at most six distinct outgoing warps (see ExtraWarps). Every sector of
// the map counts as explored, as the C function's host records make it.
//
// The in-memory sources (warps, links, hostRecords) are loaded the way host
// records are, sector by sector from 1 to N: each sector gets its warps in
// the order of `warps`, then those of `links`, then those of its record. So
// a list of warps and the host records laid out from it give the same map.
//
// N is `sectorCount` when it is given; else the sector count in the header
// of the sector file or of the store (Options::storePath); else the largest
// sector that any source names (a warp, a link, the last host record or a
// target in one, a course of the plot data). A header's count replaces a
// given one, as in the C function. A warp or link naming sector 0, or a
// sector above a given or header count, fails the call. The bubble check
// wants Options::maxSectors and minSectors at most N: a map of fewer than
// 50 sectors needs a smaller maxSectors, or a larger sectorCount, which
// adds sectors without warps and changes no bubble.
struct Map {
  std::vector<Warp> warps;  // directed warps
  std::vector<Warp> links;  // two-way: each is a warp both ways
  // The C function's host records: 108 bytes per sector, record i for
  // sector i + 1 (see bubblefinder.h). Targets that name no sector of the
  // map are skipped without a word, as there; a warp count above 6 reads
  // six entries.
  std::vector<unsigned char> hostRecords;
  // A binary sector file, by its path or by its bytes (not both), read as
  // the C function reads the file of -c.
  std::string sectorFilePath;
  std::vector<unsigned char> sectorFileBytes;
  // Plot data, by its path or by its text (not both), read as the C
  // function reads the file of -w.
  std::string plotDataPath;
  std::string plotDataText;
  // -n: the number of sectors, 1 to 65,535; 0 to take it from the sources.
  int sectorCount = 0;
  ExtraWarps extraWarps = ExtraWarps::kRefuse;
};

// The options of one call, each with the default a call starts from. A value
// that the C function's switch or its bubble check refuses fails the call
// with the same message; so does a value that the switch would cut to the
// width of its setting (-e300 keeps 44 there, and is refused here).
struct Options {
  // -m: the fewest interior sectors (sectors that are not entrances) of a
  // bubble; at least 2 and at most the number of sectors.
  int minSectors = 5;
  // -x: maxSectors + maxEntrances is the most sectors, entrances included,
  // of a bubble; at most the number of sectors.
  int maxSectors = 50;
  // -e: the most entrances of a bubble, 1 to 50, and at most maxSectors -
  // minSectors.
  int maxEntrances = 1;
  // -z: a bubble's entrances times this must stay below its interior plus
  // one; 2.0 to 1000.0.
  double entranceMultiplier = 2.0;
  // -r: the most bubbles one search collects; a search that finds more
  // stops and keeps the first ones (StopReason::kFullList). At least 1.
  uint32_t maxBubbles = 1024;
  // -t: seed one candidate per neighbour of the seed (that neighbour
  // inside, the rest outside) instead of every split of its neighbours.
  bool singleNeighbour = false;
  // -a: judge a sector's data by its explored flag alone.
  bool exploredOnly = false;
  // -f: leave sectors with a one-way warp into the bubble outside it, and
  // keep only bubbles that such a warp enters.
  bool oneWayEntry = false;
  // -g: give every bubble full-size arrays up front; finds the same.
  bool preallocate = false;
  // -u (false): load the map and write the store, but search nothing.
  bool search = true;
  // -b: a binary sector file used as a store: read first if it is there,
  // then written again with the whole map. Empty: no store.
  std::string storePath;
  // Threads of the search and the filter; 0 for one per core. The bubbles
  // and their order are the same for every count.
  unsigned threads = 1;
};

// How far a search has come.
struct Progress {
  uint32_t seedsDone = 0;     // seeds searched to their end
  uint32_t seeds = 0;         // seeds of the whole search (the sectors)
  uint64_t bubblesFound = 0;  // bubbles found so far, before the filter
};

// What the caller sees of a running call and how it stops it.
struct Control {
  // Told of the progress of the search about every progressMilliseconds,
  // and once more when it ends; on the calling thread. Answering false stops
  // the search as `cancel` does. May be empty.
  std::function<bool(const Progress &)> progress;
  unsigned progressMilliseconds = 100;
  // Once set (from any thread), the search stops within about a
  // millisecond, at the start of the next seed. May be null.
  const std::atomic<bool> *cancel = nullptr;
};

// What ended a search before its last seed.
enum class StopReason {
  kNone,      // it searched every seed, or it did not search at all
  kFullList,  // it found more than Options::maxBubbles bubbles
  kCancel,    // Control::cancel, or the progress callback answered false
};

// One bubble of a result, as the library keeps it.
struct FoundBubble {
  Sector seed = 0;  // the sector it was grown from
  // All of its sectors, entrances included, in the order the search added
  // them: the seed first.
  std::vector<Sector> sectors;
  // The seed, then the other entrances in the order of `sectors`.
  std::vector<Sector> entrances;
  // The sectors that are not entrances, in the order of `sectors`.
  std::vector<Sector> interior;
  // Found with Options::oneWayEntry: a one-way warp from outside enters
  // its interior (every bubble of such a search has one).
  bool oneWayEntry = false;
};

// What a call found, and how its search ended.
struct Result {
  // The bubbles left after duplicates and covered ones are removed, in the
  // library's order.
  std::vector<FoundBubble> bubbles;
  // The C function's result text of the same run: " " and one
  // "N:S1:S1:...;" text per bubble.
  std::string text;
  bool searched = false;  // false when Options::search was false
  // False exactly when the search stopped before its last seed (stoppedBy
  // is not kNone); true for a call that did not search.
  bool complete = false;
  StopReason stoppedBy = StopReason::kNone;
  // The last seed whose candidates were tried: sectorCount for a complete
  // search; the seed at which the list was full; the last seed before a
  // cancel (0 when it came before the first).
  uint32_t lastSeed = 0;
  uint32_t sectorCount = 0;  // N, the sectors of the map searched
  // With ExtraWarps::kDrop: how many warps were dropped in all, and from
  // which sectors (ascending), how many each.
  uint64_t droppedWarps = 0;
  std::vector<SectorWarps> droppedFrom;
};

// The codes of an Error: those of the C function's messages (the same
// numbers, with the same texts), and three of this interface's own. The
// codes of help and of unknown and repeated switches come only from a run
// of switches typed by a user, never from findBubbles().
enum class ErrorCode : int {
  kHelpShown = 0,
  kInvalidMinSectors = 1,
  kInvalidMaxSectors = 2,
  kBadSectorDataFilename = 3,  // Map::sectorFilePath cannot be opened
  kInvalidSectorCount = 5,
  kInvalidParameter = 6,
  kInvalidMaxEntrances = 7,
  kInvalidEntranceMultiplier = 10,
  kPlotDataUnopenable = 11,  // "ERROR: Unknown Bubble Finder Error"
  kDuplicateOption = 13,
  kInvalidMaxBubbles = 14,
  kExceedsSectorCount = 101,
  kNotValidInteger = 102,
  kMalformedPlotData = 104,
  kErrorReadingSectorFile = 201,
  kErrorWritingBinaryFile = 203,
  kBinaryFileNotValid = 204,
  kTooManyWarps = 205,
  kOutOfMemory = 300,    // "Out of Memory"
  kNoSectorZero = 301,   // a warp or link names sector 0
  kTwoFormsGiven = 302,  // a file given both by its path and by its contents
};

// Why a call failed.
struct Error {
  ErrorCode code = ErrorCode::kOutOfMemory;
  // The message, as the C function would put it in its buffer.
  std::string message;
  // kTooManyWarps from warps, links and host records: every sector with
  // more than six distinct outgoing warps, ascending, with its count.
  std::vector<SectorWarps> sectors;
};

// The outcome of a call: a value or the Error that ended the call.
template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : value_(std::move(value)), ok_(true) {}
  Expected(Error error) : error_(std::move(error)) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // REQUIRES: ok()
  const T &value() const & { return value_; }
  T &value() & { return value_; }
  T &&value() && { return std::move(value_); }
  // REQUIRES: !ok()
  const Error &error() const { return error_; }

 private:
  T value_{};
  Error error_;
  bool ok_ = false;
};

// Loads the map, searches it with the options and returns the bubbles.
Expected<Result> findBubbles(const Map &map, const Options &options = {},
                             const Control &control = {});

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_FINDER_H_
