// findBubbles(): the map and the options become the switches and sources of
// one run on a finder of its own, so that the call runs exactly the C
// function's run, and nothing of an earlier call is in force.
#include "bubblefinder/finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/messages.h"
#include "bubblefinder/bubblefinder.h"
#include "entry/bubble_finder.h"
#include "entry/switches.h"
#include "interface/memory_stream.h"
#include "interface/program_run.h"
#include "platform/console.h"
#include "platform/files.h"
#include "sectors/host_import.h"
#include "sectors/plot_data.h"

namespace bubblefinder {
namespace {

constexpr uint32_t kLargestSector = 65535;
constexpr size_t kRecordSize = BUBBLEFINDER_HOST_RECORD_SIZE;

Error errorOf(ErrorCode code, std::string message) { return Error{code, std::move(message), {}}; }

// The entry for a switch whose value is a number, or the run's message for
// a value the switch refuses or would cut to the width of its setting.
std::optional<Error> addNumberSwitch(std::vector<std::string>& switches, char letter, int64_t value,
                                     int64_t widest, OptionCode code) {
  if (value < 0 || value > widest) {
    return errorOf(static_cast<ErrorCode>(code), OptionError(std::to_string(value), code));
  }
  switches.push_back(std::string("-") + letter + std::to_string(value));
  return std::nullopt;
}

// The shortest text that reads back as the same number ("3.5", "1e+300",
// "nan"), the way the switch would have been typed. (Not std::to_chars:
// not every standard library the interface is built with has it for
// floating point.)
std::string numberText(double value) {
  char text[32];
  for (int digits = 1;; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (digits == 17 || !std::isfinite(value) || std::strtod(text, nullptr) == value) return text;
  }
}

// The switches of the options, each tested as the run tests it when it is
// read, in the order the run would read them.
Expected<std::vector<std::string>> switchesOf(const Options& options) {
  std::vector<std::string> switches;
  if (auto e = addNumberSwitch(switches, 'm', options.minSectors, 65535, kInvalidMinSectors))
    return *e;
  if (auto e = addNumberSwitch(switches, 'x', options.maxSectors, 65535, kInvalidMaxSectors))
    return *e;
  if (auto e = addNumberSwitch(switches, 'e', options.maxEntrances, 255, kInvalidMaxEntrances)) {
    return *e;
  }
  const std::string multiplier = numberText(options.entranceMultiplier);
  if (!std::isfinite(options.entranceMultiplier)) {
    return errorOf(ErrorCode::kInvalidEntranceMultiplier,
                   OptionError(multiplier, kInvalidEntranceMultiplier));
  }
  switches.push_back("-z" + multiplier);
  switches.push_back("-r" + std::to_string(options.maxBubbles));
  if (options.singleNeighbour) switches.push_back("-t");
  if (options.exploredOnly) switches.push_back("-a");
  if (options.oneWayEntry) switches.push_back("-f");
  if (options.preallocate) switches.push_back("-g");
  if (!options.search) switches.push_back("-u");
  if (!options.storePath.empty()) switches.push_back("-b" + options.storePath);
  // Each value passes the switch's own test, or fails with its message.
  for (const std::string& entry : switches) {
    SearchSettings settings;
    RunOptions runOptions;
    const char* argv[] = {"", entry.c_str()};
    if (Status s = applySwitches(2, argv, settings, runOptions); !s.ok()) {
      return errorOf(codeOfMessage(s.message()), s.message());
    }
  }
  return switches;
}

// A stream over the bytes, or none when there are none.
Expected<FileHandle> streamOf(const void* bytes, size_t size) {
  if (size == 0) return FileHandle();
  FileHandle file = openMemoryStream(bytes, size);
  if (!file) return errorOf(ErrorCode::kOutOfMemory, OutOfMemory());
  return file;
}

// The largest sector of the plot data's courses: the run reads it with
// room for every sector. When the data is refused, every sector, so that
// the run itself meets the same fault and reports it.
uint32_t largestPlotSector(std::FILE* file) {
  SectorMap scan;
  if (!scan.resize(kLargestSector)) throw std::bad_alloc();
  SilentConsole silent;
  if (!readPlotData(scan, file, kLargestSector, silent).ok()) return kLargestSector;
  for (uint32_t s = kLargestSector; s >= 1; --s) {
    const auto sector = static_cast<uint16_t>(s);
    if (scan.sector(sector).outCount() != 0 || scan.sector(sector).inCount() != 0) return s;
  }
  return 0;
}

// The warp targets of host record i, as the host's import reads them.
HostRecordTargets recordTargets(const std::vector<unsigned char>& records, size_t i) {
  return hostRecordTargets(records.data() + i * kRecordSize);
}

// The largest sector the in-memory sources name.
uint32_t largestMemorySector(const Map& map) {
  uint32_t largest = 0;
  for (const std::vector<Warp>* list : {&map.warps, &map.links}) {
    for (const Warp& w : *list) largest = std::max<uint32_t>({largest, w.from, w.to});
  }
  const size_t records = std::min<size_t>(map.hostRecords.size() / kRecordSize, kLargestSector);
  largest = std::max<uint32_t>(largest, static_cast<uint32_t>(records));
  for (size_t i = 0; i < records; ++i) {
    const HostRecordTargets read = recordTargets(map.hostRecords, i);
    for (size_t j = 0; j < read.count; ++j) largest = std::max<uint32_t>(largest, read.targets[j]);
  }
  return largest;
}

// Loads warps, links and host records last, as the host's records are
// loaded: sector by sector, each with its warps in the order of the warps,
// then of the links, then of its record; every sector marked explored.
// A sector's warps beyond its sixth distinct one are kept aside: they fail
// the load, every such sector named, or are dropped and counted.
class MemorySources {
 public:
  explicit MemorySources(const Map& map) : map_(map) {}

