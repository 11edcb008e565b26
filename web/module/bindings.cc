// The WebAssembly module's bindings (embind) over the C++ interface
// (bubblefinder/finder.h): maps from a binary sector file's bytes, plot
// data, warps, two-way links or the map generator; a check of the options;
// and one findBubbles() call with progress and a stop, whose result holds
// the bubbles, their entrances and how complete it is. A failure comes back
// as {error: the library's message}, or as a null map with lastMessage();
// bubblefinder.mjs turns both into thrown Errors.
//
// The interface gives no map back, and the page draws the map: so a map is
// also loaded once through the library's own run, without a search, for its
// warps (BubbleMap::warps). Nor does the interface check options alone:
// checkOptions() asks findBubbles() for no search on a map of the given
// number of sectors, which tests the options as every call does.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bubblefinder/bubblefinder.h"
#include "bubblefinder/finder.h"
#include "entry/bubble_finder.h"
#include "map_generator.h"
#include "platform/console.h"

namespace bubblefinder::web {
namespace {

using emscripten::val;

constexpr uint32_t kMaxSector = 65535;
// The host record's layout (bubblefinder.h): the warp count, then six
// little-endian 32-bit targets.
constexpr size_t kRecordSize = BUBBLEFINDER_HOST_RECORD_SIZE;
constexpr size_t kWarpCountAt = 39;
constexpr size_t kTargetsAt = 40;
constexpr uint8_t kMostWarps = 6;

// The message of the last map that could not be made.
std::string& lastMessage() {
  static std::string message;
  return message;
}

val failure(const std::string& message) {
  val out = val::object();
  out.set("error", message);
  return out;
}

template <typename T>
std::vector<T> numbersOf(const val& array) {
  return emscripten::convertJSArrayToNumberVector<T>(array);
}

val numberArray(const std::vector<Sector>& list) {
  val out = val::array();
  for (size_t i = 0; i < list.size(); ++i) out.set(i, list[i]);
  return out;
}

// A map as findBubbles() takes it, with its number of sectors and its warps
// as the library loads them.
class BubbleMap {
 public:
  uint32_t sectors() const { return sectors_; }
  const Map& source() const { return source_; }

  // The warps, from, to pairs, as a Uint16Array of its own.
  val warps() const {
    return val::global("Uint16Array")
        .new_(emscripten::typed_memory_view(warps_.size(), warps_.data()));
  }

  // Makes the map of the source: tested by findBubbles() without a search,
  // then loaded by the library's run for its warps. Null, the message kept
  // for lastMessage(), when the source is no map.
  static BubbleMap* make(Map source) {
    auto map = std::unique_ptr<BubbleMap>(new BubbleMap(std::move(source)));
    Options options;
    options.search = false;
    // Any map of three sectors or more passes the bubble check with these.
    options.minSectors = 2;
    options.maxSectors = 3;
    const Expected<Result> tested = findBubbles(map->source_, options);
    if (!tested) {
      lastMessage() = tested.error().message;
      return nullptr;
    }
    map->sectors_ = tested.value().sectorCount;
    if (const std::optional<std::string> problem = map->listWarps()) {
      lastMessage() = *problem;
      return nullptr;
    }
    return map.release();
  }

 private:
  explicit BubbleMap(Map source) : source_(std::move(source)) {}

  // The library's run of no search over the same sources: the sector file
  // and plot data as files of the module's memory file system, the warps as
  // host records for all 65,535 possible sectors, as the tool passes them.
  std::optional<std::string> listWarps() {
    std::vector<unsigned char> records = recordsOf(source_);
    std::vector<std::string> switches = {"-u", "-m2", "-x3", "-n" + std::to_string(sectors_)};
    const std::string sectorFile = "/sector-file";
    const std::string plotData = "/plot-data";
    if (!source_.sectorFileBytes.empty()) {
      writeFile(sectorFile, source_.sectorFileBytes.data(), source_.sectorFileBytes.size());
      switches.push_back("-c" + sectorFile);
    }
    if (!source_.plotDataText.empty()) {
      writeFile(plotData, source_.plotDataText.data(), source_.plotDataText.size());
      switches.push_back("-w" + plotData);
    }
    std::vector<const char*> args = {"bubblefinder"};
    for (const std::string& s : switches) args.push_back(s.c_str());
    SilentConsole console;
    BubbleFinder finder(console);
    const std::string text = finder.run(static_cast<int>(args.size()), args.data(), records.data());
    std::remove(sectorFile.c_str());
    std::remove(plotData.c_str());
    if (text.empty() || text.front() != ' ') return text;
    for (uint32_t s = 1; s <= sectors_; ++s) {
      for (const WarpEntry& out : finder.map().sector(static_cast<Sector>(s)).outWarps()) {
        warps_.push_back(static_cast<Sector>(s));
        warps_.push_back(out.sector);
      }
    }
    return std::nullopt;
  }

