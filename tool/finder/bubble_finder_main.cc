// bubble-finder: runs the library's search on a map from the command line
// and shows the result as the library's text, a table, JSON, CSV, a summary
// or a picture.
#include <unistd.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "base/numbers.h"
#include "bubblefinder/bubblefinder.h"
#include "command_line/command_line.h"
#include "command_line/explanation.h"
#include "command_line/switch_values.h"
#include "common/gone_reader.h"
#include "entry/bubble_finder.h"
#include "formats/csv_format.h"
#include "formats/edge_list.h"
#include "formats/found_bubbles.h"
#include "formats/json_format.h"
#include "formats/neighbourhood.h"
#include "formats/ordered_text.h"
#include "formats/raw_format.h"
#include "formats/result_view.h"
#include "formats/summary_format.h"
#include "formats/table_format.h"
#include "html/html_format.h"
#include "interface/program_run.h"
#include "pictures/dot_graph.h"
#include "pictures/graphviz.h"
#include "platform/console.h"
#include "run/run_watch.h"
#include "run/terminal_guard.h"
#include "run/usable_cpus.h"

namespace bubblefinder::tools {
namespace {

constexpr int kFailure = 1;     // the library or an input or output failed
constexpr int kUsageError = 2;  // the tool's own options are wrong
constexpr int kIncomplete = 3;  // the search stopped before its last seed
constexpr size_t kProblemsShown = 10;
constexpr size_t kCrowdedShown = 10;
// More bubbles than Graphviz draws in a few seconds.
constexpr size_t kMostPictureBubbles = 200;
// A PNG picture is scaled down to at most 8,000 pixels on its longer side
// (83.33 inches at 96 dots per inch), which common image viewers open; dot
// only ever shrinks a drawing to this size, never enlarges it.
const std::vector<std::string> kPngSize = {"-Gsize=83.33,83.33", "-Gdpi=96"};

void complain(const std::string& text) {
  std::fprintf(stderr, "bubble-finder: %s\n", text.c_str());
}

// The first bytes of a file, to tell a binary file from a list.
std::string startOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string start(16, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<size_t>(file.gcount()));
  return start;
}

// Reads the edge list of `path` ("-" for standard input) into `edges`;
// every bad line goes to standard error, and false comes back when there is
// one.
bool loadEdgeList(const std::string& path, bool twoWay, EdgeList& edges, ProgressLine& progress) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) {
      progress.clear();
      complain("cannot read edge list " + path + ": " + std::strerror(errno));
      return false;
    }
    in = &file;
  }
  const std::vector<EdgeListProblem> problems = readEdgeList(*in, twoWay, edges);
  if (in->bad()) {
    progress.clear();
    complain("cannot read edge list " + path + ": " + std::strerror(errno));
    return false;
  }
  if (problems.empty()) return true;
  progress.clear();
  const std::string name = path == "-" ? "<stdin>" : path;
  for (size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) {
    std::fprintf(stderr, "%s:%zu: %s\n", name.c_str(), problems[i].line,
                 problems[i].problem.c_str());
  }
  if (problems.size() > kProblemsShown) {
    std::fprintf(stderr, "%s: %zu more bad lines\n", name.c_str(),
                 problems.size() - kProblemsShown);
  }
  if (path != "-" && looksBinary(startOf(path))) {
    complain(path + " looks like a binary sector file, not an edge list; -c reads those: -c" +
             path);
  }
  return false;
}

// The sectors given more than six warps, each once, for the user.
std::string crowdedList(const std::vector<SectorCount>& crowded) {
  std::string list;
  for (size_t i = 0; i < crowded.size() && i < kCrowdedShown; ++i) {
    list += (i == 0 ? "sector " : ", sector ") + std::to_string(crowded[i].sector) + " has " +
            std::to_string(crowded[i].warps);
  }
  if (crowded.size() > kCrowdedShown) {
    list += " and " + withSeparators(crowded.size() - kCrowdedShown) + " more sectors";
  }
  return list;
}

