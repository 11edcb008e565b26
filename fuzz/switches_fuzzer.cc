// Fuzzes the switch reader with any argv: the input's bytes, split at zero
// bytes, are the entries from argv[1] on. File switches name the sandbox's
// files, which hold small valid contents, so a call that gets through its
// switches goes on to load, write and search; a "-n" beyond the largest
// fuzzed map is folded (confineEntry).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace bubblefinder::fuzz;

std::vector<std::string> entriesOf(std::string_view input) {
  std::vector<std::string> entries;
  if (input.empty()) return entries;
  size_t start = 0;
  for (;;) {
    const size_t end = input.find('\0', start);
    entries.push_back(confineEntry(std::string(input.substr(start, end - start))));
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const HostArray& host = pathMapHost();
  const Sandbox& sandbox = Sandbox::get();
  writeFile(sandbox.path(kStoreFile), smallBinaryFile());
  writeFile(sandbox.path(kSectorFile), smallBinaryFile());
  writeFile(sandbox.path(kPlotFile), smallPlotData());

  const std::vector<std::string> entries =
      entriesOf(std::string_view(reinterpret_cast<const char*>(data), size));
  bubblefinder::reliability::SilentConsole console;
  bubblefinder::BubbleFinder finder(console);
  checkedCall(finder, entries, host.data());
  checkNextCallWorks(finder);
  return 0;
}
