// bubble-finder: runs the library's search on a map from the command line
// and shows the result as the library's text, a table, JSON, CSV, a summary
// or a picture.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/numbers.h"
#include "bubblefinder/bubblefinder.h"
#include "command_line.h"
#include "csv_format.h"
#include "dot_graph.h"
#include "edge_list.h"
#include "entry/bubble_finder.h"
#include "explanation.h"
#include "found_bubbles.h"
#include "graphviz.h"
#include "interface/program_run.h"
#include "json_format.h"
#include "neighbourhood.h"
#include "platform/console.h"
#include "result_view.h"
#include "run_watch.h"
#include "sectors/host_import.h"
#include "summary_format.h"
#include "switch_values.h"
#include "table_format.h"
#include "terminal_guard.h"

namespace bubblefinder::tools {
namespace {

constexpr int kFailure = 1;     // the library or an input or output failed
constexpr int kUsageError = 2;  // the tool's own options are wrong
constexpr int kIncomplete = 3;  // the search stopped before its last seed
constexpr size_t kProblemsShown = 10;
// More bubbles than Graphviz draws in a few seconds.
constexpr size_t kMostPictureBubbles = 200;

void complain(const std::string& text) {
  std::fprintf(stderr, "bubble-finder: %s\n", text.c_str());
}

// The edge list of `path` ("-" for standard input); every bad line goes to
// standard error, and nothing comes back when there is one.
std::optional<EdgeList> loadEdgeList(const std::string& path, ProgressLine& progress) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path);
    if (!file) {
      progress.clear();
      complain("cannot read edge list " + path + ": " + std::strerror(errno));
      return std::nullopt;
    }
    in = &file;
  }
  EdgeListParse parse = parseEdgeList(*in);
  if (in->bad()) {
    progress.clear();
    complain("cannot read edge list " + path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  if (parse.problems.empty()) return std::move(parse.edges);
  progress.clear();
  const std::string name = path == "-" ? "<stdin>" : path;
  for (size_t i = 0; i < parse.problems.size() && i < kProblemsShown; ++i) {
    std::fprintf(stderr, "%s:%zu: %s\n", name.c_str(), parse.problems[i].line,
                 parse.problems[i].problem.c_str());
  }
  if (parse.problems.size() > kProblemsShown) {
    std::fprintf(stderr, "%s: %zu more bad lines\n", name.c_str(),
                 parse.problems.size() - kProblemsShown);
  }
  return std::nullopt;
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

// Writes the text to the file, or to standard output when the path is empty;
// what went wrong, if anything.
std::string writeOutput(const std::string& text, const std::string& path) {
  std::FILE* out = path.empty() ? stdout : std::fopen(path.c_str(), "wb");
  if (out == nullptr) return "cannot write " + path + ": " + std::strerror(errno);
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool closed = path.empty() ? std::fflush(out) == 0 : std::fclose(out) == 0;
  if (written && closed) return {};
  return "cannot write " + (path.empty() ? std::string("standard output") : path) + ": " +
         std::strerror(errno);
}

// The output of a successful run in the chosen format; for svg and png the
// picture is written by dot itself. What went wrong, if anything.
std::string showResult(const Result& result, const BubbleFinder& finder, ResultView& view,
                       const ToolOptions& options) {
  if (options.format == OutputFormat::kRaw) {
    return writeOutput(result.text + "\n", options.outputPath);
  }
  const std::vector<FoundBubble> bubbles = foundBubblesOf(result.bubbles);
  Choice choice = chooseBubbles(bubbles, options);
  if (!choice.error.empty()) return choice.error;
  const bool oneWayEntryMode = view.settings.oneWayEntryMode != 0;
  findEntrances(choice.bubbles, finder.map(), oneWayEntryMode);
  view.total = bubbles.size();
  view.bubbles = std::move(choice.bubbles);
  view.shownLine = std::move(choice.shownLine);
  switch (options.format) {
    case OutputFormat::kTable: return writeOutput(formatTable(view), options.outputPath);
    case OutputFormat::kJson: return writeOutput(formatJson(view), options.outputPath);
    case OutputFormat::kCsv: return writeOutput(formatCsv(view), options.outputPath);
    case OutputFormat::kSummary: return writeOutput(formatSummary(view), options.outputPath);
    default: break;
  }
  if (view.bubbles.size() > kMostPictureBubbles) {
    const std::string many = withSeparators(view.bubbles.size()) +
                             " bubbles make a picture that takes Graphviz long to draw; choose "
                             "some with --bubble N, --sector S or --limit N (" +
                             std::to_string(kMostPictureBubbles) + " or fewer)";
    if (options.format != OutputFormat::kDot) return many;
    if (!options.quiet) complain("warning: " + many);
  }
  const std::string dot = formatDot(view.bubbles, finder.map(), oneWayEntryMode, view.stopLine());
  if (options.format == OutputFormat::kDot) return writeOutput(dot, options.outputPath);
  return renderWithDot(dot, formatName(options.format), options.outputPath);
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
  // The library's progress stays off standard output unless that is a
  // terminal, so that redirected output holds the result alone; the tool's
  // own shows on standard error, and only when that is a terminal.
  ProgressLine progress(stderr, !options.quiet && isatty(STDERR_FILENO));
  StdioConsole console(isatty(STDOUT_FILENO) ? stdout : stderr);
  BubbleFinder finder(console);
  RunWatch watch(console, finder.settings(), progress);
  finder.setConsole(watch);
  watch.startLoading();

  // The records cover every sector a header could ask for, so that a file
  // named by -c or -b never makes the library read past them.
  std::vector<std::string> switches = options.switches;
  std::string addedSectorCount;
  std::vector<unsigned char> records;
  if (!options.edgesPath.empty()) {
    const std::optional<EdgeList> edges = loadEdgeList(options.edgesPath, progress);
    if (!edges) return kFailure;
    if (edges->warpCount() == 0) {
      progress.clear();
      const std::string empty = "no warps read from the edge list " + options.edgesPath;
      if (!namesMapFile(switches)) {
        complain(empty + "; it holds one warp \"from to\" per line");
        return kFailure;
      }
      if (!options.quiet) complain("warning: " + empty);
    }
    if (!givesSectorCount(switches) && edges->largestSector() > 0) {
      addedSectorCount = "-n" + std::to_string(edges->largestSector());
      switches.push_back(addedSectorCount);
    }
    records = edges->hostRecords(EdgeList::kMaxSector);
  } else {
    records.resize(size_t{EdgeList::kMaxSector} * BUBBLEFINDER_HOST_RECORD_SIZE);
  }

  // The library's run on the tool's threads (0: one per core), with the
  // console the tool gives it.
  BubbleFinder::Sources sources;
  sources.loadLast = [&records](SectorMap& map, uint16_t totalSectors) {
    return importHostSectors(map, records.data(), totalSectors);
  };
  const Expected<Result> found =
      runSwitches(finder, switches, std::move(sources), options.threads, Control{});
  watch.endRun();

  if (!found) {
    const std::string& message = found.error().message;
    if (found.error().code == ErrorCode::kHelpShown) {
      std::fputs(usageText().c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    const FailedRun failed{switches, addedSectorCount, finder.settings()};
    if (const std::string why = explainFailure(message, failed); !why.empty()) complain(why);
    return kFailure;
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
  if (const std::string problem = showResult(found.value(), finder, view, options);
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