  Status load(SectorMap& sectors, uint16_t n) {
    // The targets of the warps and links of every sector, by source.
    std::vector<uint32_t> begin(size_t{n} + 2, 0);
    const auto count = [&](Sector from) { ++begin[from + 1u]; };
    for (const Warp& w : map_.warps) {
      if (w.from > n || w.to > n) return Status::failure(BadSectorError(kExceedsSectorCount, n));
      count(w.from);
    }
    for (const Warp& w : map_.links) {
      if (w.from > n || w.to > n) return Status::failure(BadSectorError(kExceedsSectorCount, n));
      count(w.from);
      count(w.to);
    }
    for (size_t s = 1; s < begin.size(); ++s) begin[s] += begin[s - 1];
    std::vector<Sector> targets(begin.back());
    std::vector<uint32_t> next(begin.begin(), begin.end() - 1);
    for (const Warp& w : map_.warps) targets[next[w.from]++] = w.to;
    for (const Warp& w : map_.links) {
      targets[next[w.from]++] = w.to;
      targets[next[w.to]++] = w.from;
    }
    const size_t records = map_.hostRecords.size() / kRecordSize;
    std::vector<Sector> extra;
    for (uint32_t s = 1; s <= n; ++s) {
      const auto from = static_cast<Sector>(s);
      sectors.sector(from).explored = 1;
      extra.clear();
      const auto add = [&](Sector to) {
        if (!sectors.addWarp(from, to) &&
            std::find(extra.begin(), extra.end(), to) == extra.end()) {
          extra.push_back(to);
        }
      };
      for (uint32_t k = begin[s]; k < begin[s + 1]; ++k) add(targets[k]);
      if (s <= records) {
        const HostRecordTargets read = recordTargets(map_.hostRecords, s - 1);
        for (size_t j = 0; j < read.count; ++j) {
          if (read.targets[j] != 0 && read.targets[j] <= n) add(read.targets[j]);
        }
      }
      if (extra.empty()) continue;
      const bool drop = map_.extraWarps == ExtraWarps::kDrop;
      extraWarps_.push_back(
          {from, static_cast<uint32_t>(extra.size() + (drop ? 0 : kMaxOutWarps))});
      dropped_ += extra.size();
    }
    if (map_.extraWarps == ExtraWarps::kDrop || extraWarps_.empty()) return Status();
    std::string message = FileError(kTooManyWarps) + ":";
    for (size_t i = 0; i < extraWarps_.size(); ++i) {
      message += (i == 0 ? " sector " : ", sector ") + std::to_string(extraWarps_[i].sector) +
                 " has " + std::to_string(extraWarps_[i].warps);
    }
    return Status::failure(std::move(message));
  }

