// bubble-finder-gen: writes a generated sector map as a binary sector file.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "map_generator.h"

namespace {

// The range of sectors is written out here and again in the error for --sectors, while the check
// uses the constants of the generator; all three have to change together.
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
    "  --output FILE  the file to write (replaced if it exists)\n"
    "  --help         show this help\n"
    "  --version      show the version\n";

// The exit status for a bad command line, apart from the 1 of a failed write.
constexpr int kUsageError = 2;

// Returns the status so that main can report and leave in one statement.
int usageError(const std::string& problem) {
  std::fprintf(stderr, "bubble-finder-gen: %s\nTry 'bubble-finder-gen --help'.\n", problem.c_str());
  return kUsageError;
}

// Takes decimal digits only. Nothing may be left over, so "12x" fails, as do an empty text, a
// sign, a leading space and a number beyond 64 bits.
std::optional<uint64_t> parseWhole(std::string_view text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Matches the exact lower-case names; a new kind also needs its place in the usage text and in the
// error for --kind.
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
  // Arguments are handled from left to right: an option given twice keeps its last value, and a
  // request for help ends the run unless an earlier argument was wrong.
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--version") {
      std::puts("bubble-finder-gen " BUBBLEFINDER_VERSION);
      return 0;
    }
    // Both "--name value" and "--name=value".
    std::string_view name = argument;
    // Tells a value not given from an empty one: "--output=" has an empty value and does not take
    // the next argument.
    std::optional<std::string_view> value;
    // Splits at the first equals sign, so a file name may hold more of them.
    if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    // Checked before a value is taken, so an unknown name is reported as such even when it is the
    // last argument.
    if (name != "--kind" && name != "--sectors" && name != "--seed" && name != "--output") {
      return usageError("unknown argument '" + std::string(argument) + "'");
    }
    if (!value) {
      if (i + 1 >= argc) return usageError(std::string(name) + " needs a value");
      // Takes the next argument whatever it looks like, even one that starts with dashes, and
      // moves the loop past it.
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
    // Only --sectors and --seed get this far, and both take a whole number.
    const std::optional<uint64_t> number = parseWhole(*value);
    if (name == "--sectors") {
      if (!number || *number < bubblefinder::tools::kMinGeneratedSectors ||
          *number > bubblefinder::tools::kMaxGeneratedSectors) {
        return usageError("--sectors must be a whole number from 100 to 65535, not '" +
                          std::string(*value) + "'");
      }
      // The range check above makes the narrowing lossless.
      options.sectors = static_cast<uint32_t>(*number);
    } else {
      if (!number) {
        return usageError("--seed must be a whole number from 0 to 18446744073709551615, not '" +
                          std::string(*value) + "'");
      }
      options.seed = *number;
    }
  }
  // Can be known only after the last argument, and is settled before the map is made.
  if (output.empty()) return usageError("no output file given (--output FILE)");

  const auto map = bubblefinder::tools::generateMap(options);
  // Cleared so that an error left by an earlier call is not given as the reason for a failed
  // write.
  errno = 0;
  if (!bubblefinder::tools::writeBinarySectorFile(output, map)) {
    // Kept before the printing below, which may change errno. With 0 the message names the file
    // and gives no reason.
    const int error = errno;
    std::fprintf(stderr, "bubble-finder-gen: cannot write '%s'%s%s\n", output.c_str(),
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    return 1;
  }
  return 0;
}
