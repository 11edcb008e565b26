/*
 * Turns the program's arguments into switches kept for the library and options of the tool, and
 * holds the help text about both. `parseCommandLine` sorts each argument into one of the two
 * kinds: switches are checked for common slips and stored as typed, options go through `setFlag`
 * or `applyValue`. The first mistake found ends the parse with a message in `error`, so the
 * options are fit to use only while `error` is empty. Rules that join several options are tested
 * after the last argument, whatever their order.
 */
#include "command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <utility>

namespace bubblefinder::tools {
namespace {

// Read in both directions, by `formatNamed` and `formatName`. The size must equal the number of
// rows: with a larger one the spare rows would hold an empty name, and "--format=" would be
// accepted.
constexpr std::array<std::pair<std::string_view, OutputFormat>, 9> kFormats = {{
    {"raw", OutputFormat::kRaw},
    {"table", OutputFormat::kTable},
    {"json", OutputFormat::kJson},
    {"csv", OutputFormat::kCsv},
    {"summary", OutputFormat::kSummary},
    {"dot", OutputFormat::kDot},
    {"svg", OutputFormat::kSvg},
    {"png", OutputFormat::kPng},
    {"html", OutputFormat::kHtml},
}};

constexpr size_t kMaxThreads = 256;

// Written by hand for the message about an unknown format, so a new row above needs its name here
// too.
constexpr std::string_view kFormatList = "raw, table, json, csv, summary, dot, svg, png or html";

// A name added here needs its own branch in `applyValue`, which treats a name it does not test for
// as --edges.
bool takesValue(std::string_view option) {
  return option == "--format" || option == "--output" || option == "--edges" ||
         option == "--bubble" || option == "--sector" || option == "--limit" ||
         option == "--threads";
}

bool isFlag(std::string_view option) {
  return option == "--help" || option == "--version" || option == "--strict" || option == "--quiet";
}

// A whole number from 1 to `largest`, with nothing around it.
std::optional<size_t> positive(const std::string& value, size_t largest) {
  size_t number = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  // from_chars takes no sign or leading blank for an unsigned number and stops at the first
  // character that is no digit: "12x" fails on `stop`, while "", "-3" and a number too large for
  // size_t fail on `error`. Zero is refused because the options use it for "not given".
  if (error != std::errc() || stop != end || number == 0 || number > largest) return std::nullopt;
  return number;
}

std::string applyValue(std::string_view option, std::string value, ToolOptions& options) {
  if (option == "--format") {
    const std::optional<OutputFormat> format = formatNamed(value);
    if (!format) return "unknown format \"" + value + "\" (" + std::string(kFormatList) + ")";
    options.format = *format;
    return {};
  }
  if (option == "--bubble") {
    // Zero means not given, and `positive` never yields it, so another value here comes from an
    // earlier --bubble.
    if (options.bubble != 0) return "--bubble is given twice; show one bubble, or all of them";
    const std::optional<size_t> number = positive(value, std::numeric_limits<size_t>::max());
    if (!number) return "--bubble needs a bubble number from 1, not \"" + value + "\"";
    options.bubble = *number;
    return {};
  }
  if (option == "--sector") {
    if (options.sector != 0) return "--sector is given twice";
    const std::optional<size_t> number = positive(value, 65535);
    if (!number) return "--sector needs a sector number from 1 to 65535, not \"" + value + "\"";
    options.sector = static_cast<uint16_t>(*number);
    return {};
  }
  if (option == "--threads") {
    const std::optional<size_t> number = positive(value, kMaxThreads);
    if (!number) {
      return "--threads needs a number of threads from 1 to " + std::to_string(kMaxThreads) +
             ", not \"" + value + "\"";
    }
    options.threads = static_cast<unsigned>(*number);
    return {};
  }
  if (option == "--limit") {
    const std::optional<size_t> number = positive(value, std::numeric_limits<size_t>::max());
    if (!number) return "--limit needs a number of bubbles from 1, not \"" + value + "\"";
    options.limit = *number;
    return {};
  }
  // An empty path already stands for standard output or for no edge list, so "--output=" has to be
  // refused here instead of passing for one of these.
  if (value.empty()) return "option " + std::string(option) + " needs a file name";
  if (option == "--output") {
    // "-" is standard output, as for --edges standard input.
    options.outputPath = value == "-" ? std::string() : std::move(value);
  } else {
    options.edgesPath = std::move(value);
  }
  return {};
}

void setFlag(std::string_view name, ToolOptions& options) {
  if (name == "--help") options.help = true;
  if (name == "--version") options.version = true;
  if (name == "--strict") options.strict = true;
  if (name == "--quiet") options.quiet = true;
}

// An absolute path given where a switch goes: "/tmp/map.bsf" reads as the
// switch "/t", whose value the library ignores, and "/home/..." as help. Only
// switches that ignore their value are taken for paths: "/wplots/a.txt"
// names the plot data file plots/a.txt.
bool isPathForSwitch(std::string_view entry) {
  constexpr std::string_view kValueIgnored = "tuafgh?so";
  // "/tmp/map.bsf" meets all the tests; "/t" has no second slash, and "/cmaps/a.bsf" fails on its
  // letter and stays a switch.
  return entry.size() > 2 && entry[0] == '/' && entry.find('/', 2) != std::string_view::npos &&
         kValueIgnored.find(switchLetter(entry)) != std::string_view::npos;
}

// The tool's option that an argument with one dash too few spells, such as
// "-format" or "-strict=": the library would read it as a switch of its own
// ("-f" with its value ignored, "-s"), or "-bubble=3" even as a store file
// "ubble=3" to write. Empty when it spells none.
std::string_view optionWithOneDash(std::string_view entry) {
  if (entry.size() < 3 || entry[0] != '-' || entry[1] == '-') return {};
  const std::string_view name = entry.substr(0, entry.find('='));
  for (std::string_view option :
       {"--format", "--output", "--edges", "--bubble", "--sector", "--limit", "--threads",
        "--strict", "--quiet", "--help", "--version"}) {
    // Dropping one dash from "--format" leaves "-format", which must equal the whole name before
    // "=": "-format=json" is caught, "-formats" goes on as a switch.
    if (option.substr(1) == name) return option;
  }
  return {};
}

bool isFileSwitch(std::string_view entry) {
  const char letter = switchLetter(entry);
  // Exactly two characters mean that no file name is attached: "-c" matches, "-cmap.bsf" does not.
  return entry.size() == 2 && (letter == 'b' || letter == 'c' || letter == 'w');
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

bool isPicture(OutputFormat format) {
  return format == OutputFormat::kSvg || format == OutputFormat::kPng;
}

// Gives the letter of a switch in lower case, so "-N200" and "/n200" both give 'n'; 0 says that
// the text is no switch, as for "map.bsf" or "-". The cast to unsigned char is needed because
// tolower is undefined for most negative values.
char switchLetter(std::string_view entry) {
  if (entry.size() < 2 || (entry[0] != '-' && entry[0] != '/')) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(entry[1])));
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  ToolOptions& options = line.options;
  bool switchesOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (switchesOnly || !arg.starts_with("--")) {
      // A file switch is stopped here if something follows it; as the last argument it is passed
      // on. This test and the one for paths also hold after a lone "--", the one for a missing
      // dash does not.
      if (isFileSwitch(arg) && i + 1 < argc) {
        line.error = std::string(arg) + " is followed by \"" + argv[i + 1] +
                     "\": a file name goes right behind its switch, without a blank, as in " +
                     std::string(arg) + argv[i + 1];
        return line;
      }
      if (const std::string_view option = optionWithOneDash(arg);
          !switchesOnly && !option.empty()) {
        // find yields npos when there is no "=", and substr throws for a start beyond the end, so
        // the position is capped at the size. "-format=json" leaves "=json" for the message,
        // "-strict" leaves nothing.
        const std::string_view value = arg.substr(std::min(arg.find('='), arg.size()));
        line.error = std::string(arg) + " is not an option: the tool's options begin with two " +
                     "dashes, as in " + std::string(option) + std::string(value);
        return line;
      }
      if (isPathForSwitch(arg)) {
        line.error = "\"" + std::string(arg) +
                     "\" looks like a path, which the library would read as the switch " +
                     std::string(arg.substr(0, 2)) +
                     "; a file name goes right behind its switch, as in -c" + std::string(arg);
        return line;
      }
      options.switches.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      switchesOnly = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (isFlag(name)) {
      if (equals != std::string_view::npos) {
        line.error = "option " + std::string(name) + " takes no value";
        return line;
      }
      setFlag(name, options);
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
      // The next argument is taken as the value whatever it looks like, so "--output --strict"
      // names a file "--strict"; moving `i` keeps it from being read again.
      value = argv[++i];
    } else {
      line.error = "option " + std::string(name) + " needs a value";
      return line;
    }
    line.error = applyValue(name, std::move(value), options);
    if (!line.error.empty()) return line;
  }
  // Tested after the loop because the options may come in either order: "--limit 5 --bubble 2" is
  // refused like "--bubble 2 --limit 5".
  if (options.bubble != 0 && (options.sector != 0 || options.limit != 0)) {
    line.error = "--bubble picks one bubble by its number; it does not go with --sector or --limit";
    return line;
  }
  const bool selects = options.bubble != 0 || options.sector != 0 || options.limit != 0;
  if (selects && options.format == OutputFormat::kRaw) {
    line.error =
        "--bubble, --sector and --limit need a --format other than raw, which is the library's "
        "text whole";
  }
  return line;
}

bool givesSectorCount(const std::vector<std::string>& switches) {
  for (const std::string& entry : switches) {
    if (switchLetter(entry) == 'n') return true;
  }
  return false;
}

// The raw string ends at the first closing parenthesis that a double quote follows, so the text
// must not contain these two side by side.
std::string usageText() {
  return R"(Usage: bubble-finder [OPTION]... SWITCH...
Finds bubbles in a sector map with the Bubble Finder library. The switches
are the library's own, passed on unchanged: bubble-finder -m6 -e2 -cmap.bsf
  --edges FILE     add the warps of a "from to" list (-n: its largest sector)
  --format FORMAT  raw (the library's text, the default), table, json, csv,
                   summary, dot, svg, png (through Graphviz's dot), or html
  --output FILE    write to FILE instead of standard output (- for it)
  --bubble N       only the N-th bubble    --sector S  only bubbles holding S
  --limit N        only the first N bubbles (none of these three with raw)
  --threads N      search on N threads (default: one per core); same result
  --strict         refuse switch values the library would keep only in part
  --quiet          no progress, notes or warnings    --help, --version
Switches (each value right behind its letter; defaults in brackets):
  -m<n> fewest interior sectors (5)       -x<n> most sectors but entrances (50)
  -n<n> number of sectors 1..65535 (1000) -e<n> most entrances 1..50 (1)
  -z<x> entrance multiplier 2..1000 (2.0) -r<n> most bubbles kept (1024)
  -t single-neighbour seeding   -a explored flags only   -f one-way entries
  -g preallocate bubble arrays  -u load and save only, no search
  -b<file> binary sector file, read if present and rewritten every run
  -c<file> sector data file (binary sector format), read only
  -w<file> plot data text file of plotted courses
  -s<text>, -o<text> accepted and ignored   -h, -? this help
Exit status: 0 done, 1 failed, 2 wrong options, 3 search stopped early.
The space bar stops a long search; what was found until then is shown.
)";
}

}  // namespace bubblefinder::tools
