// The WebAssembly module's bindings (embind): maps from a binary sector
// file's bytes, plot data, warps, two-way links or the map generator; a
// check of the options; and one search with progress and a stop, whose
// result holds the bubbles, their entrances and how complete it is. A
// failure comes back as {error: the library's message}; bubblefinder.mjs
// turns it into a thrown Error.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/messages.h"
#include "bubblefinder/bubblefinder.h"
#include "entry/bubble_finder.h"
#include "entry/switches.h"
#include "map_generator.h"
#include "neighbourhood.h"
#include "platform/console.h"
#include "result_text.h"
#include "search/bubble_search.h"

namespace bubblefinder::web {
namespace {

using emscripten::val;

constexpr uint32_t kMaxSector = 65535;
constexpr size_t kRecordSize = BUBBLEFINDER_HOST_RECORD_SIZE;
constexpr size_t kWarpCountOffset = 39;
constexpr size_t kWarpsOffset = 40;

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

// No map, the message kept for lastMessage().
std::nullptr_t noMap(const std::string& message) {
  lastMessage() = message;
  return nullptr;
}

std::vector<uint8_t> bytesOf(const val& array) {
  return emscripten::convertJSArrayToNumberVector<uint8_t>(array);
}

// Where a map's data lies for the library's run: a file of the module's
// memory file system for the library's own readers, and host records, as
// the command-line tool passes them, for all 65,535 possible sectors.
class Map {
 public:
  enum class File { kNone, kSectorFile, kPlotData };

  uint16_t sectors() const { return sectors_; }

  // The map's warps as the library loaded them: from, to pairs.
  val warps() const {
    std::vector<uint16_t> flat;
    for (uint32_t s = 1; s <= sectors_; ++s) {
      for (const WarpEntry& out : loaded_->map().sector(static_cast<uint16_t>(s)).outWarps()) {
        flat.push_back(static_cast<uint16_t>(s));
        flat.push_back(out.sector);
      }
    }
    return val::global("Uint16Array").new_(emscripten::typed_memory_view(flat.size(), flat.data()));
  }

  // Runs the library on the map: the switches, then the file switch and
  // the number of sectors.
  std::string run(std::vector<std::string> switches, BubbleFinder& finder) const {
    if (file_ == File::kSectorFile) switches.push_back("-c" + path_);
    if (file_ == File::kPlotData) switches.push_back("-w" + path_);
    if (file_ != File::kSectorFile) switches.push_back("-n" + std::to_string(sectors_));
    std::vector<const char*> args = {"bubblefinder"};
    for (const std::string& s : switches) args.push_back(s.c_str());
    return finder.run(static_cast<int>(args.size()), args.data(), records_.data());
  }

  // Loads the map once, without a search, to learn its sectors and warps;
  // the bubble settings only need to pass the check on any map of three
  // sectors or more.
  static Map* make(std::unique_ptr<Map> map) {
    map->loaded_ = std::make_unique<BubbleFinder>(map->console_);
    const std::string text = map->run({"-u", "-m2", "-x3"}, *map->loaded_);
    if (text.empty() || text.front() != ' ') return noMap(text);
    map->sectors_ = map->loaded_->settings().totalSectors;
    return map.release();
  }

