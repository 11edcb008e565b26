// Fuzzes the binary sector file reader: the input's bytes are the file of
// "-c", and then, in a fresh finder, the file of "-b", which a call that
// succeeds rewrites. A header count beyond the largest fuzzed map is folded
// (foldHeaderCount).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"

using namespace bubblefinder::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const HostArray& host = pathMapHost();
  const Sandbox& sandbox = Sandbox::get();
  const std::string bytes =
      foldHeaderCount(std::string_view(reinterpret_cast<const char*>(data), size));
  bubblefinder::reliability::SilentConsole console;

  writeFile(sandbox.path(kSectorFile), bytes);
  bubblefinder::BubbleFinder readOnly(console);
  checkedCall(readOnly, {"-c" + sandbox.path(kSectorFile)}, host.data());
  checkNextCallWorks(readOnly);

  writeFile(sandbox.path(kStoreFile), bytes);
  bubblefinder::BubbleFinder store(console);
  checkedCall(store, {"-b" + sandbox.path(kStoreFile)}, host.data());
  checkNextCallWorks(store);
  return 0;
}
