#include "reliability_support.h"

#include <algorithm>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BUBBLEFINDER_HAVE_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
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
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

std::string BinaryFile::bytes() const {
  std::string out;
  auto put16 = [&out](uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  put16(magic_ & 0xFFFF);
  put16(magic_ >> 16);
  put16(0x2143CEFA & 0xFFFF);
  put16(0x2143CEFA >> 16);
  put16(0);
  put16(0);
  out.push_back(static_cast<char>(version_.first));
  out.push_back(static_cast<char>(version_.second));
  put16(sectors_);
  for (uint32_t s = 1; s <= records_; ++s) {
    out.push_back(1);
    out.append(3, '\0');
    std::vector<uint16_t> slots(6, 0);
    if (auto it = warps_.find(static_cast<uint16_t>(s)); it != warps_.end()) {
      std::copy_n(it->second.begin(), std::min<size_t>(6, it->second.size()), slots.begin());
    }
    for (uint16_t slot : slots) put16(slot);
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
