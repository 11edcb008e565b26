#include "command_line.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace bubblefinder::tools {
namespace {

constexpr std::array<std::pair<std::string_view, OutputFormat>, 6> kFormats = {{
    {"raw", OutputFormat::kRaw},
    {"table", OutputFormat::kTable},
    {"json", OutputFormat::kJson},
    {"dot", OutputFormat::kDot},
    {"svg", OutputFormat::kSvg},
    {"png", OutputFormat::kPng},
}};

// The letter of a library switch ("-x" or "/x", either case), or 0.
char switchLetter(std::string_view entry) {
  if (entry.size() < 2 || (entry[0] != '-' && entry[0] != '/')) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(entry[1])));
}

bool takesValue(std::string_view option) {
  return option == "--format" || option == "--output" || option == "--edges" ||
         option == "--bubble";
}

std::string applyValue(std::string_view option, std::string value, ToolOptions& options) {
  if (option == "--format") {
    const std::optional<OutputFormat> format = formatNamed(value);
    if (!format) return "unknown format \"" + value + "\" (raw, table, json, dot, svg or png)";
    options.format = *format;
    return {};
  }
  if (option == "--bubble") {
    size_t number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (error != std::errc() || stop != end || number == 0) {
      return "--bubble needs a bubble number from 1, not \"" + value + "\"";
    }
    options.bubble = number;
    return {};
  }
  if (value.empty()) return "option " + std::string(option) + " needs a file name";
  (option == "--output" ? options.outputPath : options.edgesPath) = std::move(value);
  return {};
}

}  // namespace

std::optional<OutputFormat> formatNamed(std::string_view name) {
  for (const auto& [formatText, format] : kFormats) {
    if (formatText == name) return format;
  }
  return std::nullopt;
}

std::string formatName(OutputFormat format) {
  for (const auto& [formatText, known] : kFormats) {
    if (known == format) return std::string(formatText);
  }
  return {};
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  ToolOptions& options = line.options;
  bool switchesOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (switchesOnly || !arg.starts_with("--")) {
      options.switches.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      switchesOnly = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (name == "--help" || name == "--version") {
      if (equals != std::string_view::npos) {
        line.error = "option " + std::string(name) + " takes no value";
        return line;
      }
      (name == "--help" ? options.help : options.version) = true;
      continue;
    }
    if (!takesValue(name)) {
      line.error = "unknown option " + std::string(name);
      return line;
    }
    std::string value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      line.error = "option " + std::string(name) + " needs a value";
      return line;
    }
    line.error = applyValue(name, std::move(value), options);
    if (!line.error.empty()) return line;
  }
  if (options.bubble != 0 && options.format == OutputFormat::kRaw) {
    line.error = "--bubble needs a --format other than raw, which is the library's text whole";
  }
  return line;
}

bool givesSectorCount(const std::vector<std::string>& switches) {
  for (const std::string& entry : switches) {
    if (switchLetter(entry) == 'n') return true;
  }
  return false;
}

std::string hintFor(const std::string& libraryMessage, const std::vector<std::string>& switches) {
  if (!libraryMessage.starts_with("ERROR: Invalid parameter: ")) return {};
  for (const std::string& entry : switches) {
    const char letter = switchLetter(entry);
    if (entry.size() == 2 && (letter == 'b' || letter == 'c' || letter == 'w')) {
      return "a file name goes right behind its switch, without a blank: " + entry + "map.bsf";
    }
  }
  return {};
}

std::string usageText() {
  return R"(Usage: bubble-finder [OPTION]... SWITCH...
Finds bubbles in a sector map with the Bubble Finder library. The switches
are the library's own, passed on unchanged: bubble-finder -m6 -e2 -cmap.bsf

Options:
  --edges FILE     add the warps of a "from to" list (-n: its largest sector)
  --format FORMAT  raw (the library's text, the default), table, json, dot,
                   or svg and png (through Graphviz's dot)
  --output FILE    write to FILE instead of standard output
  --bubble N       show only the N-th bubble of the result (not with raw)
  --help, --version

Switches (each value right behind its letter; defaults in brackets):
  -m<n> minimum interior sectors (5)      -x<n> maximum sectors (50)
  -n<n> number of sectors 1..65535 (1000) -e<n> maximum entrances 1..50 (1)
  -z<x> entrance multiplier 2..1000 (2.0) -r<n> maximum bubbles (1024)
  -t single-neighbour seeding   -a explored flags only   -f one-way entries
  -g preallocate bubble arrays  -u load and save only, no search
  -b<file> binary sector file, read if present and rewritten every run
  -c<file> sector data file (binary sector format), read only
  -w<file> plot data text file of plotted courses
  -s<text>, -o<text> accepted and ignored   -h, -? this help
Progress goes to standard error when standard output is not a terminal.
The space bar stops a long search; what was found until then is shown.
)";
}

}  // namespace bubblefinder::tools
