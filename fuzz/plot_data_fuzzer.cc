// Fuzzes the plot data reader: the input's bytes are the file of "-w", read
// on a map of 1000 sectors.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"

using namespace bubblefinder::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const HostArray& host = pathMapHost();
  const Sandbox& sandbox = Sandbox::get();
  writeFile(sandbox.path(kPlotFile), std::string_view(reinterpret_cast<const char*>(data), size));

  bubblefinder::reliability::SilentConsole console;
  bubblefinder::BubbleFinder finder(console);
  checkedCall(finder, {"-w" + sandbox.path(kPlotFile)}, host.data());
  checkNextCallWorks(finder);
  return 0;
}
