// The benchmark suite: the whole call and each of its phases on generated
// maps of 1,000, 10,000 and 65,535 sectors, the filter over large found
// lists, and the binary sector file. bench/run builds it and prints the table.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bubbles/bubble_list.h"
#include "entry/bubble_finder.h"
#include "entry/switches.h"
#include "heap_meter.h"
#include "map_generator.h"
#include "platform/console.h"
#include "platform/files.h"
#include "search/bubble_search.h"
#include "search/one_way_marks.h"
#include "search_work.h"
#include "sectors/binary_sector_file.h"
#include "sectors/host_import.h"

namespace bubblefinder::bench {
namespace {

constexpr uint32_t kLargest = 65535;
constexpr uint32_t kSizes[] = {1000, 10000, kLargest};
constexpr uint64_t kMapSeed = 1;
constexpr double kMiB = 1024.0 * 1024.0;

struct Setting {
  std::string label;
  std::vector<std::string> switches;
  bool largestOnly = false;
};

const std::vector<Setting>& allSettings() {
  static const std::vector<Setting> settings = {
      {"defaults", {}},
      {"-e3", {"-e3"}},
      {"-e3 -z2.5", {"-e3", "-z2.5"}},
      {"-t", {"-t"}},
      {"-f", {"-f"}},
      {"-g -e3", {"-g", "-e3"}},
      {"-x200 -e5", {"-x200", "-e5"}, true},
  };
  return settings;
}

// The host's array for a generated map of each size, made once.
const std::vector<unsigned char>& hostRecords(uint32_t sectors) {
  static std::map<uint32_t, std::vector<unsigned char>> records;
  auto [at, made] = records.try_emplace(sectors);
  if (made) at->second = tools::toHostRecords(tools::generateMap({sectors, kMapSeed}));
  return at->second;
}

// An argument vector as a host passes it: the program name, the sector
// count, the found-list capacity and the setting's switches.
class CallArguments {
 public:
  CallArguments(uint32_t sectors, uint32_t maxBubbles, const std::vector<std::string>& switches)
      : strings_{"bubble-finder", "-n" + std::to_string(sectors), "-r" + std::to_string(maxBubbles)} {
    strings_.insert(strings_.end(), switches.begin(), switches.end());
    for (const std::string& s : strings_) pointers_.push_back(s.c_str());
  }
  // The strings stay where they are: pointers_ points into them.
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  int argc() const { return static_cast<int>(pointers_.size()); }
  const char* const* argv() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<const char*> pointers_;
};

SectorMap loadedMap(uint32_t sectors) {
  SectorMap map;
  if (!map.resize(static_cast<uint16_t>(sectors))) throw std::bad_alloc();
  if (!importHostSectors(map, hostRecords(sectors).data(), static_cast<uint16_t>(sectors)).ok()) {
    throw std::runtime_error("the generated map does not load");
  }
  return map;
}

// One search case (a map size, the switches, a found-list capacity) and what
// its phases hand on to each other: the loaded and marked map, the found
// list, the filtered list, the work counted. Made once per case, at the
// first benchmark that needs it, and kept where it is (bubbles point into
// `limits`).
class SearchCase {
 public:
  SearchCase(uint32_t sectors, uint32_t maxBubbles, const std::vector<std::string>& switches)
      : arguments_(sectors, maxBubbles, switches), map_(loadedMap(sectors)) {
    RunOptions options;
    if (!applySwitches(arguments_.argc(), arguments_.argv(), settings_, options).ok() ||
        !checkBubbleSettings(settings_).ok()) {
      throw std::runtime_error("the benchmark's switches are rejected");
    }
    limits_ = bubbleLimits(settings_);
    markOneWayWarps(map_, settings_.totalSectors);
  }

  const CallArguments& arguments() const { return arguments_; }
  const SearchSettings& settings() const { return settings_; }
  const BubbleLimits& limits() const { return limits_; }
  const SectorMap& map() const { return map_; }
  SectorMap& map() { return map_; }

  BubbleList search() const {
    BubbleList found(settings_.maxBubbles);
    BubbleSearch(map_, settings_, limits_, console_).searchBubbles(found);
    return found;
  }
  const BubbleList& found() {
    if (!found_) found_.emplace(search());
    return *found_;
  }
  void keepFound(BubbleList found) { found_.emplace(std::move(found)); }
  const BubbleList& filtered() {
    if (!filtered_) {
      BubbleList filtered(settings_.maxBubbles);
      found().filterInto(filtered);
      filtered_.emplace(std::move(filtered));
    }
    return *filtered_;
  }
  void keepFiltered(BubbleList filtered) { filtered_.emplace(std::move(filtered)); }
  const SearchWork& work() {
    if (!work_) work_ = countSearchWork(map_, settings_);
    return *work_;
  }

