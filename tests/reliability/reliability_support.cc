/*
 * Gives the tests a console without keys, a leak check, and sector files built in memory.
 * BinaryFile collects settings through chained setters; bytes() then encodes header and records
 * from them without changing the object. runCall() builds an argv through argvOf() that lives just
 * for that one call.
 */
#include "reliability_support.h"

#include <algorithm>
#include <memory>
#include <span>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BUBBLEFINDER_HAVE_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// A compiler that announces the sanitizer both ways defines the macro twice with the same value,
// which is allowed.
#define BUBBLEFINDER_HAVE_LSAN 1
#endif
#if defined(BUBBLEFINDER_HAVE_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace bubblefinder::reliability {
namespace {

class NoKeys final : public KeyWatch {
 public:
  std::optional<int> pollKey() override { return std::nullopt; }
  void flushInput() override {}
};

}  // namespace

std::unique_ptr<KeyWatch> SilentConsole::watchKeys() { return std::make_unique<NoKeys>(); }

bool underAddressSanitizer() {
#if defined(BUBBLEFINDER_HAVE_LSAN)
  return true;
#else
  return false;
#endif
}

bool noLeakFound() {
#if defined(BUBBLEFINDER_HAVE_LSAN)
  // The recoverable check returns after reporting a leak, where the plain one would end the
  // process.
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

std::string BinaryFile::bytes() const {
  BinaryHeader header = encodeBinaryHeader(sectors_);
  if (firstMagic_) {
    // Low half first: 0x11223344 puts 0x3344 at offset 0 and 0x1122 at offset 2.
    putLittleEndian16(&header[0], static_cast<uint16_t>(*firstMagic_ & 0xFFFF));
    putLittleEndian16(&header[2], static_cast<uint16_t>(*firstMagic_ >> 16));
  }
  header[kBinaryVersionOffset] = version_.first;
  header[kBinaryVersionOffset + 1] = version_.second;
  std::string out(header.begin(), header.end());
  // The counter is wider than a sector number: with 65535 records a uint16_t would wrap to 0 and
  // never end the loop.
  for (uint32_t s = 1; s <= records_; ++s) {
    std::span<const uint16_t> targets;
    if (auto it = warps_.find(static_cast<uint16_t>(s)); it != warps_.end()) {
      // Warps beyond kBinaryWarpSlots are dropped without an error.
      targets = std::span(it->second).first(std::min(kBinaryWarpSlots, it->second.size()));
    }
    const BinaryRecord record = encodeBinaryRecord(1, targets);
    out.append(record.begin(), record.end());
  }
  return out;
}

std::vector<const char*> argvOf(const std::vector<std::string>& entries) {
  std::vector<const char*> argv = {"host"};
  for (const std::string& entry : entries) argv.push_back(entry.c_str());
  return argv;
}

std::string runCall(BubbleFinder& finder, const std::vector<std::string>& entries,
                    const void* hostSectors) {
  const std::vector<const char*> argv = argvOf(entries);
  return finder.run(static_cast<int>(argv.size()), argv.data(), hostSectors);
}

}  // namespace bubblefinder::reliability
