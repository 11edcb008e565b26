// The benchmark suite: the whole call and each of its phases on generated
// universes of 1,000, 10,000 and 65,535 sectors and road networks of 33,000
// and 65,535, the call with a terminal on standard input and as the first of
// a process, the filter over large found lists, and the binary sector file.
// bench/run builds it and prints the table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bubblefinder/finder.h"
#include "bubbles/bubble_list.h"
#include "entry/bubble_finder.h"
#include "entry/switches.h"
#include "formats/edge_list.h"
#include "heap_meter.h"
#include "interface/parallel_ranges.h"
#include "map_generator.h"
#include "platform/console.h"
#include "platform/files.h"
#include "result_digest.h"
#include "search/bubble_search.h"
#include "search/one_way_marks.h"
#include "search/search_graph.h"
#include "search_work.h"
#include "sectors/binary_sector_file.h"
#include "sectors/host_import.h"

namespace bubblefinder::bench {
namespace {

constexpr uint32_t kLargest = 65535;
constexpr uint64_t kMapSeed = 1;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr uint32_t kUnlimited = 1000000;

using tools::MapKind;

// One generated map: its kind and size. Universes are named by their size,
// road networks "roads-" and towns "town-" and their size.
struct MapChoice {
  MapKind kind;
  uint32_t sectors;

