// The switch reader, the per-call options it fills besides the settings, and
// the bubble check.
#ifndef BUBBLEFINDER_ENTRY_SWITCHES_H_
#define BUBBLEFINDER_ENTRY_SWITCHES_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/settings.h"
#include "base/status.h"

namespace bubblefinder {

// The switches that are not help switches, each with one seen mark.
enum class Switch : uint8_t { t, u, a, f, g, m, x, z, s, b, c, w, o, n, e, r, kCount };

// Per-call options: the file names, the search switch and the seen marks.
// Made at the start of a call and gone at its end. File names are kept whole,
// whatever their length; an empty name means the file is not used.
struct RunOptions {
  std::string plotDataFile;
  std::string binarySectorFile;
  std::string sectorDataFile;
  bool searchEnabled = true;
  std::bitset<static_cast<size_t>(Switch::kCount)> seen;
};

// Applies argv[1..argc-1] in order. Each switch stores its value in settings
// or options before its value is tested, so a rejected value stays in force.
// Ends at the first help switch, unknown switch, repeated switch or rejected
// value with its message. A null entry reads as an empty one.
Status applySwitches(int argc, const char* const* argv, SearchSettings& settings,
                     RunOptions& options);

// Tests the bubble settings against each other and the number of sectors.
Status checkBubbleSettings(const SearchSettings& settings);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_ENTRY_SWITCHES_H_
