/*
 * Sorts the program's arguments into switches for the library and options of the tool, and answers
 * questions about the switches kept. One table, `kLongOptions`, drives the long options: it
 * resolves shortened names, tells whether a value follows, and serves the check for a missing
 * dash. Switches go through a row of checks for slips, and those that pass are stored as typed.
 * Parsing stops at the first message, so the options are fit to use only while `error` is empty.
 * Tests that weigh several options together, and the choice of the table format, follow after the
 * last argument.
 */
#include "command_line/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <utility>

namespace bubblefinder::tools {
namespace {

// `formatNamed` and `formatName` both search these rows. A format must be spelled in full, unlike
// an option, which may be shortened: "--form=json" works, "--format=js" does not.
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

constexpr std::string_view kFormatList = "raw, table, json, csv, summary, dot, svg, png or html";

struct LongOption {
  std::string_view name;
  bool takesValue;
};

// An option with true needs a branch in `applyValue`, where a name without one ends up as --edges;
// one with false needs a line in `setFlag`, which ignores a name it does not know. A new name can
// also make a prefix ambiguous that was unique before.
constexpr std::array<LongOption, 13> kLongOptions = {{
    {"--format", true},
    {"--output", true},
    {"--edges", true},
    {"--two-way", false},
    {"--drop-extra-warps", false},
    {"--bubble", true},
    {"--sector", true},
    {"--limit", true},
    {"--threads", true},
    {"--strict", false},
    {"--quiet", false},
    {"--help", false},
    {"--version", false},
}};

// The option that `name` spells in full, or as a prefix of it alone; or
// what is wrong with the name.
struct OptionName {
  // Points into `kLongOptions`, which lives as long as the program. It is null exactly when
  // `error` holds a message.
  const LongOption* option = nullptr;
  std::string error;
};

OptionName lookUpOption(std::string_view name) {
  std::vector<const LongOption*> matches;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) return {&option, {}};
    // The bare dashes of "--=x" are a prefix of each name and are kept from matching here. "--th"
    // finds --threads alone; "--t" finds --two-way and --threads and is reported as ambiguous,
    // with both named in table order.
    if (name.size() > 2 && option.name.starts_with(name)) matches.push_back(&option);
  }
  if (matches.size() == 1) return {matches.front(), {}};
  if (matches.empty()) return {nullptr, "unknown option " + std::string(name)};
  std::string error = "option " + std::string(name) + " is ambiguous:";
  for (const LongOption* option : matches) error += " " + std::string(option->name);
  return {nullptr, error};
}

// A whole number from 1 to `largest`, with nothing around it.
std::optional<size_t> positive(const std::string& value, size_t largest) {
  size_t number = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  // The whole text has to be the number: "7 " leaves `stop` short of the end, "+7" and "" set
  // `error`, and 300 exceeds a limit of 256. from_chars also reports a number that does not fit
  // size_t, so none wraps around.
  if (error != std::errc() || stop != end || number == 0 || number > largest) return std::nullopt;
  return number;
}

