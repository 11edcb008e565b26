// SearchSettings and RunOptions: the two records that the switches fill.
#ifndef BUBBLEFINDER_BASE_SETTINGS_H_
#define BUBBLEFINDER_BASE_SETTINGS_H_

#include <bitset>
#include <cstdint>
#include <string>

namespace bubblefinder {

// The run parameters and mode flags. One instance lives for the whole process
// (owned by the process's BubbleFinder); switches and binary sector file
// headers change it and nothing resets it. The flags only ever go from 0 to 1.
struct SearchSettings {
  uint16_t minSectors = 5;
  uint16_t maxSectors = 50;
  uint16_t totalSectors = 1000;
  uint8_t maxEntrances = 1;
  float entranceMultiplier = 2.0f;
  uint32_t maxBubbles = 1024;
  uint8_t singleNeighbourMode = 0;
  uint8_t exploredOnly = 0;
  uint8_t oneWayEntryMode = 0;
  uint8_t preallocationMode = 0;

  // The most sectors, entrances included, that a bubble may hold.
  uint32_t sizeLimit() const { return uint32_t{maxSectors} + maxEntrances; }
};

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

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_SETTINGS_H_
