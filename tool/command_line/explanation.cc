/*
 * Turns an error message of the library into a sentence that names the cause in terms of the
 * switches in the run. The message is recognised by its text, which selects a helper. For file
 * errors the helpers look at the file on disk again; for errors about settings they give the
 * values in force and say where each came from: a switch, a file's header, the tool itself or the
 * default. An empty result means there is nothing to add to the message.
 */
#include "command_line/explanation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/messages.h"
#include "base/numbers.h"
#include "command_line/command_line.h"
#include "entry/switches.h"
#include "sectors/binary_sector_file.h"
#include "sectors/sector_file_format.h"

namespace bubblefinder::tools {
namespace {

const SearchSettings kDefaults;

// The last switch of this letter, as the library read it.
std::optional<std::string> switchFor(char letter, const std::vector<std::string>& switches) {
  std::optional<std::string> found;
  for (const std::string& entry : switches) {
    if (switchLetter(entry) == letter) found = entry;
  }
  return found;
}

// The file named by a switch of this letter, or empty.
std::string fileOf(char letter, const std::vector<std::string>& switches) {
  const std::optional<std::string> entry = switchFor(letter, switches);
  // A bare "-c" gives an empty string just as a missing switch does, so callers see one case: no
  // file.
  return entry ? entry->substr(2) : std::string();
}

// Where the value of setting `letter` came from, in words.
std::string origin(char letter, const FailedRun& run) {
  const std::optional<std::string> entry = switchFor(letter, run.switches);
  if (letter == 'n') {
    // The count in force is compared with what the switches alone would give. With -n2000 and 5000
    // in force, the difference can only be put down to a header. A header that repeats the 2000
    // goes unnoticed, and the switch is named.
    const uint16_t fromSwitches = entry
                                      ? static_cast<uint16_t>(parseDecimalInteger(entry->substr(2)))
                                      : kDefaults.totalSectors;
    // A sector file's header replaces the count in force.
    if (run.settings.totalSectors != fromSwitches) {
      const std::optional<std::string> store = switchFor('b', run.switches);
      const std::optional<std::string> file = store ? store : switchFor('c', run.switches);
      return "set by the header of " + file.value_or("a sector file");
    }
    // Entries added by the tool stand among the switches like typed ones and are told apart by
    // their text, so that the user is not said to have given them.
    if (entry && *entry == run.addedSectorCount) {
      return *entry + ", which this tool added for the largest sector of the edge list";
    }
  }
  if (letter == 'x' && entry && *entry == run.addedMaxSectors) {
    return *entry + ", which this tool added for the sectors of the edge list";
  }
  if (entry) return "given as " + *entry;
  return "the default";
}

// For example "-e is 6 (given as -e6)".
std::string setting(char letter, uint32_t value, const FailedRun& run) {
  return "-" + std::string(1, letter) + " is " + std::to_string(value) + " (" +
         origin(letter, run) + ")";
}

std::string bubbleCheck(int32_t code, const FailedRun& run) {
  const SearchSettings& s = run.settings;
  if (code == kInvalidMaxEntrances) {
    // The difference can fall below zero, hence the signed type: -x4 with -m6 leaves -2.
    const int32_t room = int32_t{s.maxSectors} - int32_t{s.minSectors};
    return "the bubble check needs -e to be at most -x minus -m: " +
           setting('e', s.maxEntrances, run) + ", " + setting('x', s.maxSectors, run) + " and " +
           setting('m', s.minSectors, run) + ", which leave " + std::to_string(room);
  }
  // One code covers two faults of -m: below 2, or above the number of sectors. The first is
  // settled here, so below this point the code means the second. Any other code that gets there is
  // taken as -x, so callers must pass only the three codes of the bubble check.
  if (code == kInvalidMinSectors && s.minSectors < 2) {
    return "the bubble check needs -m to be at least 2: " + setting('m', s.minSectors, run);
  }
  const char letter = code == kInvalidMinSectors ? 'm' : 'x';
  const uint16_t value = code == kInvalidMinSectors ? s.minSectors : s.maxSectors;
  return "the bubble check needs -" + std::string(1, letter) +
         " to be at most the number of sectors: " + setting(letter, value, run) + " and " +
         setting('n', s.totalSectors, run);
}

// Why the system will not open the file for reading, or empty.
std::string unopenableReason(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
  // A folder needs its own test, because it exists and may well be readable, so neither of the
  // other two checks would report it.
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

// The entry as typed names the file; one typed with "/" may have been meant
// as an absolute path.
std::string unopenable(const std::string& what, const std::string& entry) {
  const std::string path = entry.substr(2);
  const std::string reason = unopenableReason(path);
  if (reason.empty()) return {};
  const std::string text = "the " + what + " of " + entry + " cannot be opened: " + reason;
  if (entry[0] != '/') return text;
  // "/cmaps/a.bsf" was read as -c with the file "maps/a.bsf". If the path was meant, the advice is
  // to write "-c/cmaps/a.bsf".
  return text + "; if " + entry + " is a path, write -" + std::string(1, switchLetter(entry)) +
         entry;
}

// What is wrong with the header of a sector file, or empty.
std::string headerProblem(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // Without an open file nothing can be said about its header, so this counts as no problem found.
  if (file == nullptr) return {};
  BinaryHeader header{};
  const size_t read = std::fread(header.data(), 1, header.size(), file);
  std::fclose(file);
  if (read < header.size()) {
    return "it holds " + std::to_string(read) + " bytes, fewer than the 16 of a header";
  }
  if (!std::equal(kBinaryMagic.begin(), kBinaryMagic.end(), header.begin())) {
    return "it does not begin with the bytes 12 34 DE AD FA CE 43 21 of a binary sector file";
  }
  // The version has its high byte first, so the bytes 0 and 13 make 13. The sector count has its
  // low byte first: 100 and 0 make 100.
  const unsigned version = header[kBinaryVersionOffset] * 256u + header[kBinaryVersionOffset + 1];
  if (version < kBinaryVersion) return "its version is " + std::to_string(version) + ", below 14";
  const uint16_t count = getLittleEndian16(&header[kBinarySectorCountOffset]);
  if (count < kMinFileSectors) {
    return "its header gives " + std::to_string(count) +
           " sectors, fewer than the 100 of a valid file";
  }
  return {};
}

std::string invalidFile(const FailedRun& run) {
  for (const char letter : {'b', 'c'}) {
    const std::optional<std::string> entry = switchFor(letter, run.switches);
    if (!entry || entry->size() <= 2) continue;
    if (const std::string problem = headerProblem(entry->substr(2)); !problem.empty()) {
      return "the file of " + *entry + " is not valid: " + problem;
    }
  }
  // Reached only when neither header showed a problem. With two files given, differing sector
  // counts are the cause left to name; with one file there is no explanation.
  if (!fileOf('b', run.switches).empty() && !fileOf('c', run.switches).empty()) {
    return "the files of -b and -c must hold the same number of sectors; the -b file holds " +
           std::to_string(run.settings.totalSectors);
  }
  return {};
}

std::string unknownSwitch(const std::string& parameter, const FailedRun& run) {
  for (const std::string& entry : run.switches) {
    // The message carries just the first two characters of the entry, so the whole entry is looked
    // up by them: "ma" finds "map.bsf", and the advice becomes "-cmap.bsf". The first match wins.
    // An empty argument matches an empty parameter and is handled before its letter is asked for.
    if (entry.substr(0, 2) != parameter) continue;
    if (entry.empty()) return "an empty argument is no switch of the library";
    if (switchLetter(entry) != 0) return entry + " is no switch of the library (see --help)";
    return "\"" + entry + "\" is neither a switch of the library nor an option of this tool; " +
           "a file name goes right behind its switch, as in -c" + entry;
  }
  return {};
}

}  // namespace

std::string explainFailure(const std::string& libraryMessage, const FailedRun& run) {
  const std::string_view message = libraryMessage;
  constexpr std::string_view kInvalidParameterText = "ERROR: Invalid parameter: ";
  if (message.starts_with(kInvalidParameterText)) {
    return unknownSwitch(std::string(message.substr(kInvalidParameterText.size())), run);
  }
  constexpr std::string_view kBadSectorDataText = "ERROR: Bad sector data filename: ";
  if (message.starts_with(kBadSectorDataText)) {
    const std::optional<std::string> entry = switchFor('c', run.switches);
    return entry ? unopenable("sector data file", *entry) : std::string();
  }
  if (message == OptionError("", kPlotDataUnopenable)) {
    const std::optional<std::string> entry = switchFor('w', run.switches);
    // A bare "-w" names no file, so there is none to examine.
    return entry && entry->size() > 2 ? unopenable("plot data file", *entry) : std::string();
  }
  if (message == FileError(kBinaryFileNotValid)) return invalidFile(run);
  if (message.starts_with("ERROR: Exceeds number of sectors (")) {
    return "a warp names a sector above the number of sectors in force: " +
           setting('n', run.settings.totalSectors, run);
  }
  // A message of the bubble check names a setting in force, which the user
  // may not have typed; the same message from reading a switch names the
  // value as typed.
  SearchSettings fresh;
  RunOptions options;
  std::vector<const char*> argv = {"bubble-finder"};
  for (const std::string& entry : run.switches) argv.push_back(entry.c_str());
  // Reading the switches again into fresh settings tells the two apart. If that fails, the message
  // came from a switch and already names the typed value, so nothing is added. If it succeeds, the
  // fault lies in how the settings in force combine, and those are taken from the run, not from
  // the fresh copy.
  if (!applySwitches(static_cast<int>(argv.size()), argv.data(), fresh, options).ok()) return {};
  for (const int32_t code : {kInvalidMaxEntrances, kInvalidMinSectors, kInvalidMaxSectors}) {
    if (!message.starts_with(OptionError("", code))) continue;
    return bubbleCheck(code, run);
  }
  return {};
}

}  // namespace bubblefinder::tools
