// BubbleFinder: the whole run of one call, from the switches to the result
// text, over the settings and the map that it owns.
#ifndef BUBBLEFINDER_ENTRY_BUBBLE_FINDER_H_
#define BUBBLEFINDER_ENTRY_BUBBLE_FINDER_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/range_runner.h"
#include "base/settings.h"
#include "base/status.h"
#include "bubbles/bubble.h"
#include "bubbles/bubble_list.h"
#include "platform/console.h"
#include "platform/files.h"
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

  // What a program that owns its process gives a run besides its switches.
  struct Sources {
    // Read as the files of "-c" and "-w" are, when no switch names one.
    FileHandle sectorData;
    FileHandle plotData;
    // The last source of the load, in place of the host's records: given
    // the map re-sized to the number of sectors, it adds its warps and
    // marks. Its failure ends the run as a loader's does.
    std::function<Status(SectorMap& map, uint16_t totalSectors)> loadLast;
  };
  // The run of run() as a program reads it: the message that ended it, or
  // the bubbles kept, in order.
  struct Outcome {
    std::optional<std::string> failure;
    bool searched = false;
    BubbleList bubbles{0};
  };
  // Performs one complete run as run() does, the host's records replaced
  // by `sources`. Throws std::bad_alloc when memory runs out, and passes on
  // whatever the console or the sources throw.
  Outcome runWith(int argc, const char* const* argv, Sources sources);

  // How a run searches the loaded, one-way-marked map into the found list.
  // Unset, the library's own search on the caller's thread, which is what
  // a host always gets. A program that owns its process may set one that
  // finds exactly the same bubbles in the same order another way (on
  // several threads), writing to the console what that search would.
  using SearchRunner =
      std::function<void(const SectorMap& map, const SearchSettings& settings,
                         const BubbleLimits& limits, Console& console, BubbleList& found)>;
  void setSearchRunner(SearchRunner runner) { searchRunner_ = std::move(runner); }
  // How the filter's tests for covers run (see BubbleList::filterInto);
  // unset, on the caller's thread, as for a host.
  void setFilterRunner(RangeRunner runner) { filterRunner_ = std::move(runner); }
  // How the load of the map and its one-way marks run their work by ranges
  // of sectors; unset, on the caller's thread, as for a host. The map loaded
  // is the same either way.
  void setLoadRunner(RangeRunner runner) { loadRunner_ = std::move(runner); }

  SearchSettings& settings() { return settings_; }
  const SectorMap& map() const { return map_; }
  Console& console() const { return *console_; }
  void setConsole(Console& console) { console_ = &console; }

 private:
  struct Call;

  // The steps of a run, in order; each ends the run with its message.
  Outcome runSteps(int argc, const char* const* argv, Sources& sources);
  // Opens "-c", then locks and opens "-b", and checks both headers.
  Status openFilesAndReadHeaders(Call& call);
  Status openPlotData(Call& call);
  // Re-sizes the map and loads every source into it, the host's records last.
  Status loadMap(Call& call, Sources& sources);
  // Writes the map to the "-b" store, when one is named.
  Status saveStore(Call& call);
  // Searches the loaded map and returns the bubbles kept.
  BubbleList searchMap();

  // A header's sector count becomes the process's, the map re-sized to it.
  Status adoptSectorCount(uint16_t count);

  SearchSettings settings_;
  SectorMap map_;
  Console* console_;
  SearchRunner searchRunner_;
  RangeRunner filterRunner_;
  RangeRunner loadRunner_;
};

// The process's finder, made when the library is loaded and released when it
// is unloaded, writing to standard output.
BubbleFinder& processBubbleFinder();

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_ENTRY_BUBBLE_FINDER_H_
