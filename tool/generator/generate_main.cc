// bubble-finder-gen: writes a generated sector map as a binary sector file.
#include <unistd.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/gone_reader.h"
#include "generator/map_generator.h"

namespace {

// The limits and defaults in this text are written out by hand, so a change to the generator's
// constants or to the option defaults has to be repeated here.
constexpr const char* kUsage =
    "Usage: bubble-finder-gen [--kind KIND] [--sectors N] [--seed S] --output FILE\n"
    "Writes a generated sector map as a binary sector file.\n"
    "\n"
    "  --kind KIND    universe (default): mostly two-way warps, some one-way,\n"
    "                 a few sectors without data, pockets of one to three entrances;\n"
    "                 roads: junctions joined by long chains, every warp two-way;\n"
    "                 town: roads around a well-knit centre, with pockets behind\n"
    "                 single junctions and a few one-way streets\n"
    "  --sectors N    number of sectors, 100 to 65535 (default 1000)\n"
    "  --seed S       seed of the map, 0 to 18446744073709551615 (default 1);\n"
    "                 the same kind, seed and size always give the same file\n"
    "  --output FILE  the file to write (replaced if it exists); - for standard\n"
    "                 output, as bubble-finder --edges - reads standard input\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "A long option may be shortened to a prefix that names it alone (--sec).\n";

// The exit status for a command line that cannot be used; a write that fails gives 1.
constexpr int kUsageError = 2;

// Prints the problem with a hint at the help, and returns the status for main to pass on.
int usageError(const std::string& problem) {
  std::fprintf(stderr, "bubble-finder-gen: %s\nTry 'bubble-finder-gen --help'.\n", problem.c_str());
  return kUsageError;
}

// The full names that a prefix is compared with. An option added here also needs its branch in
// main, where whatever is not handled earlier is read as --seed.
constexpr std::array<std::string_view, 6> kOptions = {"--kind",   "--sectors", "--seed",
                                                      "--output", "--help",    "--version"};

// The option a name spells in full or as a prefix of it alone; empty, with
// the problem, when it names none or several.
std::string_view optionNamed(std::string_view name, std::string& problem) {
  // Views a literal of kOptions, not the caller's text, so the name returned stays valid and is
  // always the full one.
  std::string_view found;
  int matches = 0;
  for (std::string_view option : kOptions) {
    // A full name wins at once, even if it should also be the start of a longer one.
    if (option == name) return option;
    // At least one letter must follow the dashes, or "--" would match all the options.
    if (name.size() > 2 && name.starts_with("--") && option.starts_with(name)) {
      found = option;
      ++matches;
    }
  }
  // "--sec" fits --sectors alone; "--se" fits --seed as well and is ambiguous.
  if (matches == 1) return found;
  problem = matches == 0 ? "unknown argument '" + std::string(name) + "'"
                         : "option '" + std::string(name) + "' is ambiguous";
  return {};
}

// The whole text must be decimal digits that fit in 64 bits: "7" passes, while "", "-7", " 7" and
// "7k" give no value.
std::optional<uint64_t> parseWhole(std::string_view text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Kinds must be spelled in full; the prefixes allowed for options do not apply to their values.
std::optional<bubblefinder::tools::MapKind> parseKind(std::string_view text) {
  if (text == "universe") return bubblefinder::tools::MapKind::universe;
  if (text == "roads") return bubblefinder::tools::MapKind::roads;
  if (text == "town") return bubblefinder::tools::MapKind::town;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  bubblefinder::tools::MapGeneratorOptions options;
  std::string output;
  // Works from left to right, so the last of a repeated option counts, and help or version ends
  // the run before later arguments are looked at.
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // The short forms become the long ones here, since the lookup below accepts only names with
    // two dashes.
    if (argument == "-h") argument = "--help";
    if (argument == "-V") argument = "--version";
    // Both "--name value" and "--name=value".
    std::string_view name = argument;
    // Stays unset when there is no equals sign; "--output=" sets it to an empty text, which is
    // refused below.
    std::optional<std::string_view> value;
    // Only the first equals sign separates, so "--output=a=b" names the file "a=b".
    if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    std::string problem;
    // From here on the name is the full one, so the comparisons and messages below need not
    // consider prefixes.
    name = optionNamed(name, problem);
    if (name.empty()) {
      // The lookup saw only the part before the equals sign. An unknown argument is quoted whole,
      // as in '--foo=3', while an ambiguous one keeps the message with the name.
      return usageError(problem.starts_with("unknown")
                            ? "unknown argument '" + std::string(argument) + "'"
                            : problem);
    }
    if (name == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (name == "--version") {
      std::puts("bubble-finder-gen " BUBBLEFINDER_VERSION);
      return 0;
    }
    if (!value) {
      if (i + 1 >= argc) return usageError(std::string(name) + " needs a value");
      // The next argument is the value even if it starts with a dash, which lets "--output -"
      // through.
      value = argv[++i];
    }
    if (name == "--output") {
      if (value->empty()) return usageError("--output needs a file name");
      output = *value;
      continue;
    }
    if (name == "--kind") {
      const std::optional<bubblefinder::tools::MapKind> kind = parseKind(*value);
      if (!kind) {
        return usageError("--kind must be universe, roads or town, not '" + std::string(*value) +
                          "'");
      }
      options.kind = *kind;
      continue;
    }
    // What is left is --sectors or --seed, both of them whole numbers.
    const std::optional<uint64_t> number = parseWhole(*value);
    if (name == "--sectors") {
      if (!number || *number < bubblefinder::tools::kMinGeneratedSectors ||
          *number > bubblefinder::tools::kMaxGeneratedSectors) {
        return usageError("--sectors must be a whole number from 100 to 65535, not '" +
                          std::string(*value) + "'");
      }
      // Lossless, since the value has passed the range check.
      options.sectors = static_cast<uint32_t>(*number);
    } else {
      if (!number) {
        return usageError("--seed must be a whole number from 0 to 18446744073709551615, not '" +
                          std::string(*value) + "'");
      }
      options.seed = *number;
    }
  }
  if (output.empty()) return usageError("no output file given (--output FILE)");

  // "-" is standard output, as it is for bubble-finder; a binary file is
  // no text for a terminal.
  const bool toStandardOutput = output == "-";
  // Asked before the map is made, so that a refusal costs no work and writes nothing.
  if (toStandardOutput && isatty(STDOUT_FILENO)) {
    return usageError("not writing a binary sector file to a terminal; give --output FILE");
  }
  const auto map = bubblefinder::tools::generateMap(options);
  // Both the test for a gone reader and the error message read errno, so a value from an earlier
  // call must not remain.
  errno = 0;
#if defined(_WIN32)
  // In text mode Windows writes each newline byte as two bytes, which would damage binary data.
  if (toStandardOutput) _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Output to a stream is buffered, so an error may show only when it is flushed; the flush is
  // therefore part of the success.
  const bool written = toStandardOutput ? bubblefinder::tools::writeBinarySectorFile(stdout, map) &&
                                              std::fflush(stdout) == 0
                                        : bubblefinder::tools::writeBinarySectorFile(output, map);
  // Comes straight after the write, while errno still holds its reason. A reader that closed the
  // pipe is handled apart from other failures, and only for standard output.
  if (!written && toStandardOutput && bubblefinder::tools::readerGone(errno)) {
    bubblefinder::tools::endForGoneReader();
  }
  if (!written) {
    // Saved first, as printing may overwrite it; when it is 0, the message ends after the file
    // name.
    const int error = errno;
    std::fprintf(stderr, "bubble-finder-gen: cannot write '%s'%s%s\n", output.c_str(),
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    return 1;
  }
  return 0;
}
