// bubble-finder: runs the library's search on a map from the command line
// and shows the result as the library's text, a table, JSON or a picture.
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
#include "bubblefinder/bubblefinder.h"
#include "command_line.h"
#include "dot_graph.h"
#include "edge_list.h"
#include "entry/bubble_finder.h"
#include "graphviz.h"
#include "json_format.h"
#include "line_ending_console.h"
#include "platform/console.h"
#include "result_text.h"
#include "table_format.h"
#include "terminal_guard.h"

namespace bubblefinder::tools {
namespace {

constexpr int kFailure = 1;     // the library or an input or output failed
constexpr int kUsageError = 2;  // the tool's own options are wrong
constexpr size_t kProblemsShown = 10;

void complain(const std::string& text) { std::fprintf(stderr, "bubble-finder: %s\n", text.c_str()); }

// The edge list of `path` ("-" for standard input); every bad line goes to
// standard error, and nothing comes back when there is one.
std::optional<EdgeList> loadEdgeList(const std::string& path) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path);
    if (!file) {
      complain("cannot read edge list " + path + ": " + std::strerror(errno));
      return std::nullopt;
    }
    in = &file;
  }
  EdgeListParse parse = parseEdgeList(*in);
  if (in->bad()) {
    complain("cannot read edge list " + path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  const std::string name = path == "-" ? "<stdin>" : path;
  for (size_t i = 0; i < parse.problems.size() && i < kProblemsShown; ++i) {
    std::fprintf(stderr, "%s:%zu: %s\n", name.c_str(), parse.problems[i].line,
                 parse.problems[i].problem.c_str());
  }
  if (parse.problems.size() > kProblemsShown) {
    std::fprintf(stderr, "%s: %zu more bad lines\n", name.c_str(),
                 parse.problems.size() - kProblemsShown);
  }
  if (!parse.problems.empty()) return std::nullopt;
  return std::move(parse.edges);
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
std::string showResult(const std::string& text, BubbleFinder& finder,
                       const ToolOptions& options, const std::vector<std::string>& switches) {
  if (options.format == OutputFormat::kRaw) return writeOutput(text + "\n", options.outputPath);
  std::optional<std::vector<FoundBubble>> bubbles = parseResultText(text);
  if (!bubbles) return "the library gave a result of unknown shape: " + text;
  if (options.bubble != 0) {
    if (options.bubble > bubbles->size()) {
      return "there is no bubble " + std::to_string(options.bubble) + "; the result holds " +
             std::to_string(bubbles->size());
    }
    bubbles = std::vector<FoundBubble>{(*bubbles)[options.bubble - 1]};
  }
  const bool oneWayEntryMode = finder.settings().oneWayEntryMode != 0;
  switch (options.format) {
    case OutputFormat::kTable:
      return writeOutput(formatTable(*bubbles), options.outputPath);
    case OutputFormat::kJson:
      return writeOutput(formatJson(*bubbles, finder.settings(), switches), options.outputPath);
    case OutputFormat::kDot:
      return writeOutput(formatDot(*bubbles, finder.map(), oneWayEntryMode), options.outputPath);
    default:
      return renderWithDot(formatDot(*bubbles, finder.map(), oneWayEntryMode),
                           formatName(options.format), options.outputPath);
  }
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
  const bool picture = options.format == OutputFormat::kSvg || options.format == OutputFormat::kPng;
  if (picture && !dotOnPath()) {
    complain(missingDotMessage(formatName(options.format)));
    return kFailure;
  }
  if (options.format == OutputFormat::kPng && options.outputPath.empty() && isatty(STDOUT_FILENO)) {
    complain("not writing a PNG picture to a terminal; give --output FILE");
    return kUsageError;
  }

  // The records cover every sector a header could ask for, so that a file
  // named by -c or -b never makes the library read past them.
  std::vector<std::string> switches = options.switches;
  std::vector<unsigned char> records;
  if (!options.edgesPath.empty()) {
    const std::optional<EdgeList> edges = loadEdgeList(options.edgesPath);
    if (!edges) return kFailure;
    if (!givesSectorCount(switches) && edges->largestSector() > 0) {
      switches.push_back("-n" + std::to_string(edges->largestSector()));
    }
    records = edges->hostRecords(EdgeList::kMaxSector);
  } else {
    records.resize(size_t{EdgeList::kMaxSector} * BUBBLEFINDER_HOST_RECORD_SIZE);
  }

  // The search holds the terminal in single-key mode; ^C must not leave it so.
  const TerminalGuard terminal;
  // Progress stays off standard output unless that is a terminal, so that
  // redirected output holds the result alone.
  StdioConsole console(isatty(STDOUT_FILENO) ? stdout : stderr);
  LineEndingConsole lineEnding(console);
  BubbleFinder finder(lineEnding);
  std::vector<const char*> args = {argv[0]};
  for (const std::string& s : switches) args.push_back(s.c_str());
  const std::string text = finder.run(static_cast<int>(args.size()), args.data(), records.data());
  lineEnding.endLine();

  if (text == OptionError("", kHelpShown)) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (text.empty() || text.front() != ' ') {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (const std::string hint = hintFor(text, switches); !hint.empty()) complain(hint);
    return kFailure;
  }
  if (const std::string problem = showResult(text, finder, options, switches); !problem.empty()) {
    complain(problem);
    return kFailure;
  }
  return 0;
}

}  // namespace
}  // namespace bubblefinder::tools

int main(int argc, char** argv) { return bubblefinder::tools::run(argc, argv); }
