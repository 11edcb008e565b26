// BubbleFinder: the whole run of one call, from the switches to the result
// text, over the settings and the map that it owns.
#ifndef BUBBLEFINDER_ENTRY_BUBBLE_FINDER_H_
#define BUBBLEFINDER_ENTRY_BUBBLE_FINDER_H_

#include <string>

#include "base/settings.h"
#include "platform/console.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// Owns the state that outlives a call: the search settings and the sector
// map. The process has one (processBubbleFinder()); tests make their own.
// Not thread-safe: one run at a time.
// REQUIRES: the console outlives the finder (or is replaced before it goes).
class BubbleFinder {
 public:
  explicit BubbleFinder(Console& console);

  // Performs one complete run and returns the result text (beginning with
  // one space) or the one message that ended the run. Never throws.
  std::string run(int argc, const char* const* argv, const void* hostSectors);

  SearchSettings& settings() { return settings_; }
  const SectorMap& map() const { return map_; }
  void setConsole(Console& console) { console_ = &console; }

 private:
  std::string runSteps(int argc, const char* const* argv, const void* hostSectors);

  SearchSettings settings_;
  SectorMap map_;
  Console* console_;
};

// The process's finder, made when the library is loaded and released when it
// is unloaded, writing to standard output.
BubbleFinder& processBubbleFinder();

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_ENTRY_BUBBLE_FINDER_H_