// Whether a file switch of the library names a file, so that the map has a
// source besides the edge list.
bool namesMapFile(const std::vector<std::string>& switches) {
  for (const std::string& entry : switches) {
    const char letter = switchLetter(entry);
    if ((letter == 'b' || letter == 'c' || letter == 'w') && entry.size() > 2) return true;
  }
  return false;
}

// Writes what `write` gives its sink to the file, or to standard output
// when the path is empty; what went wrong, if anything. A reader of standard
// output that went away ends the program as it ends Unix tools.
// `exactBytes`: no line-end translation on Windows, whose standard output
// would turn the CR LF of a CSV line into CR CR LF.
std::string writeOutput(const std::function<bool(const TextSink&)>& write, const std::string& path,
                        bool exactBytes = false) {
#if defined(_WIN32)
  if (exactBytes && path.empty()) _setmode(_fileno(stdout), _O_BINARY);
#else
  (void)exactBytes;
#endif
  std::FILE* out = path.empty() ? stdout : std::fopen(path.c_str(), "wb");
  if (out == nullptr) return "cannot write " + path + ": " + std::strerror(errno);
  const bool written = write([out](std::string_view piece) {
    return std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
  });
  const bool closed = path.empty() ? std::fflush(out) == 0 : std::fclose(out) == 0;
  if (written && closed) return {};
  if (path.empty() && readerGone(errno)) endForGoneReader();
  return "cannot write " + (path.empty() ? std::string("standard output") : path) + ": " +
         std::strerror(errno);
}

std::string writeOutput(const std::string& text, const std::string& path) {
  return writeOutput([&text](const TextSink& sink) { return sink(text); }, path);
}

// The output of a successful run in the chosen format; for svg and png the
// picture is written by dot itself. What went wrong, if anything.
std::string showResult(Result&& result, const BubbleFinder& finder, ResultView& view,
                       const ToolOptions& options) {
  if (options.format == OutputFormat::kRaw) {
    return writeOutput(
        [&](const TextSink& sink) { return writeRaw(result.bubbles, view.threads, sink); },
        options.outputPath);
  }
  view.total = result.bubbles.size();
  Choice choice = chooseBubbles(foundBubblesOf(std::move(result.bubbles)), options);
  if (!choice.error.empty()) return choice.error;
  const bool oneWayEntryMode = view.settings.oneWayEntryMode != 0;
  findEntrances(choice.bubbles, finder.map(), oneWayEntryMode, view.threads);
  view.bubbles = std::move(choice.bubbles);
  view.shownLine = std::move(choice.shownLine);
  const auto streamed = [&view](bool (*write)(const ResultView&, unsigned, const TextSink&)) {
    return [&view, write](const TextSink& sink) { return write(view, view.threads, sink); };
  };
  switch (options.format) {
    case OutputFormat::kTable: return writeOutput(streamed(writeTable), options.outputPath);
    case OutputFormat::kJson: return writeOutput(streamed(writeJson), options.outputPath);
    case OutputFormat::kCsv: return writeOutput(streamed(writeCsv), options.outputPath, true);
    case OutputFormat::kSummary: return writeOutput(formatSummary(view), options.outputPath);
    case OutputFormat::kHtml:
      return writeOutput(formatHtml(view, finder.map(), webPage()), options.outputPath);
    default: break;
  }
  if (view.bubbles.size() > kMostPictureBubbles) {
    const std::string many = withSeparators(view.bubbles.size()) +
                             " bubbles make a picture that takes Graphviz long to draw and "
                             "viewers cannot open; choose some with --bubble N, --sector S or "
                             "--limit N (" +
                             std::to_string(kMostPictureBubbles) +
                             " or fewer), or use --format html, which shows a whole map";
    if (options.format != OutputFormat::kDot) return many;
    if (!options.quiet) complain("warning: " + many);
  }
  const std::string dot = formatDot(view.bubbles, finder.map(), oneWayEntryMode, view.stopLine());
  if (options.format == OutputFormat::kDot) return writeOutput(dot, options.outputPath);
  const std::string failed =
      renderWithDot(dot, formatName(options.format), options.outputPath,
                    options.format == OutputFormat::kPng ? kPngSize : std::vector<std::string>{});
  if (failed == kDotReaderGone) endForGoneReader();
  return failed;
}

