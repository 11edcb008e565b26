// The tool's command line: its own long options, and the library's switches,
// which it passes on unchanged.
#ifndef BUBBLEFINDER_TOOL_COMMAND_LINE_H_
#define BUBBLEFINDER_TOOL_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bubblefinder::tools {

enum class OutputFormat { kRaw, kTable, kJson, kDot, kSvg, kPng };

std::optional<OutputFormat> formatNamed(std::string_view name);
std::string formatName(OutputFormat format);

struct ToolOptions {
  std::vector<std::string> switches;  // the library's, in the order given
  OutputFormat format = OutputFormat::kRaw;
  std::string outputPath;  // empty: standard output
  std::string edgesPath;   // empty: no edge list
  size_t bubble = 0;       // the one bubble to show, from 1; 0: all
  bool help = false;
  bool version = false;
};

// The options, or what is wrong with the command line.
struct CommandLine {
  ToolOptions options;
  std::string error;
};

// Every argument that begins with "--" is one of the tool's options, with
// its value in the next argument or behind "="; a lone "--" passes all that
// follows to the library. Every other argument is a switch of the library.
CommandLine parseCommandLine(int argc, const char* const* argv);

// Whether the switches set the number of sectors ("-n" or "/n").
bool givesSectorCount(const std::vector<std::string>& switches);

// A hint for a library message that a common slip explains, else empty: the
// file name of "-c FILE" must follow the switch without a blank.
std::string hintFor(const std::string& libraryMessage, const std::vector<std::string>& switches);

// The --help text: the tool's options and the library's switch table.
std::string usageText();

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_COMMAND_LINE_H_
