/*
 * Turns the command line into search settings and run options, then tests the bubble limits
 * against each other. Each argument is split into a two-character name and the text joined to it;
 * the name is classified, checked for repetition, and its value stored and tested. The first
 * failure ends the walk, and what earlier switches stored stays in place. The cross-checks are a
 * separate call that the walk doesn't make, because limits can only be compared once all switches
 * have been applied.
 */
#include "entry/switches.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "base/numbers.h"

namespace bubblefinder {
namespace {

// Changes only A to Z, whatever the locale, and is defined for negative char values too, which
// std::tolower is not.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// What one two-character switch is: help, one of the table, or unknown.
enum class Kind { help, known, unknown };

// Sets `which` only when the result is known; for help and unknown it keeps the caller's value.
Kind classify(std::string_view name, Switch& which) {
  // A lone "-" or an empty name stops here, so name[1] below always exists.
  if (name.size() != 2 || (name[0] != '-' && name[0] != '/')) return Kind::unknown;
  switch (lowerAscii(name[1])) {
    case 'h':
    case '?': return Kind::help;
    case 't': which = Switch::t; return Kind::known;
    case 'u': which = Switch::u; return Kind::known;
    case 'a': which = Switch::a; return Kind::known;
    case 'f': which = Switch::f; return Kind::known;
    case 'g': which = Switch::g; return Kind::known;
    case 'm': which = Switch::m; return Kind::known;
    case 'x': which = Switch::x; return Kind::known;
    case 'z': which = Switch::z; return Kind::known;
    case 's': which = Switch::s; return Kind::known;
    case 'b': which = Switch::b; return Kind::known;
    case 'c': which = Switch::c; return Kind::known;
    case 'w': which = Switch::w; return Kind::known;
    case 'o': which = Switch::o; return Kind::known;
    case 'n': which = Switch::n; return Kind::known;
    case 'e': which = Switch::e; return Kind::known;
    case 'r': which = Switch::r; return Kind::known;
    default: return Kind::unknown;
  }
}

std::optional<int32_t> rejectedIf(bool rejected, int32_t code) {
  return rejected ? std::optional<int32_t>(code) : std::nullopt;
}

// Stores the value of one switch and tests it. Returns the code of a
// rejected value, nothing when the value passes.
std::optional<int32_t> applyValue(Switch which, std::string_view value, SearchSettings& settings,
                                  RunOptions& options) {
  switch (which) {
    case Switch::t: settings.singleNeighbourMode = 1; return std::nullopt;
    case Switch::u: options.searchEnabled = false; return std::nullopt;
    case Switch::a: settings.exploredOnly = 1; return std::nullopt;
    case Switch::f: settings.oneWayEntryMode = 1; return std::nullopt;
    case Switch::g: settings.preallocationMode = 1; return std::nullopt;
    // Accepted without effect on settings or options; the caller still marks them as seen, so a
    // repeat is refused.
    case Switch::s:
    case Switch::o: return std::nullopt;
    case Switch::b: options.binarySectorFile.assign(value); return std::nullopt;
    case Switch::c: options.sectorDataFile.assign(value); return std::nullopt;
    case Switch::w: options.plotDataFile.assign(value); return std::nullopt;
    case Switch::m:
      // The test sees the narrowed value: a parsed 65536 is stored as 0 and rejected. The store
      // comes first, so a rejected value stays in the settings.
      settings.minSectors = static_cast<uint16_t>(parseDecimalInteger(value));
      return rejectedIf(settings.minSectors == 0, kInvalidMinSectors);
    case Switch::x:
      settings.maxSectors = static_cast<uint16_t>(parseDecimalInteger(value));
      return rejectedIf(settings.maxSectors == 0, kInvalidMaxSectors);
    case Switch::n:
      settings.totalSectors = static_cast<uint16_t>(parseDecimalInteger(value));
      return rejectedIf(settings.totalSectors == 0, kInvalidSectorCount);
    case Switch::e:
      settings.maxEntrances = static_cast<uint8_t>(parseDecimalInteger(value));
      return rejectedIf(settings.maxEntrances == 0 || settings.maxEntrances > 50,
                        kInvalidMaxEntrances);
    case Switch::r:
      settings.maxBubbles = parseDecimalInteger(value);
      return rejectedIf(settings.maxBubbles == 0, kInvalidMaxBubbles);
    case Switch::z: {
      const double number = parseDecimalNumber(value);
      settings.entranceMultiplier = toFloat(number);
      // Tests the double, not the stored float: 1000.00001 is rejected although it rounds to 1000
      // as a float.
      return rejectedIf(number < 2.0 || number > 1000.0, kInvalidEntranceMultiplier);
    }
    case Switch::kCount: break;
  }
  return std::nullopt;
}

}  // namespace

Status applySwitches(int argc, const char* const* argv, SearchSettings& settings,
                     RunOptions& options) {
  for (int index = 1; index < argc; ++index) {
    // A null argument becomes an empty entry, which is then refused as an unknown parameter.
    const std::string_view entry = (argv != nullptr && argv[index] != nullptr)
                                       ? std::string_view(argv[index])
                                       : std::string_view();
    // "-m10" gives the name "-m" and the value "10"; a value in an argument of its own would be
    // read as another switch.
    const std::string_view name = entry.substr(0, 2);
    const std::string_view value = entry.size() > 2 ? entry.substr(2) : std::string_view();

    Switch which = Switch::kCount;
    switch (classify(name, which)) {
      case Kind::help: return Status::failure(OptionError("", kHelpShown));
      case Kind::unknown: return Status::failure(OptionError(name, kInvalidParameter));
      case Kind::known: break;
    }
    const auto mark = static_cast<size_t>(which);
    // Comes before the value is applied, so a repeated switch can't overwrite the first one's
    // value. The marks live in `options` and carry over to a further call with the same object.
    if (options.seen.test(mark)) {
      return Status::failure(OptionError(echoOf(entry, kMaxArgumentLength), kDuplicateOption));
    }
    if (const std::optional<int32_t> rejected = applyValue(which, value, settings, options)) {
      return Status::failure(OptionError(echoOf(value, kMaxValueLength), *rejected));
    }
    options.seen.set(mark);
  }
  return Status();
}

Status checkBubbleSettings(const SearchSettings& settings) {
  // Signed, so crossed limits give a negative room: minimum 20 and maximum 10 give -10, and the
  // error reported is the one for entrances.
  const int32_t room = int32_t{settings.maxSectors} - int32_t{settings.minSectors};
  if (int32_t{settings.maxEntrances} > room) {
    return Status::failure(
        OptionError(std::to_string(settings.maxEntrances), kInvalidMaxEntrances));
  }
  // A minimum of 1 passes its switch, which rejects only 0, and is refused here.
  if (settings.minSectors > settings.totalSectors || settings.minSectors < 2) {
    return Status::failure(OptionError(std::to_string(settings.minSectors), kInvalidMinSectors));
  }
  if (settings.maxSectors > settings.totalSectors) {
    return Status::failure(OptionError(std::to_string(settings.maxSectors), kInvalidMaxSectors));
  }
  return Status();
}

}  // namespace bubblefinder