// A "-n" switch that a sector file's header replaced, said as a note.
std::string replacedSectorCount(const std::vector<std::string>& typed, uint16_t inForce) {
  for (const std::string& entry : typed) {
    if (switchLetter(entry) != 'n') continue;
    const auto given = static_cast<uint16_t>(parseDecimalInteger(entry.substr(2)));
    if (given == inForce) return {};
    return "note: " + entry + " was replaced by the " + withSeparators(inForce) +
           " sectors of a sector file's header";
  }
  return {};
}

int run(int argc, char** argv) {
  const CommandLine line = parseCommandLine(argc, argv);
  if (!line.error.empty()) {
    complain(line.error + "\nTry 'bubble-finder --help'.");
    return kUsageError;
  }
  const ToolOptions& options = line.options;
  if (options.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts("bubble-finder " BUBBLEFINDER_VERSION);
    return 0;
  }
  if (isPicture(options.format) && !dotOnPath()) {
    complain(missingDotMessage(formatName(options.format)));
    return kFailure;
  }
  if (options.format == OutputFormat::kHtml && webPage().empty()) {
    complain(missingPageMessage());
    return kFailure;
  }
  if (options.format == OutputFormat::kPng && options.outputPath.empty() && isatty(STDOUT_FILENO)) {
    complain("not writing a PNG picture to a terminal; give --output FILE");
    return kUsageError;
  }
  const std::vector<std::string> warnings = valueWarnings(options.switches);
  for (const std::string& warning : warnings) {
    if (options.strict) {
      complain(warning + " (refused with --strict)");
    } else if (!options.quiet) {
      complain("warning: " + warning);
    }
  }
  if (options.strict && !warnings.empty()) return kUsageError;

  // The search holds the terminal in single-key mode; ^C must not leave it so.
  const TerminalGuard terminal;
  // Standard output holds the result alone. The tool's progress and the
  // library's counters show on standard error, and only when that is a
  // terminal and --quiet is not given: a log or a pipe gets neither.
  const bool shown = !options.quiet && isatty(STDERR_FILENO);
  ProgressLine progress(stderr, shown);
  ToolConsole console(stderr, shown);
  BubbleFinder finder(console);
  RunWatch watch(console, finder.settings(), progress);
  finder.setConsole(watch);
  watch.startLoading();

  std::vector<std::string> switches = options.switches;
  std::string addedSectorCount;
  std::string addedMaxSectors;
  const bool mapFile = namesMapFile(switches);
  EdgeList edges;
  for (const std::string& path : options.edgesPaths) {
    if (!loadEdgeList(path, options.twoWay, edges, progress)) return kFailure;
  }
  if (!options.edgesPaths.empty()) {
    progress.clear();
    const std::string lists = options.edgesPaths.size() == 1
                                  ? "the edge list " + options.edgesPaths.front()
                                  : "the edge lists";
    if (edges.warpCount() == 0) {
      const std::string empty = "no warps read from " + lists;
      if (!mapFile) {
        complain(empty + "; it holds one warp \"from to\" per line");
        return kFailure;
      }
      if (!options.quiet) complain("warning: " + empty);
    }
    const std::vector<SectorCount> crowded = edges.crowdedSectors();
    if (!crowded.empty() && !options.dropExtraWarps) {
      complain(lists + " gives " + withSeparators(crowded.size()) +
               (crowded.size() == 1 ? " sector" : " sectors") +
               " more than the 6 outgoing warps a sector may have: " + crowdedList(crowded) +
               "; --drop-extra-warps keeps the first six of each and drops the rest");
      return kFailure;
    }
    if (!crowded.empty() && !options.quiet) {
      complain("warning: dropped " + withSeparators(edges.extraWarps()) +
               " warps beyond the sixth of their sector (" + crowdedList(crowded) +
               "); the bubbles are those of a changed map");
    }
    if (!options.twoWay && edges.warpCount() > 0 && !edges.anyWarpBack() && !options.quiet) {
      complain("note: no warp of " + lists +
               " has a warp back; if each line is a two-way link, give --two-way");
    }
    if (!givesSwitch(switches, 'n') && edges.largestSector() > 0) {
      addedSectorCount = "-n" + std::to_string(edges.largestSector());
      switches.push_back(addedSectorCount);
    }
    // The default -x50 fails the bubble check on a map of fewer sectors.
    const uint32_t sectors = givesSwitch(switches, 'n')
                                 ? parseDecimalInteger(lastSwitch(switches, 'n').substr(2)) & 0xFFFF
                                 : 0;
    if (!givesSwitch(switches, 'x') && !mapFile && sectors > 0 &&
        sectors < SearchSettings{}.maxSectors) {
      addedMaxSectors = "-x" + std::to_string(sectors);
      switches.push_back(addedMaxSectors);
      if (!options.quiet) {
        complain("note: added " + addedMaxSectors + " for the " + std::to_string(sectors) +
                 " sectors of " + lists + " (the default -x50 is more); give -x to choose");
      }
    }
  }

  // The library's run on the tool's threads, with the console the tool
  // gives it. The edges go into the map as the host's records of them
  // would, every sector of the map explored; with no list, none but that.
  BubbleFinder::Sources sources;
  sources.loadLast = [&edges](SectorMap& map, uint16_t totalSectors) {
    return edges.addTo(map, totalSectors);
  };
  const unsigned threads = options.threads != 0 ? options.threads : usableCpus();
  // The formats write their text from the bubbles, the raw format too,
  // and count the interiors from the sectors and the entrances.
  Expected<Result> found = runSwitches(finder, switches, std::move(sources), threads, Control{},
                                       {.text = false, .interiors = false});
  watch.endRun();

  if (!found) {
    const std::string& message = found.error().message;
    if (found.error().code == ErrorCode::kHelpShown) {
      std::fputs(usageText().c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    const FailedRun failed{switches, addedSectorCount, finder.settings(), addedMaxSectors};
    if (const std::string why = explainFailure(message, failed); !why.empty()) complain(why);
    return kFailure;
  }
  // The library ran its switches and found them good; on no map at all its
  // answer says nothing.
  if (options.edgesPaths.empty() && !mapFile) {
    complain(
        "there is no map to search: give one with --edges FILE (a list of \"from to\" warps), "
        "-cFILE (a binary sector file), -bFILE (a store, read and rewritten) or -wFILE (plot "
        "data); see --help");
    return kUsageError;
  }
  if (const std::string note =
          replacedSectorCount(options.switches, finder.settings().totalSectors);
      !note.empty() && !options.quiet) {
    complain(note);
  }
  ResultView view;
  view.outcome = watch.outcome();
  view.settings = finder.settings();
  view.switches = switches;
  view.threads = threads;
  if (options.dropExtraWarps) {
    view.droppedWarps = edges.extraWarps();
    for (const SectorCount& sector : edges.crowdedSectors()) {
      view.droppedFrom.push_back({sector.sector, sector.warps - EdgeList::kMaxWarps});
    }
  }
  if (const std::string problem = showResult(std::move(found).value(), finder, view, options);
      !problem.empty()) {
    complain(problem);
    return kFailure;
  }
  if (!view.outcome.complete()) {
    if (!options.quiet) complain(view.stopLine());
    return kIncomplete;
  }
  return 0;
}

}  // namespace
}  // namespace bubblefinder::tools

int main(int argc, char** argv) { return bubblefinder::tools::run(argc, argv); }