  std::string label() const {
    const char* prefix = kind == MapKind::roads ? "roads-" : kind == MapKind::town ? "town-" : "";
    return prefix + std::to_string(sectors);
  }
};

struct Setting {
  std::string label;
  std::vector<std::string> switches;
  // Only on the map of this many sectors; 0: on every map of its kind.
  uint32_t onlySectors = 0;
  // The found list's capacity, "-r": room for every bubble.
  uint32_t maxBubbles = kUnlimited;
};

const std::vector<MapChoice>& allMaps() {
  static const std::vector<MapChoice> maps = {
      {MapKind::universe, 1000}, {MapKind::universe, 10000}, {MapKind::universe, kLargest},
      {MapKind::roads, 33000},   {MapKind::roads, kLargest}, {MapKind::town, 33000}};
  return maps;
}

const std::vector<Setting>& settingsFor(MapKind kind) {
  static const std::vector<Setting> universe = {
      {"defaults", {}},
      {"-e3", {"-e3"}},
      {"-e3 -z2.5", {"-e3", "-z2.5"}},
      {"-t", {"-t"}},
      {"-f", {"-f"}},
      {"-g -e3", {"-g", "-e3"}},
      {"-x200 -e5", {"-x200", "-e5"}, kLargest},
  };
  // Large size limits, and the many nested snapshots of long chains.
  static const std::vector<Setting> roads = {
      {"-e1 -x20000", {"-e1", "-x20000"}},
      {"-e3 -x20000", {"-e3", "-x20000"}},
      {"-e50 -x1000 -m2", {"-e50", "-x1000", "-m2"}, 33000, 10000000},
  };
  // Growths from beside the pockets that run to the size limit.
  static const std::vector<Setting> town = {
      {"-e3 -x20000", {"-e3", "-x20000"}},
      {"-e2 -x20000", {"-e2", "-x20000"}},
  };
  return kind == MapKind::roads ? roads : kind == MapKind::town ? town : universe;
}

// The host's array for each generated map, made once.
const std::vector<unsigned char>& hostRecords(const MapChoice& choice) {
  static std::map<std::string, std::vector<unsigned char>> records;
  auto [at, made] = records.try_emplace(choice.label());
  if (made) {
    at->second = tools::toHostRecords(tools::generateMap({choice.sectors, kMapSeed, choice.kind}));
  }
  return at->second;
}

// An argument vector as a host passes it: the program name, the sector
// count, the found-list capacity and the setting's switches.
class CallArguments {
 public:
  CallArguments(uint32_t sectors, uint32_t maxBubbles, const std::vector<std::string>& switches)
      : strings_{"bubble-finder", "-n" + std::to_string(sectors),
                 "-r" + std::to_string(maxBubbles)} {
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

SectorMap loadedMap(const MapChoice& choice) {
  SectorMap map;
  const auto sectors = static_cast<uint16_t>(choice.sectors);
  if (!map.resize(sectors)) throw std::bad_alloc();
  if (!importHostSectors(map, hostRecords(choice).data(), sectors).ok()) {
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
  SearchCase(const MapChoice& choice, uint32_t maxBubbles, const std::vector<std::string>& switches)
      : arguments_(choice.sectors, maxBubbles, switches), map_(loadedMap(choice)) {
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
    BubbleSearch search(map_, settings_, limits_, console_);
    search.searchBubbles(found);
    growths_ = growthCounts(search);
    return found;
  }
  // What the library's last search did with its candidates.
  const GrowthCounts& growths() const { return growths_; }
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
  mutable GrowthCounts growths_;
};

SearchCase& searchCase(const MapChoice& choice, uint32_t maxBubbles,
                       const std::vector<std::string>& switches) {
  static std::map<std::string, std::unique_ptr<SearchCase>> cases;
  std::string key = choice.label() + "/" + std::to_string(maxBubbles);
  for (const std::string& s : switches) key += " " + s;
  std::unique_ptr<SearchCase>& slot = cases[key];
  if (!slot) slot = std::make_unique<SearchCase>(choice, maxBubbles, switches);
  return *slot;
}

SearchCase& searchCase(const MapChoice& choice, const Setting& setting) {
  return searchCase(choice, setting.maxBubbles, setting.switches);
}

// The name of a case in the benchmarks' names and in the table of expected
// results: "65535/-e3", "roads-33000/-e1 -x20000".
std::string caseName(const MapChoice& choice, const Setting& setting) {
  return choice.label() + "/" + setting.label;
}

// Fails the benchmark unless the result text is the one the case must give,
// so that no benchmark passes by doing less work; shows its length and
// hash.
void checkResult(benchmark::State& state, const std::string& name, const std::string& text) {
  const ResultDigest digest = digestOf(text);
  state.counters["text_bytes"] = static_cast<double>(digest.bytes);
  state.SetLabel(describe(digest));
  const std::optional<ResultDigest> expected = expectedResult(name);
  if (!expected) {
    state.SkipWithError(
        ("no expected result for " + name + "; this run gave " + describe(digest)).c_str());
  } else if (*expected != digest) {
    state.SkipWithError(
        ("the result of " + name + " is " + describe(digest) + ", not " + describe(*expected))
            .c_str());
  }
}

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
  state.counters["long_growths"] = static_cast<double>(work.longGrowths);
  state.counters["long_expansions"] = static_cast<double>(work.longGrowthExpansions);
  state.counters["long_after_snapshot"] =
      static_cast<double>(work.longGrowthExpansionsAfterSnapshot);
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

void loadPhase(benchmark::State& state, const MapChoice& choice) {
  const std::vector<unsigned char>& records = hostRecords(choice);
  const auto n = static_cast<uint16_t>(choice.sectors);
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
void searchPhase(benchmark::State& state, const MapChoice& choice, const Setting& setting) {
  SearchCase& c = searchCase(choice, setting);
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
  state.counters["skipped"] = static_cast<double>(c.growths().skipped);
  state.counters["left_early"] = static_cast<double>(c.growths().leftEarly);
  state.counters["grown"] = static_cast<double>(c.growths().grown);
  finish(state, heap);
}

// The filter on the calling thread, or through `runner`.
void filterPhase(benchmark::State& state, SearchCase& c, const std::string& name,
                 const RangeRunner& runner = {}) {
  const BubbleList& found = c.found();
  HeapPeak heap;
  std::optional<BubbleList> last;
  for (auto _ : state) {
    last.reset();
    heap.start();
    last.emplace(c.settings().maxBubbles);
    found.filterInto(*last, runner);
    heap.stop();
  }
  state.counters["found"] = static_cast<double>(found.size());
  state.counters["kept"] = static_cast<double>(last->size());
  checkResult(state, name, last->resultText());
  c.keepFiltered(std::move(*last));
  finish(state, heap);
}

void textPhase(benchmark::State& state, SearchCase& c, const std::string& name) {
  const BubbleList& filtered = c.filtered();
  HeapPeak heap;
  std::string text;
  for (auto _ : state) {
    text.clear();
    text.shrink_to_fit();
    heap.start();
    text = filtered.resultText();
    heap.stop();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["kept"] = static_cast<double>(filtered.size());
  checkResult(state, name, text);
  finish(state, heap);
}

// The counters of a whole call, from the work count alone, taken after the
// timed calls, so that a process running only this benchmark has the memory
// of the calls as its peak.
void reportCall(benchmark::State& state, const MapChoice& choice, const Setting& setting,
                const std::string& text) {
  const SearchWork& work = searchCase(choice, setting).work();
  state.counters["candidates"] = static_cast<double>(work.candidates);
  state.counters["expansions"] = static_cast<double>(work.expansions);
  state.counters["found"] = static_cast<double>(work.recorded);
  state.counters["kept"] = static_cast<double>(std::count(text.begin(), text.end(), ';'));
  checkResult(state, caseName(choice, setting), text);
}

// The whole call as a host makes it: switches, load from the host records,
// preparation, search, filter and text.
void timeCalls(benchmark::State& state, const MapChoice& choice, const Setting& setting,
               Console& console) {
  const CallArguments arguments(choice.sectors, setting.maxBubbles, setting.switches);
  const std::vector<unsigned char>& records = hostRecords(choice);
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
  reportCall(state, choice, setting, text);
}

void wholeCall(benchmark::State& state, const MapChoice& choice, const Setting& setting) {
  SilentConsole console;
  timeCalls(state, choice, setting, console);
}

// Standard input replaced by a new pseudo-terminal for the life of the
// object, as for a host started from a terminal; put back on destruction.
// Nothing is ever typed on it.
class TerminalOnStandardInput {
 public:
  TerminalOnStandardInput() {
    controller_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0) return;
    const char* name = ptsname(controller_);
    const int terminal = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
    if (terminal < 0) return;
    saved_ = dup(STDIN_FILENO);
    if (saved_ >= 0) dup2(terminal, STDIN_FILENO);
    close(terminal);
  }
  ~TerminalOnStandardInput() {
    if (saved_ >= 0) {
      dup2(saved_, STDIN_FILENO);
      close(saved_);
    }
    if (controller_ >= 0) close(controller_);
  }
  TerminalOnStandardInput(const TerminalOnStandardInput&) = delete;
  TerminalOnStandardInput& operator=(const TerminalOnStandardInput&) = delete;

  bool ok() const { return saved_ >= 0 && isatty(STDIN_FILENO) != 0; }

 private:
  int controller_ = -1;
  int saved_ = -1;
};

// The whole call with the process's own console, whose standard input is a
// terminal: the search's key check polls it. What the call writes goes to
// the null device.
void terminalCall(benchmark::State& state, const MapChoice& choice, const Setting& setting) {
  const TerminalOnStandardInput terminal;
  const FileHandle out(std::fopen("/dev/null", "w"));
  if (!terminal.ok() || !out) {
    state.SkipWithError("no pseudo-terminal for standard input");
    return;
  }
  StdioConsole console(out.get());
  timeCalls(state, choice, setting, console);
}

// Finds a case by its name, for a process of its own.
std::optional<std::pair<MapChoice, Setting>> caseNamed(const std::string& name) {
  for (const MapChoice& choice : allMaps()) {
    for (const Setting& setting : settingsFor(choice.kind)) {
      if (caseName(choice, setting) == name) return std::pair(choice, setting);
    }
  }
  return std::nullopt;
}

// The option with which the suite's program makes one first call itself.
constexpr std::string_view kFirstCallOption = "--first-call";

// In a process of its own, once the host records are made: the times of its
// first and second calls in milliseconds and the digest of the first's
// result, on one line. The second call, in the same process, is what the
// first is compared with: a call of the benchmark loop runs in a process
// that has already run other benchmarks.
int runFirstCall(const std::string& name) {
  const auto found = caseNamed(name);
  if (!found) return 2;
  const auto& [choice, setting] = *found;
  const CallArguments arguments(choice.sectors, setting.maxBubbles, setting.switches);
  const std::vector<unsigned char>& records = hostRecords(choice);
  SilentConsole console;
  BubbleFinder finder(console);
  auto timedCall = [&](std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    text = finder.run(arguments.argc(), arguments.argv(), records.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  std::string text;
  std::string secondText;
  const double first = timedCall(text);
  const double second = timedCall(secondText);
  if (secondText != text) return 3;
  const ResultDigest digest = digestOf(text);
  std::printf("%.6f %.6f %zu %llu\n", first, second, digest.bytes,
              static_cast<unsigned long long>(digest.hash));
  return 0;
}

// The first call of a process: each iteration starts this program anew for
// two calls and takes the time of the first. The counter first_vs_second is
// the median over the iterations of the first call's time over the second's.
void firstCall(benchmark::State& state, const MapChoice& choice, const Setting& setting) {
  const std::string name = caseName(choice, setting);
  std::string command = "'";
  command += std::filesystem::read_symlink("/proc/self/exe").string();
  command += "' ";
  command += kFirstCallOption;
  command += " '";
  command += name;
  command += "'";
  ResultDigest digest;
  std::vector<double> ratios;
  for (auto _ : state) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> child(popen(command.c_str(), "r"),
                                                                pclose);
    double first = 0;
    double second = 0;
    unsigned long long hash = 0;
    if (!child ||
        std::fscanf(child.get(), "%lf %lf %zu %llu", &first, &second, &digest.bytes, &hash) != 4) {
      state.SkipWithError("the process of the first call failed");
      return;
    }
    digest.hash = hash;
    state.SetIterationTime(first / 1000.0);
    ratios.push_back(first / second);
  }
  std::sort(ratios.begin(), ratios.end());
  if (!ratios.empty()) state.counters["first_vs_second"] = ratios[ratios.size() / 2];
  const std::optional<ResultDigest> expected = expectedResult(name);
  state.SetLabel(describe(digest));
  if (!expected || *expected != digest) {
    state.SkipWithError(("the first call of " + name + " gave " + describe(digest)).c_str());
  }
}

// --- The filter over large found lists ---------------------------------------

// The first `count` bubbles that the search with "-x200 -e5" finds on the
// largest map: a found list of that size as the search really makes it.
void filterFound(benchmark::State& state, uint32_t count) {
  filterPhase(state, searchCase({MapKind::universe, kLargest}, count, {"-x200", "-e5"}),
              "FilterFound/" + std::to_string(count));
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

const MapChoice kLargestUniverse{MapKind::universe, kLargest};

void sectorFileWrite(benchmark::State& state) {
  const SectorMap map = loadedMap(kLargestUniverse);
  SilentConsole console;
  for (auto _ : state) {
    if (!writeSectorFile(map, kLargest, console)) state.SkipWithError("cannot write the file");
  }
}

void sectorFileRead(benchmark::State& state) {
  SilentConsole console;
  if (!writeSectorFile(loadedMap(kLargestUniverse), kLargest, console)) {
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
  if (!writeSectorFile(loadedMap(kLargestUniverse), kLargest, console)) {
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

// The whole call of a program that owns its process, through the C++
// interface on `threads` threads, with the host's records of the map: the
// same work as the one-thread call beside it, spread over the threads.
void threadedCall(benchmark::State& state, const MapChoice& choice, const Setting& setting,
                  unsigned threads) {
  Map map;
  map.hostRecords = hostRecords(choice);
  map.sectorCount = static_cast<int>(choice.sectors);
  Options options;
  options.threads = threads;
  options.maxBubbles = setting.maxBubbles;
  for (const std::string& entry : setting.switches) {
    const int value = std::atoi(entry.c_str() + 2);
    switch (entry[1]) {
      case 'e': options.maxEntrances = value; break;
      case 'x': options.maxSectors = value; break;
      default: state.SkipWithError(("no option for " + entry).c_str()); return;
    }
  }
  HeapPeak heap;
  std::string text;
  for (auto _ : state) {
    heap.start();
    const Expected<Result> found = findBubbles(map, options);
    heap.stop();
    if (!found) {
      state.SkipWithError(found.error().message.c_str());
      return;
    }
    text = found.value().text;
  }
  finish(state, heap);
  state.counters["threads"] = threads;
  reportCall(state, choice, setting, text);
}

// --- Loading the map as a process's later runs do -------------------------------

// The file of "-c" read into a map kept from one run to the next, as a run
// after a process's first reads it: resize() and the records, the time to
// read the map's bytes (SectorFile/Read makes its map afresh each time).
void sectorFileLoad(benchmark::State& state) {
  SilentConsole console;
  if (!writeSectorFile(loadedMap(kLargestUniverse), kLargest, console)) {
    state.SkipWithError("cannot write the file");
    return;
  }
  SectorMap map;
  for (auto _ : state) {
    const FileHandle file = openForReading(sectorFilePath(), true);
    const bool read = file && readBinaryHeader(file.get()) == kLargest && map.resize(kLargest) &&
                      readBinarySectorFile(map, file.get(), kLargest, console).ok();
    if (!read) state.SkipWithError("cannot read the file");
  }
}

// The file of "-c" read as SectorFile/Read (a map made afresh) or
// SectorFile/Load (a map kept) do, with the map's resize by ranges on
// `threads` threads kept as a program's call keeps them.
void sectorFileInRanges(benchmark::State& state, unsigned threads, bool afresh) {
  SilentConsole console;
  if (!writeSectorFile(loadedMap(kLargestUniverse), kLargest, console)) {
    state.SkipWithError("cannot write the file");
    return;
  }
  RangeThreads kept(threads);
  const RangeRunner runner = kept.runner();
  std::optional<SectorMap> map(std::in_place);
  for (auto _ : state) {
    if (afresh) map.emplace();
    const FileHandle file = openForReading(sectorFilePath(), true);
    const bool read = file && readBinaryHeader(file.get()) == kLargest &&
                      map->resize(kLargest, runner) &&
                      readBinarySectorFile(*map, file.get(), kLargest, console).ok();
    if (!read) state.SkipWithError("cannot read the file");
  }
  state.counters["threads"] = threads;
}

// An edge list of the generated roads of 33,000 sectors, a line "from to" per
// warp, in a shuffled order as a list exported from elsewhere has.
const std::string& roadEdgeList() {
  static const std::string text = [] {
    const std::vector<tools::GeneratedSector> map =
        tools::generateMap({33000, kMapSeed, MapKind::roads});
    std::vector<std::string> lines;
    for (size_t i = 0; i < map.size(); ++i) {
      for (size_t k = 0; k < map[i].warpCount; ++k) {
        lines.push_back(std::to_string(i + 1) + " " + std::to_string(map[i].warps[k]) + "\n");
      }
    }
    std::shuffle(lines.begin(), lines.end(), std::mt19937(static_cast<unsigned>(kMapSeed)));
    std::string joined;
    for (const std::string& line : lines) joined += line;
    return joined;
  }();
  return text;
}

// The tool's load of an edge list, its file's bytes already read: the lines
// into the tool's list, and the list into a map kept from one run to the
// next.
void edgeListLoad(benchmark::State& state) {
  const std::string& text = roadEdgeList();
  SectorMap map;
  for (auto _ : state) {
    std::istringstream in(text);
    tools::EdgeList edges;
    const bool loaded = tools::readEdgeList(in, false, edges).empty() &&
                        map.resize(edges.largestSector()) &&
                        edges.addTo(map, edges.largestSector()).ok();
    if (!loaded) state.SkipWithError("the edge list does not load");
  }
  state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}

// The search graph alone, as the search on one thread builds it, or with
// its passes over independent sectors on `threads` threads, as the
// interface's ranges run them (threads started for each pass included).
void graphBuild(benchmark::State& state, const MapChoice& choice, unsigned threads) {
  SectorMap map = loadedMap(choice);
  const auto n = static_cast<uint16_t>(choice.sectors);
  markOneWayWarps(map, n);
  SearchSettings settings;
  settings.totalSectors = n;
  const RangeRunner runner = threads > 1 ? rangesInParallel(threads) : RangeRunner{};
  HeapPeak heap;
  for (auto _ : state) {
    heap.start();
    const SearchGraph graph(map, settings, runner);
    heap.stop();
    benchmark::DoNotOptimize(graph.record(Place{1}));
  }
  finish(state, heap);
}

// The filter on threads kept for it, as a call on several threads runs it.
void filterOnThreads(benchmark::State& state, const MapChoice& choice, const Setting& setting,
                     unsigned threads) {
  RangeThreads kept(threads);
  const RangeRunner runner = kept.runner();
  filterPhase(state, searchCase(choice, setting), caseName(choice, setting), runner);
}

// Every benchmark runs for at least this long, and at least once.
constexpr double kMinSeconds = 0.5;

benchmark::internal::Benchmark* configured(benchmark::internal::Benchmark* b) {
  return b->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds)->UseRealTime();
}

// The same for a benchmark that takes the times its iterations report.
benchmark::internal::Benchmark* manuallyTimed(benchmark::internal::Benchmark* b) {
  return b->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds)->UseManualTime();
}

void registerAll() {
  for (const MapChoice& choice : allMaps()) {
    configured(benchmark::RegisterBenchmark(("Load/" + choice.label()).c_str(), loadPhase, choice));
    for (const Setting& setting : settingsFor(choice.kind)) {
      if (setting.onlySectors != 0 && choice.sectors != setting.onlySectors) continue;
      const std::string name = caseName(choice, setting);
      configured(
          benchmark::RegisterBenchmark(("Search/" + name).c_str(), searchPhase, choice, setting));
      configured(benchmark::RegisterBenchmark(
          ("Filter/" + name).c_str(), [choice, &setting, name](benchmark::State& state) {
            filterPhase(state, searchCase(choice, setting), name);
          }));
      configured(benchmark::RegisterBenchmark(("Text/" + name).c_str(),
                                              [choice, &setting, name](benchmark::State& state) {
                                                textPhase(state, searchCase(choice, setting), name);
                                              }));
      configured(
          benchmark::RegisterBenchmark(("Call/" + name).c_str(), wholeCall, choice, setting));
    }
  }
  const std::vector<Setting>& universe = settingsFor(MapKind::universe);
  const Setting& defaults = universe[0];
  const Setting& threeEntrances = universe[1];
  configured(benchmark::RegisterBenchmark("TerminalCall/65535/defaults", terminalCall,
                                          kLargestUniverse, defaults));
  for (const Setting* setting : {&defaults, &threeEntrances}) {
    manuallyTimed(benchmark::RegisterBenchmark(("FirstCall/65535/" + setting->label).c_str(),
                                               firstCall, kLargestUniverse, *setting));
  }
  for (uint32_t count : {10000u, 100000u}) {
    configured(benchmark::RegisterBenchmark(("FilterFound/" + std::to_string(count)).c_str(),
                                            filterFound, count));
  }
  // The largest universe and road map on 1, 2, 4 and 8 threads.
  const Setting& roadsThreeEntrances = settingsFor(MapKind::roads)[1];
  for (const auto& [choice, setting] :
       {std::pair{kLargestUniverse, &threeEntrances},
        std::pair{MapChoice{MapKind::roads, kLargest}, &roadsThreeEntrances}}) {
    for (const unsigned threads : {1u, 2u, 4u, 8u}) {
      configured(benchmark::RegisterBenchmark(
          ("Threads/" + caseName(choice, *setting) + "/" + std::to_string(threads)).c_str(),
          threadedCall, choice, *setting, threads));
    }
  }
  configured(benchmark::RegisterBenchmark("SectorFile/Write/65535", sectorFileWrite));
  configured(benchmark::RegisterBenchmark("SectorFile/Read/65535", sectorFileRead));
  configured(benchmark::RegisterBenchmark("SectorFile/Store -b -u/65535", sectorFileStore));

  configured(benchmark::RegisterBenchmark("SectorFile/Load/65535", sectorFileLoad));
  configured(benchmark::RegisterBenchmark("EdgeList/Load/roads-33000", edgeListLoad));
  // The search graph's build on the largest maps, on one thread and more.
  for (const MapChoice& choice : {kLargestUniverse, MapChoice{MapKind::roads, kLargest}}) {
    for (const unsigned threads : {1u, 8u}) {
      const std::string name = "Graph/" + choice.label() + "/" + std::to_string(threads) +
                               (threads == 1 ? " thread" : " threads");
      configured(benchmark::RegisterBenchmark(name.c_str(), graphBuild, choice, threads));
    }
  }
  // The sector file's read and load with their work by ranges on threads.
  for (const unsigned threads : {2u, 8u}) {
    for (const bool afresh : {true, false}) {
      const std::string name = std::string("SectorFile/") + (afresh ? "Read" : "Load") + "/65535/" +
                               std::to_string(threads) + " threads";
      configured(benchmark::RegisterBenchmark(name.c_str(), sectorFileInRanges, threads, afresh));
    }
  }
  // The filter of the largest universe's "-e3" list on 2 and 8 threads.
  for (const unsigned threads : {2u, 8u}) {
    configured(benchmark::RegisterBenchmark(
        ("FilterOnThreads/" + caseName(kLargestUniverse, threeEntrances) + "/" +
         std::to_string(threads) + " threads")
            .c_str(),
        filterOnThreads, kLargestUniverse, threeEntrances, threads));
  }
}

}  // namespace
}  // namespace bubblefinder::bench

int main(int argc, char** argv) {
  if (argc == 3 && argv[1] == bubblefinder::bench::kFirstCallOption) {
    return bubblefinder::bench::runFirstCall(argv[2]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bubblefinder::bench::registerAll();
  benchmark::AddCustomContext("map_seed", std::to_string(bubblefinder::bench::kMapSeed));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
