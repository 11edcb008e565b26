// Helpers of the reliability tests: a console that stays silent, leak
// checks, binary sector files built from warps, and calls from a list of
// entries. Files and descriptors are in scratch_files.h.
#ifndef BUBBLEFINDER_TESTS_RELIABILITY_RELIABILITY_SUPPORT_H_
#define BUBBLEFINDER_TESTS_RELIABILITY_RELIABILITY_SUPPORT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/bubble_finder.h"
#include "platform/console.h"
#include "scratch_files.h"
#include "sectors/sector_file_format.h"

namespace bubblefinder::reliability {

// A console that drops its output and never has a key waiting, and that
// allocates nothing while a call runs but the key watch the search asks for.
class SilentConsole final : public Console {
 public:
  void write(std::string_view) override {}
  std::unique_ptr<KeyWatch> watchKeys() override;
};

// Whether this build runs under AddressSanitizer (and so LeakSanitizer).
bool underAddressSanitizer();

// True unless LeakSanitizer (in a sanitizer build) finds a block that nothing
// points to any more. Always true in a build without it.
bool noLeakFound();

// A binary sector file: the header for `sectors`, then records 1..`records`
// (all of them unless cut short), explored, with the warps given.
class BinaryFile {
 public:
  explicit BinaryFile(uint16_t sectors) : sectors_(sectors), records_(sectors) {}
  BinaryFile& warp(uint16_t from, uint16_t to) {
    warps_[from].push_back(to);
    return *this;
  }
  BinaryFile& records(uint32_t count) {
    records_ = count;
    return *this;
  }
  BinaryFile& version(unsigned char high, unsigned char low) {
    version_ = {high, low};
    return *this;
  }
  // The first four magic bytes, as a little-endian number.
  BinaryFile& magic(uint32_t first) {
    firstMagic_ = first;
    return *this;
  }
  std::string bytes() const;

 private:
  uint16_t sectors_;
  uint32_t records_;
  std::pair<unsigned char, unsigned char> version_{kBinaryVersion >> 8, kBinaryVersion & 0xFF};
  std::optional<uint32_t> firstMagic_;
  std::map<uint16_t, std::vector<uint16_t>> warps_;
};

// argv = {"host", entries...}, pointing into `entries`, which must outlive it.
std::vector<const char*> argvOf(const std::vector<std::string>& entries);

// Runs one call with argv = {"host", entries...}.
std::string runCall(BubbleFinder& finder, const std::vector<std::string>& entries,
                    const void* hostSectors);

}  // namespace bubblefinder::reliability

#endif  // BUBBLEFINDER_TESTS_RELIABILITY_RELIABILITY_SUPPORT_H_