  // The sectors with warps beyond their sixth: with their count of distinct
  // warps when refused, of the warps dropped when dropped.
  const std::vector<SectorWarps>& extraWarps() const { return extraWarps_; }
  uint64_t dropped() const { return dropped_; }

 private:
  const Map& map_;
  std::vector<SectorWarps> extraWarps_;
  uint64_t dropped_ = 0;
};

Expected<Result> find(const Map& map, const Options& options, const Control& control) {
  // The options first, as the run reads its switches before any source.
  Expected<std::vector<std::string>> switches = switchesOf(options);
  if (!switches) return switches.error();

  if (!map.sectorFilePath.empty() && !map.sectorFileBytes.empty()) {
    return errorOf(ErrorCode::kTwoFormsGiven,
                   "ERROR: A sector file given both by its path and by its bytes");
  }
  if (!map.plotDataPath.empty() && !map.plotDataText.empty()) {
    return errorOf(ErrorCode::kTwoFormsGiven,
                   "ERROR: Plot data given both by its path and by its text");
  }
  for (const auto& [list, name] : {std::pair{&map.warps, "Warp"}, std::pair{&map.links, "Link"}}) {
    for (size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i].from == 0 || (*list)[i].to == 0) {
        return errorOf(ErrorCode::kNoSectorZero,
                       std::string("ERROR: ") + name + " " + std::to_string(i + 1) +
                           " names sector 0; sectors are numbered from 1");
      }
    }
  }

  BubbleFinder::Sources sources;
  Expected<FileHandle> sectorData =
      streamOf(map.sectorFileBytes.data(), map.sectorFileBytes.size());
  Expected<FileHandle> plotData = streamOf(map.plotDataText.data(), map.plotDataText.size());
  if (!sectorData) return sectorData.error();
  if (!plotData) return plotData.error();
  const bool sectorFile = !map.sectorFilePath.empty() || !map.sectorFileBytes.empty();
  if (!map.sectorFilePath.empty()) switches.value().push_back("-c" + map.sectorFilePath);
  if (!map.plotDataPath.empty()) switches.value().push_back("-w" + map.plotDataPath);

  if (map.sectorCount != 0) {
    if (auto e =
            addNumberSwitch(switches.value(), 'n', map.sectorCount, 65535, kInvalidSectorCount)) {
      return *e;
    }
  } else {
    uint32_t largest = largestMemorySector(map);
    if (!sectorFile) {
      if (plotData.value()) {
        largest = std::max(largest, largestPlotSector(plotData.value().get()));
        std::rewind(plotData.value().get());
      } else if (!map.plotDataPath.empty()) {
        if (const FileHandle plot = openForReading(map.plotDataPath, true)) {
          largest = std::max(largest, largestPlotSector(plot.get()));
        }
      }
    }
    // Without sources of its own, a map has no sectors, unless a file's
    // header gives it some.
    if (largest != 0 || (!sectorFile && options.storePath.empty())) {
      switches.value().push_back("-n" + std::to_string(largest));
    }
  }
  sources.sectorData = std::move(sectorData.value());
  sources.plotData = std::move(plotData.value());
  MemorySources memory(map);
  sources.loadLast = [&memory](SectorMap& sectors, uint16_t n) { return memory.load(sectors, n); };

  SilentConsole silent;
  BubbleFinder finder(silent);
  Expected<Result> found =
      runSwitches(finder, switches.value(), std::move(sources), options.threads, control);
  if (!found) {
    if (found.error().code != ErrorCode::kTooManyWarps || memory.extraWarps().empty()) return found;
    Error error = found.error();
    error.sectors = memory.extraWarps();
    return error;
  }
  if (map.extraWarps == ExtraWarps::kDrop) {
    found.value().droppedWarps = memory.dropped();
    found.value().droppedFrom = memory.extraWarps();
  }
  return found;
}

}  // namespace

Expected<Result> findBubbles(const Map& map, const Options& options, const Control& control) {
  try {
    return find(map, options, control);
  } catch (const std::bad_alloc&) {
    return errorOf(ErrorCode::kOutOfMemory, OutOfMemory());
  } catch (const std::length_error&) {
    return errorOf(ErrorCode::kOutOfMemory, OutOfMemory());
  }
}

}  // namespace bubblefinder