 private:
  CallArguments arguments_;
  SearchSettings settings_;
  BubbleLimits limits_;
  SectorMap map_;
  mutable SilentConsole console_;
  std::optional<BubbleList> found_;
  std::optional<BubbleList> filtered_;
  std::optional<SearchWork> work_;
};

SearchCase& searchCase(uint32_t sectors, uint32_t maxBubbles, const std::vector<std::string>& switches) {
  static std::map<std::string, std::unique_ptr<SearchCase>> cases;
  std::string key = std::to_string(sectors) + "/" + std::to_string(maxBubbles);
  for (const std::string& s : switches) key += " " + s;
  std::unique_ptr<SearchCase>& slot = cases[key];
  if (!slot) slot = std::make_unique<SearchCase>(sectors, maxBubbles, switches);
  return *slot;
}

constexpr uint32_t kUnlimited = 1000000;

// Measures the heap a piece of work needs beyond what was held before it.
class HeapPeak {
 public:
  HeapPeak() : before_(heapInUse()) {}
  void start() { resetHeapPeak(); }
  void stop() { most_ = std::max(most_, heapPeak() - before_); }
  double mebibytes() const { return static_cast<double>(most_) / kMiB; }

 private:
  size_t before_;
  size_t most_ = 0;
};

double processPeakMebibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB;
}

void reportWork(benchmark::State& state, SearchCase& c) {
  const SearchWork& work = c.work();
  state.counters["candidates"] = static_cast<double>(work.candidates);
  state.counters["expansions"] = static_cast<double>(work.expansions);
  state.counters["snapshots"] = static_cast<double>(work.snapshots);
  state.counters["found"] = static_cast<double>(c.found().size());
  if (work.recorded != c.found().size()) {
    state.SkipWithError("the work count disagrees with the search's found list");
  }
}

void finish(benchmark::State& state, const HeapPeak& heap) {
  state.counters["heap_MiB"] = heap.mebibytes();
  state.counters["rss_MiB"] = processPeakMebibytes();
}

// --- The phases of a call ----------------------------------------------------

void loadPhase(benchmark::State& state, uint32_t sectors) {
  const std::vector<unsigned char>& records = hostRecords(sectors);
  const auto n = static_cast<uint16_t>(sectors);
  HeapPeak heap;
  for (auto _ : state) {
    heap.start();
    SectorMap map;
    const bool loaded = map.resize(n) && importHostSectors(map, records.data(), n).ok();
    heap.stop();
    benchmark::DoNotOptimize(loaded);
  }
  finish(state, heap);
}

// The preparation pass and the search, as the run calls them.
void searchPhase(benchmark::State& state, uint32_t sectors, const Setting& setting) {
  SearchCase& c = searchCase(sectors, kUnlimited, setting.switches);
  HeapPeak heap;
  std::optional<BubbleList> last;
  for (auto _ : state) {
    last.reset();
    heap.start();
    markOneWayWarps(c.map(), c.settings().totalSectors);
    last.emplace(c.search());
    heap.stop();
  }
  c.keepFound(std::move(*last));
  reportWork(state, c);
  finish(state, heap);
}

void filterPhase(benchmark::State& state, SearchCase& c) {
  const BubbleList& found = c.found();
  HeapPeak heap;
  std::optional<BubbleList> last;
  for (auto _ : state) {
    last.reset();
    heap.start();
    last.emplace(c.settings().maxBubbles);
    found.filterInto(*last);
    heap.stop();
  }
  state.counters["found"] = static_cast<double>(found.size());
  state.counters["kept"] = static_cast<double>(last->size());
  c.keepFiltered(std::move(*last));
  finish(state, heap);
}

void textPhase(benchmark::State& state, SearchCase& c) {
  const BubbleList& filtered = c.filtered();
  HeapPeak heap;
  size_t bytes = 0;
  for (auto _ : state) {
    heap.start();
    const std::string text = filtered.resultText();
    heap.stop();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["kept"] = static_cast<double>(filtered.size());
  state.counters["text_bytes"] = static_cast<double>(bytes);
  finish(state, heap);
}

// The whole call as a host makes it: switches, load from the host records,
// preparation, search, filter and text. The counters come after the timed
// calls and from the work count alone, so that a process running only this
// benchmark has the memory of the calls as its peak.
void wholeCall(benchmark::State& state, uint32_t sectors, const Setting& setting) {
  const CallArguments arguments(sectors, kUnlimited, setting.switches);
  const std::vector<unsigned char>& records = hostRecords(sectors);
  SilentConsole console;
  HeapPeak heap;
  BubbleFinder finder(console);
  std::string text;
  for (auto _ : state) {
    text.clear();
    text.shrink_to_fit();
    heap.start();
    text = finder.run(arguments.argc(), arguments.argv(), records.data());
    heap.stop();
  }
  finish(state, heap);
  const SearchWork& work = searchCase(sectors, kUnlimited, setting.switches).work();
  state.counters["candidates"] = static_cast<double>(work.candidates);
  state.counters["expansions"] = static_cast<double>(work.expansions);
  state.counters["found"] = static_cast<double>(work.recorded);
  state.counters["kept"] = static_cast<double>(std::count(text.begin(), text.end(), ';'));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

// --- The filter over large found lists ---------------------------------------

// The first `count` bubbles that the search with "-x200 -e5" finds on the
// largest map: a found list of that size as the search really makes it.
void filterFound(benchmark::State& state, uint32_t count) {
  filterPhase(state, searchCase(kLargest, count, {"-x200", "-e5"}));
}

// --- The binary sector file ----------------------------------------------------

// A file in the temporary directory, removed when the program ends.
const std::string& sectorFilePath() {
  struct File {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("bubblefinder-bench-" + std::to_string(getpid()) + ".bsf"))
                           .string();
    ~File() { std::remove(path.c_str()); }
  };
  static const File file;
  return file.path;
}

bool writeSectorFile(const SectorMap& map, uint16_t sectors, Console& console) {
  FileHandle file(std::fopen(sectorFilePath().c_str(), "wb"));
  return file && writeBinarySectorFile(map, file.get(), sectors, console).ok();
}

void sectorFileWrite(benchmark::State& state) {
  const SectorMap map = loadedMap(kLargest);
  SilentConsole console;
  for (auto _ : state) {
    if (!writeSectorFile(map, kLargest, console)) state.SkipWithError("cannot write the file");
  }
}

void sectorFileRead(benchmark::State& state) {
  SilentConsole console;
  if (!writeSectorFile(loadedMap(kLargest), kLargest, console)) {
    state.SkipWithError("cannot write the file");
    return;
  }
  for (auto _ : state) {
    SectorMap map;
    const FileHandle file = openForReading(sectorFilePath(), true);
    const bool read = file && readBinaryHeader(file.get()) == kLargest && map.resize(kLargest) &&
                      readBinarySectorFile(map, file.get(), kLargest, console).ok();
    if (!read) state.SkipWithError("cannot read the file");
  }
}

// A whole call that reads the file of "-b" and writes it back, searching
// nothing: the store a host keeps between runs. Its replacement of the file
// syncs it to the disk.
void sectorFileStore(benchmark::State& state) {
  SilentConsole console;
  if (!writeSectorFile(loadedMap(kLargest), kLargest, console)) {
    state.SkipWithError("cannot write the file");
    return;
  }
  const CallArguments arguments(kLargest, kUnlimited, {"-b" + sectorFilePath(), "-u"});
  BubbleFinder finder(console);
  for (auto _ : state) {
    if (finder.run(arguments.argc(), arguments.argv(), nullptr) != " ") {
      state.SkipWithError("the store call failed");
    }
  }
}

// Every benchmark runs for at least this long, and at least once.
constexpr double kMinSeconds = 0.5;

benchmark::internal::Benchmark* configured(benchmark::internal::Benchmark* b) {
  return b->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds)->UseRealTime();
}

void registerAll() {
  for (uint32_t sectors : kSizes) {
    const std::string size = std::to_string(sectors);
    configured(benchmark::RegisterBenchmark(("Load/" + size).c_str(), loadPhase, sectors));
    for (const Setting& setting : allSettings()) {
      if (setting.largestOnly && sectors != kLargest) continue;
      const std::string name = size + "/" + setting.label;
      configured(benchmark::RegisterBenchmark(("Search/" + name).c_str(), searchPhase, sectors,
                                              setting));
      configured(benchmark::RegisterBenchmark(
          ("Filter/" + name).c_str(), [sectors, &setting](benchmark::State& state) {
            filterPhase(state, searchCase(sectors, kUnlimited, setting.switches));
          }));
      configured(benchmark::RegisterBenchmark(
          ("Text/" + name).c_str(), [sectors, &setting](benchmark::State& state) {
            textPhase(state, searchCase(sectors, kUnlimited, setting.switches));
          }));
      configured(benchmark::RegisterBenchmark(("Call/" + name).c_str(), wholeCall, sectors,
                                              setting));
    }
  }
  for (uint32_t count : {10000u, 100000u}) {
    configured(benchmark::RegisterBenchmark(("FilterFound/" + std::to_string(count)).c_str(),
                                            filterFound, count));
  }
  configured(benchmark::RegisterBenchmark("SectorFile/Write/65535", sectorFileWrite));
  configured(benchmark::RegisterBenchmark("SectorFile/Read/65535", sectorFileRead));
  configured(benchmark::RegisterBenchmark("SectorFile/Store -b -u/65535", sectorFileStore));
}

}  // namespace
}  // namespace bubblefinder::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bubblefinder::bench::registerAll();
  benchmark::AddCustomContext("map_seed", std::to_string(bubblefinder::bench::kMapSeed));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