  static std::unique_ptr<Map> withFile(File kind, const std::vector<uint8_t>& bytes,
                                       uint16_t sectors) {
    auto map = std::make_unique<Map>();
    static int files = 0;
    map->file_ = kind;
    map->sectors_ = sectors;
    map->path_ = "/map-" + std::to_string(++files);
    std::FILE* out = std::fopen(map->path_.c_str(), "wb");
    if (out != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    return map;
  }

  ~Map() {
    if (file_ != File::kNone) std::remove(path_.c_str());
  }

  std::vector<unsigned char> records_ = std::vector<unsigned char>(kMaxSector * kRecordSize);
  uint16_t sectors_ = 0;

 private:
  File file_ = File::kNone;
  std::string path_;
  SilentConsole console_;
  std::unique_ptr<BubbleFinder> loaded_;
};

// Adds the warp to the host records; false when the source holds six.
bool addWarp(std::vector<unsigned char>& records, uint16_t from, uint16_t to) {
  unsigned char* record = records.data() + size_t{from - 1u} * kRecordSize;
  const uint8_t count = record[kWarpCountOffset];
  for (uint8_t i = 0; i < count; ++i) {
    const unsigned char* slot = record + kWarpsOffset + 4 * i;
    if (slot[0] + 256 * slot[1] == to) return true;
  }
  if (count == 6) return false;
  unsigned char* slot = record + kWarpsOffset + 4 * count;
  slot[0] = static_cast<unsigned char>(to & 0xff);
  slot[1] = static_cast<unsigned char>(to >> 8);
  record[kWarpCountOffset] = static_cast<unsigned char>(count + 1);
  return true;
}

Map* mapFromPairs(uint32_t sectors, const val& pairs, bool bothWays) {
  if (sectors < 1 || sectors > kMaxSector) return noMap(OptionError(std::to_string(sectors), 5));
  const std::vector<uint16_t> flat = emscripten::convertJSArrayToNumberVector<uint16_t>(pairs);
  auto map = std::make_unique<Map>();
  map->sectors_ = static_cast<uint16_t>(sectors);
  for (size_t i = 0; i + 1 < flat.size(); i += 2) {
    const uint16_t from = flat[i];
    const uint16_t to = flat[i + 1];
    if (from == 0 || to == 0 || from > sectors || to > sectors) {
      return noMap("ERROR: Exceeds number of sectors (" + std::to_string(sectors) + ")");
    }
    if (!addWarp(map->records_, from, to) || (bothWays && !addWarp(map->records_, to, from))) {
      return noMap(FileError(205));
    }
  }
  return Map::make(std::move(map));
}

Map* mapFromWarps(uint32_t sectors, const val& pairs) {
  return mapFromPairs(sectors, pairs, false);
}
Map* mapFromTwoWayLinks(uint32_t sectors, const val& pairs) {
  return mapFromPairs(sectors, pairs, true);
}

Map* mapFromBinarySectorFile(const val& bytes) {
  return Map::make(Map::withFile(Map::File::kSectorFile, bytesOf(bytes), 0));
}

Map* mapFromPlotData(const val& bytes, uint32_t sectors) {
  if (sectors < 1 || sectors > kMaxSector) return noMap(OptionError(std::to_string(sectors), 5));
  return Map::make(
      Map::withFile(Map::File::kPlotData, bytesOf(bytes), static_cast<uint16_t>(sectors)));
}

Map* generateMap(const std::string& kind, uint32_t sectors, double seed) {
  if (kind != "universe" && kind != "roads") return noMap("no map kind " + kind);
  if (sectors < tools::kMinGeneratedSectors || sectors > tools::kMaxGeneratedSectors) {
    return noMap("a generated map has 100 to 65,535 sectors");
  }
  tools::MapGeneratorOptions options;
  options.sectors = sectors;
  options.seed = static_cast<uint64_t>(seed);
  options.kind = kind == "roads" ? tools::MapKind::roads : tools::MapKind::universe;
  const std::vector<unsigned char> records = tools::toHostRecords(tools::generateMap(options));
  auto map = std::make_unique<Map>();
  std::copy(records.begin(), records.end(), map->records_.begin());
  map->sectors_ = static_cast<uint16_t>(sectors);
  return Map::make(std::move(map));
}

// The switches of an options object, in the library's form.
std::vector<std::string> switchesOf(const val& options) {
  std::vector<std::string> switches;
  const auto number = [&](const char* name, const char* letter) {
    if (!options[name].isUndefined()) {
      val text = options[name].call<val>("toString");
      switches.push_back(std::string(letter) + text.as<std::string>());
    }
  };
  number("minSectors", "-m");
  number("maxSectors", "-x");
  number("maxEntrances", "-e");
  number("entranceMultiplier", "-z");
  number("maxBubbles", "-r");
  const auto flag = [&](const char* name, const char* letter) {
    if (options[name].as<bool>()) switches.push_back(letter);
  };
  flag("singleNeighbourMode", "-t");
  flag("exploredOnly", "-a");
  flag("oneWayEntryMode", "-f");
  flag("preallocationMode", "-g");
  return switches;
}

std::string checkOptions(const val& options, uint32_t sectors) {
  SearchSettings settings;
  RunOptions run;
  std::vector<std::string> switches = switchesOf(options);
  switches.push_back("-n" + std::to_string(sectors));
  std::vector<const char*> args = {"bubblefinder"};
  for (const std::string& s : switches) args.push_back(s.c_str());
  const Status read = applySwitches(static_cast<int>(args.size()), args.data(), settings, run);
  if (!read.ok()) return read.message();
  const Status checked = checkBubbleSettings(settings);
  return checked.ok() ? std::string() : checked.message();
}

// The search's console: progress to JavaScript, and the stop as the space bar.
class ProgressConsole final : public Console {
 public:
  ProgressConsole(val onProgress, val shouldStop)
      : onProgress_(std::move(onProgress)), shouldStop_(std::move(shouldStop)) {}

