// The tool's command line: its own long options, and the library's switches,
// which it passes on unchanged.
#ifndef BUBBLEFINDER_TOOL_COMMAND_LINE_H_
#define BUBBLEFINDER_TOOL_COMMAND_LINE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bubblefinder::tools {

enum class OutputFormat { kRaw, kTable, kJson, kCsv, kSummary, kDot, kSvg, kPng, kHtml };

std::optional<OutputFormat> formatNamed(std::string_view name);
std::string formatName(OutputFormat format);
// svg and png: the dot graph rendered by Graphviz.
bool isPicture(OutputFormat format);

struct ToolOptions {
  std::vector<std::string> switches;  // the library's, in the order given
  OutputFormat format = OutputFormat::kRaw;
  bool formatGiven = false;  // --format was given; else --bubble and friends imply table
  std::string outputPath;    // empty: standard output
  // The edge lists, read in order into one map; "-" is standard input.
  std::vector<std::string> edgesPaths;
  bool twoWay = false;          // each line of an edge list is a warp both ways
  bool dropExtraWarps = false;  // keep the first six warps of a sector, drop the rest
  size_t bubble = 0;            // the one bubble to show, from 1; 0: all
  uint16_t sector = 0;          // show only the bubbles holding it; 0: all
  size_t limit = 0;             // show at most this many bubbles; 0: all
  unsigned threads = 0;         // threads of the search; 0: one per CPU the process may use
  bool strict = false;          // a warning about a switch value is an error
  bool quiet = false;           // no progress, notes or warnings of the tool
  bool help = false;
  bool version = false;
};

// The options, or what is wrong with the command line.
struct CommandLine {
  ToolOptions options;
  std::string error;
};

// Every argument that begins with "--" is one of the tool's options, or a
// prefix that names one alone (--lim for --limit), with its value in the
// next argument or behind "="; a lone "--" passes all that follows to the
// library. "-q" and "-V" are --quiet and --version: the library has no such
// letters. Every other argument is a switch of the library.
// A file switch without its value ("-c") followed by any other argument is
// an error: the library would take that argument, a path such as
// "/tmp/map.bsf" included, for a switch of its own; so is a number switch
// without its value ("-m 6"), and "-o" in any form, which the library
// accepts and ignores where a user means an output file; so is an absolute path
// in the place of a switch whose value the library ignores ("/tmp/..." is
// "/t", "/home/..." help), and an option of the tool written with one dash
// ("-format").
CommandLine parseCommandLine(int argc, const char* const* argv);

// The letter of a library switch ("-x" or "/x", either case, in lower case),
// or 0 for an argument that does not begin with "-" or "/".
char switchLetter(std::string_view entry);

// Whether the switches set the number of sectors ("-n" or "/n").
bool givesSectorCount(const std::vector<std::string>& switches);
// Whether the switches hold one of this letter (lower case), and the last
// such entry, empty when there is none.
bool givesSwitch(const std::vector<std::string>& switches, char letter);
std::string lastSwitch(const std::vector<std::string>& switches, char letter);

// The --help text: the tool's options and the library's switch table.
std::string usageText();

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_COMMAND_LINE_H_