std::string applyValue(std::string_view option, std::string value, ToolOptions& options) {
  if (option == "--format") {
    const std::optional<OutputFormat> format = formatNamed(value);
    if (!format) return "unknown format \"" + value + "\" (" + std::string(kFormatList) + ")";
    options.format = *format;
    // Recorded apart from the format itself, because raw is also what stands there when no format
    // is given, and `parseCommandLine` has to tell the two apart.
    options.formatGiven = true;
    return {};
  }
  if (option == "--bubble") {
    // Zero stands for not given, which `positive` cannot return. --threads and --limit have no
    // such test, so the last one given counts.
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
  if (option == "--format") options.formatGiven = true;
  // What is left are --output and --edges, which both need a name; an empty output path means
  // standard output, so "--output=" must not get through.
  if (value.empty()) return "option " + std::string(option) + " needs a file name";
  if (option == "--output") {
    // "-" is standard output, as for --edges standard input.
    options.outputPath = value == "-" ? std::string() : std::move(value);
    return {};
  }
  // Every list adds its warps to the map; standard input can be read once.
  if (value == "-" && std::find(options.edgesPaths.begin(), options.edgesPaths.end(), value) !=
                          options.edgesPaths.end()) {
    return "--edges - is given twice; standard input is read once";
  }
  options.edgesPaths.push_back(std::move(value));
  return {};
}

void setFlag(std::string_view name, ToolOptions& options) {
  if (name == "--help") options.help = true;
  if (name == "--version") options.version = true;
  if (name == "--strict") options.strict = true;
  if (name == "--quiet") options.quiet = true;
  if (name == "--two-way") options.twoWay = true;
  if (name == "--drop-extra-warps") options.dropExtraWarps = true;
}

// An absolute path given where a switch goes: "/tmp/map.bsf" reads as the
// switch "/t", whose value the library ignores, and "/home/..." as help. Only
// switches that ignore their value are taken for paths: "/wplots/a.txt"
// names the plot data file plots/a.txt.
bool isPathForSwitch(std::string_view entry) {
  constexpr std::string_view kValueIgnored = "tuafgh?so";
  // The letter is compared in lower case, so "/Tmp/a" counts as a path just as "/tmp/a" does. "/t"
  // and "/tmp" have no second slash and are not taken for paths.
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
  for (const LongOption& option : kLongOptions) {
    // "--two-way" without its first dash is "-two-way", and only this full spelling counts: a
    // shortened "-two" goes on to the later checks.
    if (option.name.substr(1) == name) return option.name;
  }
  return {};
}

bool isFileSwitch(std::string_view entry) {
  const char letter = switchLetter(entry);
  return entry.size() == 2 && (letter == 'b' || letter == 'c' || letter == 'w');
}

// A value for each switch that takes a number, as the hints show it.
std::string_view exampleValue(char letter) {
  switch (letter) {
    case 'm': return "6";
    case 'x': return "50";
    case 'e': return "2";
    case 'r': return "5000";
    case 'z': return "2.5";
    case 'n': return "1000";
    default: return {};
  }
}

// What is wrong with a switch that takes a number but has none behind it
// ("-m" alone, or "-m 6"), which the library refuses with its message and
// an empty value; empty when the switch is fine.
std::string numberSetApart(std::string_view entry, const char* next) {
  const std::string_view example = exampleValue(switchLetter(entry));
  if (entry.size() != 2 || example.empty()) return {};
  const std::string_view value = next != nullptr ? std::string_view(next) : std::string_view();
  const std::string typed = std::string(entry);
  // A next argument that is no switch is taken for the detached value: "-m 6" is answered with
  // "write -m6". In "-m -e2" the next one is a switch, so the message shows the example value
  // instead.
  if (!value.empty() && switchLetter(value) == 0) {
    return typed + " is followed by \"" + std::string(value) + "\": write " + typed +
           std::string(value) + ", with no blank";
  }
  return typed + " has no value: write it right behind the switch, as in " + typed +
         std::string(example) + ", with no blank";
}

// What "-o" means to a Unix user and to the library, said when it is given.
std::string outputSwitch(std::string_view entry, const char* next) {
  // The caller has found the letter 'o' in `entry`, so it holds two characters or more and substr
  // cannot go out of range. "-oout.txt" and "-o out.txt" both suggest "--output out.txt"; before
  // another switch or at the end, no file is suggested.
  std::string file(entry.substr(2));
  if (file.empty() && next != nullptr && switchLetter(next) == 0) file = next;
  return std::string(entry) +
         ": -o is a switch the library accepts and ignores, so it writes no file; "
         "--output FILE writes the result" +
         (file.empty() ? std::string() : " (--output " + file + ")");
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
    // Only the exact "-q" and "-V" are the tool's; "-q5" and "-v" go on as switches, and after a
    // lone "--" so do these two.
    if (!switchesOnly && (arg == "-q" || arg == "-V")) {
      setFlag(arg == "-q" ? "--quiet" : "--version", options);
      continue;
    }
    if (switchesOnly || !arg.starts_with("--")) {
      const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
      if (isFileSwitch(arg) && i + 1 < argc) {
        line.error = std::string(arg) + " is followed by \"" + argv[i + 1] +
                     "\": a file name goes right behind its switch, without a blank, as in " +
                     std::string(arg) + argv[i + 1];
        return line;
      }
      if (const std::string_view option = optionWithOneDash(arg);
          !switchesOnly && !option.empty()) {
        // Capping the position at the size gives an empty rest for an argument without "=", where
        // npos would make substr throw.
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
      // Comes after the two checks above, which give a closer answer: "-output=a.txt" lacks a dash
      // and "/opt/map.bsf" is a path, though both have 'o' as their letter. Behind a lone "--" the
      // switch is passed on.
      if (!switchesOnly && switchLetter(arg) == 'o') {
        line.error = outputSwitch(arg, next);
        return line;
      }
      if (const std::string apart = numberSetApart(arg, next); !switchesOnly && !apart.empty()) {
        line.error = apart;
        return line;
      }
      options.switches.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      switchesOnly = true;
      continue;
    }
    // Only the first "=" splits, so "--output=a=b.txt" keeps the name "a=b.txt". Without one, npos
    // makes substr take the whole argument.
    const size_t equals = arg.find('=');
    const OptionName option = lookUpOption(arg.substr(0, equals));
    if (option.option == nullptr) {
      line.error = option.error;
      return line;
    }
    // From here on the full name is used, so "--form" reaches `applyValue` as "--format", and
    // messages show it that way too.
    const std::string_view name = option.option->name;
    if (!option.option->takesValue) {
      if (equals != std::string_view::npos) {
        line.error = "option " + std::string(name) + " takes no value";
        return line;
      }
      setFlag(name, options);
      continue;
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
  if (options.bubble != 0 && (options.sector != 0 || options.limit != 0)) {
    line.error = "--bubble picks one bubble by its number; it does not go with --sector or --limit";
    return line;
  }
  const bool selects = options.bubble != 0 || options.sector != 0 || options.limit != 0;
  // Choosing bubbles asks for a view of them: the table, unless a format
  // is given; raw is the library's text whole.
  if (selects && !options.formatGiven) options.format = OutputFormat::kTable;
  if (selects && options.format == OutputFormat::kRaw) {
    line.error =
        "--bubble, --sector and --limit need a --format other than raw, which is the library's "
        "text whole";
  }
  return line;
}

bool givesSectorCount(const std::vector<std::string>& switches) {
  return givesSwitch(switches, 'n');
}

// An empty result of `lastSwitch` means that nothing matched, since an entry with a letter has at
// least two characters. `letter` must be in lower case, as `switchLetter` returns it.
bool givesSwitch(const std::vector<std::string>& switches, char letter) {
  return !lastSwitch(switches, letter).empty();
}

// A later switch replaces an earlier one with the same letter, and the text comes back as typed:
// for 'm', "-m6 -e2 /M8" gives "/M8".
std::string lastSwitch(const std::vector<std::string>& switches, char letter) {
  std::string last;
  for (const std::string& entry : switches) {
    if (switchLetter(entry) == letter) last = entry;
  }
  return last;
}

// The text ends with a newline of its own. A closing parenthesis directly before a double quote
// would end the raw string early.
std::string usageText() {
  return R"(Usage: bubble-finder [OPTION]... SWITCH...
Finds bubbles in a sector map; the switches are the library's own, passed on
unchanged: bubble-finder -m6 -e2 -cmap.bsf    (more: man bubble-finder)
  --edges FILE     add the warps of a "from to" list (may be repeated; -n and
                   -x from its sectors unless given)   --two-way  each both ways
  --drop-extra-warps  keep a sector's first six warps and drop the rest
  --format FORMAT  raw (the library's text, the default), table, json, csv,
                   summary, dot, svg, png (through Graphviz's dot), or html
  --output FILE    write to FILE instead of standard output (- for it)
  --bubble N  only the N-th bubble      --sector S  only the bubbles holding S
  --limit N   only the first N bubbles  (these three imply --format table)
  --threads N  threads of the search (default: the CPUs this process may use)
  --strict  refuse values the library keeps in part   -q, --quiet  no messages
  -V, --version   --help       A long option may be shortened to a prefix.
Switches (each value right behind its letter; defaults in brackets):
  -m<n> fewest interior sectors (5)       -x<n> most sectors but entrances (50)
  -n<n> number of sectors 1..65535 (1000) -e<n> most entrances 1..50 (1)
  -z<x> entrance multiplier 2..1000 (2.0) -r<n> most bubbles kept (1024, small
        for large maps)                   -u load and save only, no search
  -t single-neighbour seeding   -a explored flags only   -f one-way entries
  -g preallocate   -b<file> store, read and rewritten   -c<file> sector file
  -w<file> plot data   -s<text> ignored   -h, -? help    (-o: use --output)
Exit status: 0 done, 1 failed, 2 wrong options or no map, 3 search stopped
early. The space bar stops a long search; what was found until then is shown.
)";
}

}  // namespace bubblefinder::tools