  explicit ProgressConsole(val onProgress, val shouldStop, uint32_t maxBubbles)
      : ProgressConsole(std::move(onProgress), std::move(shouldStop)) {
    fullList_ = fullListMessage(maxBubbles);
  }
  void write(std::string_view text) override {
    if (text == fullList_) fullListSeen_ = true;
  }
  std::unique_ptr<KeyWatch> watchKeys() override { return std::make_unique<Keys>(*this); }
  void seedReached(uint32_t seed, uint32_t seeds, size_t bubblesFound) override {
    seed_ = seed;
    seeds_ = seeds;
    if (!onProgress_.isUndefined()) onProgress_(seed, seeds, bubblesFound);
  }

  uint32_t seed() const { return seed_; }
  uint32_t seeds() const { return seeds_; }
  bool stopped() const { return stopped_; }
  bool fullListSeen() const { return fullListSeen_; }

 private:
  class Keys final : public KeyWatch {
   public:
    explicit Keys(ProgressConsole& console) : console_(console) {}
    std::optional<int> pollKey() override {
      if (console_.shouldStop_.isUndefined() || console_.stopped_) return std::nullopt;
      if (!console_.shouldStop_(console_.seed_ + 1).as<bool>()) return std::nullopt;
      console_.stopped_ = true;
      return ' ';
    }
    void flushInput() override {}

   private:
    ProgressConsole& console_;
  };

  val onProgress_;
  val shouldStop_;
  uint32_t seed_ = 0;
  uint32_t seeds_ = 0;
  bool stopped_ = false;
  bool fullListSeen_ = false;
  std::string fullList_;
};

val numbers(const std::vector<uint16_t>& list) {
  val out = val::array();
  for (size_t i = 0; i < list.size(); ++i) out.set(i, list[i]);
  return out;
}

val search(Map& map, const val& options, const val& callbacks) {
  const val onProgress = callbacks.isUndefined() ? val::undefined() : callbacks["onProgress"];
  const val shouldStop = callbacks.isUndefined() ? val::undefined() : callbacks["shouldStop"];
  const uint32_t maxBubbles =
      options["maxBubbles"].isUndefined() ? 1024 : options["maxBubbles"].as<uint32_t>();
  ProgressConsole console(onProgress, shouldStop, maxBubbles);
  BubbleFinder finder(console);
  const std::string text = map.run(switchesOf(options), finder);
  if (text.empty() || text.front() != ' ') return failure(text);
  const SearchSettings& s = finder.settings();
  std::optional<std::vector<tools::FoundBubble>> bubbles = tools::parseResultText(text);
  if (!bubbles) return failure("the library gave a result of unknown shape: " + text);
  tools::findEntrances(*bubbles, finder.map(), s.oneWayEntryMode != 0);
  val result = val::object();
  val settings = val::object();
  settings.set("minSectors", s.minSectors);
  settings.set("maxSectors", s.maxSectors);
  settings.set("totalSectors", s.totalSectors);
  settings.set("maxEntrances", s.maxEntrances);
  settings.set("entranceMultiplier", s.entranceMultiplier);
  settings.set("maxBubbles", s.maxBubbles);
  settings.set("singleNeighbourMode", s.singleNeighbourMode != 0);
  settings.set("exploredOnly", s.exploredOnly != 0);
  settings.set("oneWayEntryMode", s.oneWayEntryMode != 0);
  settings.set("preallocationMode", s.preallocationMode != 0);
  result.set("settings", settings);
  const bool complete = !console.stopped() && !console.fullListSeen();
  result.set("complete", complete);
  if (!complete) {
    result.set("stoppedBy", console.fullListSeen() ? "maxBubbles" : "key");
    result.set("lastSeed", console.seed());
  }
  result.set("seeds", s.totalSectors);
  val list = val::array();
  for (size_t i = 0; i < bubbles->size(); ++i) {
    const tools::FoundBubble& b = (*bubbles)[i];
    val bubble = val::object();
    bubble.set("interior", b.interior);
    bubble.set("sectors", numbers(b.sectors));
    bubble.set("entrances", numbers(b.entrances));
    list.set(i, bubble);
  }
  result.set("bubbles", list);
  return result;
}

}  // namespace
}  // namespace bubblefinder::web

EMSCRIPTEN_BINDINGS(bubblefinder) {
  using namespace bubblefinder::web;
  emscripten::class_<Map>("Map").function("sectors", &Map::sectors).function("warps", &Map::warps);
  const auto raw = emscripten::allow_raw_pointers();
  emscripten::function("mapFromBinarySectorFile", &mapFromBinarySectorFile, raw);
  emscripten::function("mapFromPlotData", &mapFromPlotData, raw);
  emscripten::function("mapFromWarps", &mapFromWarps, raw);
  emscripten::function("mapFromTwoWayLinks", &mapFromTwoWayLinks, raw);
  emscripten::function("generateMap", &generateMap, raw);
  emscripten::function(
      "lastMessage", +[] { return lastMessage(); });
  emscripten::function("checkOptions", &checkOptions);
  emscripten::function("search", &search, raw);
}
