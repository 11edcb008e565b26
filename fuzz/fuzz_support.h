// What the fuzz targets share besides the reliability tests' silent console
// and scratch files: a per-process directory for the files a call reads and
// writes, the switch rewriting that keeps every file name inside it, and the
// checks that every call's outcome must pass. A failed check prints why and aborts, which the
// fuzzer reports as a crash with the input that caused it.
#ifndef BUBBLEFINDER_FUZZ_FUZZ_SUPPORT_H_
#define BUBBLEFINDER_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "entry/bubble_finder.h"
#include "platform/console.h"
#include "reliability_support.h"
#include "scratch_files.h"

namespace bubblefinder::fuzz {

// A directory of its own for this process, removed when the process ends
// normally. Every file a fuzzed call may name lies in it.
class Sandbox {
 public:
  // The one sandbox of the process.
  static const Sandbox& get();

  std::string path(std::string_view name) const { return scratch_.path(name); }
  // A directory inside the sandbox, for the file switches that name one.
  std::string directory() const { return path("dir"); }
  // The names of everything in the sandbox, sorted.
  std::vector<std::string> listing() const { return scratch_.listing(); }

 private:
  Sandbox();
  reliability::ScratchDir scratch_;
};

// The files of the file switches, inside the sandbox.
inline constexpr std::string_view kStoreFile = "store.bin";     // "-b"
inline constexpr std::string_view kSectorFile = "sectors.bin";  // "-c"
inline constexpr std::string_view kPlotFile = "plot.txt";       // "-w"
inline constexpr std::string_view kMissingFile = "missing";     // never created
// A symbolic link to the "-b" file, which a rewrite through it must keep.
inline constexpr std::string_view kStoreLink = "store.link";

// Replaces the value of a file switch ("-b", "-c", "-w" in either form and
// case) by a name in the sandbox, chosen by the value's first character:
// 'd' the sandbox's directory, 'm' a file that does not exist, 'l' the link
// to the "-b" file, 'b', 'c' or 'w' the file of that switch (so that two
// switches can name one file), any other the switch's own file. Other
// entries and empty values stay as they are.
std::string confineFileSwitch(std::string entry);

// The most sectors of a fuzzed call's map. Every sector of the map costs
// each call the same, whether the input gave it warps or not: an input that
// named a map of 65,535 sectors (a "-n" switch or a file header) made every
// run of it some fifty times slower than one of a few hundred, while an
// input of at most 4,096 bytes describes no more than 163 sectors in host
// records or 255 in a binary sector file. The largest maps are left to the
// unit tests, and large searches to the search target.
inline constexpr uint16_t kMostSectors = 256;

// A number of sectors for a fuzzed map: `count` itself up to kMostSectors;
// above it, one of the 64 numbers up to kMostSectors, by the count's low
// bits, so that equal counts stay equal and a file of such a count still
// holds the least number of sectors a file must have.
uint16_t foldSectorCount(uint16_t count);

// confineFileSwitch(), and a "-n" entry whose number (the low 16 bits of
// its value, as the switch reader takes it) is above kMostSectors written
// anew with foldSectorCount() of it.
std::string confineEntry(std::string entry);

// The bytes of a binary sector file with the count of its header, if it
// has a whole one, folded by foldSectorCount().
std::string foldHeaderCount(std::string_view file);

using reliability::readFile;
using reliability::writeFile;
void removeFile(const std::string& path);

// Aborts with the reason, so that the fuzzer saves the input.
[[noreturn]] void fail(std::string_view what, std::string_view text);

// The host array of the targets: records for the largest map there can be,
// none of them with warps.
class HostArray {
 public:
  HostArray();
  const void* data() const { return bytes_.data(); }
  // Puts the 25 bytes (warpCount, then six little-endian targets) of each
  // chunk of `records` into records 1, 2, ...; returns how many it changed.
  size_t setCompactRecords(std::string_view records);
  // Copies whole 108-byte records over the start of the array.
  void setRaw(std::string_view records);
  // Clears the first `count` records again.
  void clear(size_t count);

 private:
  std::vector<unsigned char> bytes_;
};

// The host array with the warps of the check call's map: the path
// 11-10-1-2-3-4-5-6-7 of two-way warps.
const HostArray& pathMapHost();

// A valid binary sector file of 100 sectors with the two-way path
// 20-21-...-26, and a plot data file of one course; what the file switches
// of the switch fuzzer find.
std::string smallBinaryFile();
std::string smallPlotData();

// Judges the outcome of a call: either a result text (one space, then bubble
// texts whose numbers fit `after`, the settings in force when the call
// returned), or exactly one message of the library whose parameter, if it
// has one, is a part of one of `entries` (or a number, for the bubble
// check). "Out of Memory" fails the check: no allocation may fail here.
void checkOutcome(std::string_view text, const std::vector<std::string>& entries,
                  const SearchSettings& after);

// Whether the text is a result text rather than a message.
inline bool isResultText(std::string_view text) { return !text.empty() && text[0] == ' '; }

// Runs the fixed check call in `finder` and aborts unless it gives what a
// fresh finder with the same mode flags gives.
void checkNextCallWorks(BubbleFinder& finder);

// Runs one call with argv = {"host", entries...}, or with argc 0
// and no argv when `withoutSwitches`.
std::string runCall(BubbleFinder& finder, const std::vector<std::string>& entries,
                    const void* hostSectors, bool withoutSwitches = false);

// Runs one call as runCall does and checks everything about it: its text
// (checkOutcome), the sandbox's files (the one "-b" names complete after a
// result text, every other as it was), no file descriptor left open and
// nothing left in the sandbox but its own files. Removes a file that the call made
// under the missing name. Returns the text.
std::string checkedCall(BubbleFinder& finder, const std::vector<std::string>& entries,
                        const void* hostSectors, bool withoutSwitches = false);

}  // namespace bubblefinder::fuzz

#endif  // BUBBLEFINDER_FUZZ_FUZZ_SUPPORT_H_
