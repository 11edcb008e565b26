// Fuzzes a whole call. The input is up to five sections, separated by the
// line "@@":
//   1. the switches, one entry per line; a line "%" starts the switches of
//      a further call in the same finder (settings carry over from call to
//      call); an empty list of switches calls with argc 0;
//   2. host records, 25 bytes each (warpCount, then six little-endian 32-bit
//      targets) for sectors 1, 2, ...; the others have no warps;
//   3. the "-b" file, 4. the "-c" file, 5. the "-w" file: each file exists
//      with the section's bytes when its section is there, else not at all.
// File switches name the sandbox's files, and numbers of sectors beyond the
// largest fuzzed map, in "-n" switches and file headers, are folded (see
// confineEntry and foldHeaderCount). The finder starts as if an earlier call
// had given "-n256": a map of the default 1000 sectors would hold more than
// six times the sectors that host records can describe.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace bubblefinder::fuzz;

constexpr std::string_view kSeparator = "\n@@\n";
constexpr size_t kSections = 5;
constexpr std::string_view kNextCall = "\n%\n";

std::array<std::optional<std::string_view>, kSections> sectionsOf(std::string_view input) {
  std::array<std::optional<std::string_view>, kSections> sections;
  for (size_t i = 0; i < kSections; ++i) {
    const size_t end = i + 1 < kSections ? input.find(kSeparator) : std::string_view::npos;
    sections[i] = input.substr(0, end);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + kSeparator.size());
  }
  return sections;
}

std::vector<std::string> entriesOf(std::string_view lines) {
  std::vector<std::string> entries;
  if (lines.empty()) return entries;
  for (;;) {
    const size_t end = lines.find('\n');
    // An argv entry ends at its first zero byte.
    const std::string_view line = lines.substr(0, end);
    entries.push_back(confineEntry(std::string(line.substr(0, line.find('\0')))));
    if (end == std::string_view::npos) return entries;
    lines.remove_prefix(end + 1);
  }
}

void placeFile(std::string_view name, const std::optional<std::string_view>& contents) {
  const std::string path = Sandbox::get().path(name);
  if (contents) {
    writeFile(path, name == kPlotFile ? std::string(*contents) : foldHeaderCount(*contents));
  } else {
    removeFile(path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HostArray host;
  const auto sections = sectionsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  placeFile(kStoreFile, sections[2]);
  placeFile(kSectorFile, sections[3]);
  placeFile(kPlotFile, sections[4]);
  const size_t records = host.setCompactRecords(sections[1].value_or(""));

  std::string_view calls = sections[0].value_or("");
  bubblefinder::reliability::SilentConsole console;
  bubblefinder::BubbleFinder finder(console);
  finder.settings().totalSectors = kMostSectors;
  for (;;) {
    const size_t end = calls.find(kNextCall);
    const std::string_view switches = calls.substr(0, end);
    checkedCall(finder, entriesOf(switches), host.data(), switches.empty());
    if (end == std::string_view::npos) break;
    calls.remove_prefix(end + kNextCall.size());
  }
  checkNextCallWorks(finder);
  host.clear(records);
  return 0;
}