  static void writeFile(const std::string& path, const void* data, size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }

  // Host records with the source's warps, links and records, each warp once;
  // findBubbles() has refused a sector with a seventh already.
  static std::vector<unsigned char> recordsOf(const Map& source) {
    std::vector<unsigned char> records(kMaxSector * kRecordSize);
    std::copy(source.hostRecords.begin(), source.hostRecords.end(), records.begin());
    const auto add = [&records](Sector from, Sector to) {
      unsigned char* record = records.data() + size_t{from - 1u} * kRecordSize;
      const uint8_t count = record[kWarpCountAt];
      unsigned char* targets = record + kTargetsAt;
      for (uint8_t i = 0; i < count; ++i) {
        if (targets[4 * i] + 256 * targets[4 * i + 1] == to) return;
      }
      if (count == kMostWarps) return;
      targets[4 * count] = static_cast<unsigned char>(to & 0xff);
      targets[4 * count + 1] = static_cast<unsigned char>(to >> 8);
      record[kWarpCountAt] = static_cast<unsigned char>(count + 1);
    };
    for (const Warp& w : source.warps) add(w.from, w.to);
    for (const Warp& w : source.links) {
      add(w.from, w.to);
      add(w.to, w.from);
    }
    return records;
  }

  Map source_;
  uint32_t sectors_ = 0;
  std::vector<Sector> warps_;
};

std::vector<Warp> warpsOf(const val& pairs) {
  const std::vector<uint32_t> flat = numbersOf<uint32_t>(pairs);
  std::vector<Warp> warps;
  warps.reserve(flat.size() / 2);
  for (size_t i = 0; i + 1 < flat.size(); i += 2) {
    warps.push_back({static_cast<Sector>(flat[i]), static_cast<Sector>(flat[i + 1])});
  }
  return warps;
}

BubbleMap* mapFromWarps(int sectors, const val& pairs) {
  Map map;
  map.sectorCount = sectors;
  map.warps = warpsOf(pairs);
  return BubbleMap::make(std::move(map));
}

BubbleMap* mapFromTwoWayLinks(int sectors, const val& pairs) {
  Map map;
  map.sectorCount = sectors;
  map.links = warpsOf(pairs);
  return BubbleMap::make(std::move(map));
}

BubbleMap* mapFromBinarySectorFile(const val& bytes) {
  Map map;
  map.sectorFileBytes = numbersOf<unsigned char>(bytes);
  return BubbleMap::make(std::move(map));
}

BubbleMap* mapFromPlotData(const val& bytes, int sectors) {
  const std::vector<unsigned char> text = numbersOf<unsigned char>(bytes);
  Map map;
  map.sectorCount = sectors;
  map.plotDataText.assign(text.begin(), text.end());
  return BubbleMap::make(std::move(map));
}

// The map generator of bubble-finder-gen, whose maps the tools and tests use.
BubbleMap* generateMap(const std::string& kind, uint32_t sectors, double seed) {
  if (kind != "universe" && kind != "roads") {
    lastMessage() = "a generated map is of the kind universe or roads, not " + kind;
    return nullptr;
  }
  if (sectors < tools::kMinGeneratedSectors || sectors > tools::kMaxGeneratedSectors) {
    lastMessage() = "a generated map has 100 to 65,535 sectors";
    return nullptr;
  }
  tools::MapGeneratorOptions options;
  options.sectors = sectors;
  options.seed = static_cast<uint64_t>(seed);
  options.kind = kind == "roads" ? tools::MapKind::roads : tools::MapKind::universe;
  Map map;
  map.sectorCount = static_cast<int>(sectors);
  map.hostRecords = tools::toHostRecords(tools::generateMap(options));
  return BubbleMap::make(std::move(map));
}

// The options of a JavaScript object; a field left out keeps its default.
Options optionsOf(const val& from) {
  Options options;
  const auto take = [&from](const char* name, auto& field) {
    const val value = from[name];
    if (!value.isUndefined() && !value.isNull()) {
      field = value.as<std::remove_reference_t<decltype(field)>>();
    }
  };
  take("minSectors", options.minSectors);
  take("maxSectors", options.maxSectors);
  take("maxEntrances", options.maxEntrances);
  take("entranceMultiplier", options.entranceMultiplier);
  take("maxBubbles", options.maxBubbles);
  take("singleNeighbourMode", options.singleNeighbour);
  take("exploredOnly", options.exploredOnly);
  take("oneWayEntryMode", options.oneWayEntry);
  take("preallocationMode", options.preallocate);
  return options;
}

// The library's message for options it refuses on a map of `sectors`
// sectors, or "".
std::string checkOptions(const val& options, int sectors) {
  Map map;
  map.sectorCount = sectors;
  Options tested = optionsOf(options);
  tested.search = false;
  const Expected<Result> outcome = findBubbles(map, tested);
  return outcome ? std::string() : outcome.error().message;
}

val settingsOf(const Options& o, uint32_t sectors) {
  val settings = val::object();
  settings.set("minSectors", o.minSectors);
  settings.set("maxSectors", o.maxSectors);
  settings.set("totalSectors", sectors);
  settings.set("maxEntrances", o.maxEntrances);
  // The setting is a float, as the library keeps it.
  settings.set("entranceMultiplier", static_cast<float>(o.entranceMultiplier));
  settings.set("maxBubbles", o.maxBubbles);
  settings.set("singleNeighbourMode", o.singleNeighbour);
  settings.set("exploredOnly", o.exploredOnly);
  settings.set("oneWayEntryMode", o.oneWayEntry);
  settings.set("preallocationMode", o.preallocate);
  return settings;
}

// One search. callbacks: onProgress(seedsDone, seeds, bubblesFound), told
// about every progressMilliseconds (50 unless given) and at the end; and
// shouldStop(nextSeed), asked as often, which stops the search as the
// space bar does when it answers true.
val search(const BubbleMap& map, const val& options, const val& callbacks) {
  const Options chosen = optionsOf(options);
  Control control;
  const bool given = !callbacks.isUndefined() && !callbacks.isNull();
  const val onProgress = given ? callbacks["onProgress"] : val::undefined();
  const val shouldStop = given ? callbacks["shouldStop"] : val::undefined();
  control.progressMilliseconds = given && !callbacks["progressMilliseconds"].isUndefined()
                                     ? callbacks["progressMilliseconds"].as<unsigned>()
                                     : 50;
  if (!onProgress.isUndefined() || !shouldStop.isUndefined()) {
    control.progress = [&onProgress, &shouldStop](const Progress& p) {
      if (!onProgress.isUndefined()) {
        onProgress(p.seedsDone, p.seeds, static_cast<double>(p.bubblesFound));
      }
      return shouldStop.isUndefined() || !shouldStop(p.seedsDone + 1).as<bool>();
    };
  }
  const Expected<Result> outcome = findBubbles(map.source(), chosen, control);
  if (!outcome) return failure(outcome.error().message);
  const Result& r = outcome.value();
  val result = val::object();
  result.set("settings", settingsOf(chosen, r.sectorCount));
  result.set("complete", r.complete);
  if (!r.complete) {
    result.set("stoppedBy", r.stoppedBy == StopReason::kFullList ? "maxBubbles" : "key");
    result.set("lastSeed", r.lastSeed);
  }
  result.set("seeds", r.sectorCount);
  val bubbles = val::array();
  for (size_t i = 0; i < r.bubbles.size(); ++i) {
    const FoundBubble& b = r.bubbles[i];
    val bubble = val::object();
    bubble.set("interior", b.interior.size());
    bubble.set("sectors", numberArray(b.sectors));
    bubble.set("entrances", numberArray(b.entrances));
    bubbles.set(i, bubble);
  }
  result.set("bubbles", bubbles);
  return result;
}

}  // namespace
}  // namespace bubblefinder::web

EMSCRIPTEN_BINDINGS(bubblefinder) {
  using namespace bubblefinder::web;
  emscripten::class_<BubbleMap>("BubbleMap")
      .function("sectors", &BubbleMap::sectors)
      .function("warps", &BubbleMap::warps);
  const auto raw = emscripten::allow_raw_pointers();
  emscripten::function("mapFromBinarySectorFile", &mapFromBinarySectorFile, raw);
  emscripten::function("mapFromPlotData", &mapFromPlotData, raw);
  emscripten::function("mapFromWarps", &mapFromWarps, raw);
  emscripten::function("mapFromTwoWayLinks", &mapFromTwoWayLinks, raw);
  emscripten::function("generateMap", &generateMap, raw);
  emscripten::function(
      "lastMessage", +[] { return lastMessage(); });
  emscripten::function("checkOptions", &checkOptions);
  emscripten::function("search", &search);
}
