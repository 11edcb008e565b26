// SearchSettings: the run parameters and mode flags that the switches and
// the binary sector file set, and that every layer of the search reads.
#ifndef BUBBLEFINDER_BASE_SETTINGS_H_
#define BUBBLEFINDER_BASE_SETTINGS_H_

#include <cstdint>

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

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_SETTINGS_H_
