// HostMap: builds a host sector array (108-byte records) from a list of
// warps, so that test maps read as the warps they hold.
#ifndef BUBBLEFINDER_TESTING_HOST_MAP_H_
#define BUBBLEFINDER_TESTING_HOST_MAP_H_

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "bubblefinder/bubblefinder.h"

namespace bubblefinder::testing {

class HostMap {
 public:
  explicit HostMap(uint32_t sectors) : bytes_(size_t{sectors} * BUBBLEFINDER_HOST_RECORD_SIZE) {}

  // A one-way warp from `from` to `to`.
  HostMap& warp(uint32_t from, int32_t to) {
    unsigned char* record = at(from);
    auto& count = reinterpret_cast<signed char&>(record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET]);
    if (count >= 6) throw std::logic_error("a host record holds six warps");
    std::memcpy(record + BUBBLEFINDER_HOST_WARPS_OFFSET + 4 * count, &to, 4);
    ++count;
    return *this;
  }
  // Warps both ways between a and b.
  HostMap& link(uint32_t a, uint32_t b) {
    return warp(a, static_cast<int32_t>(b)).warp(b, static_cast<int32_t>(a));
  }
  // Two-way warps along a path: link(p0,p1), link(p1,p2), ...
  HostMap& path(std::initializer_list<uint32_t> sectors) {
    const uint32_t* prev = nullptr;
    for (const uint32_t& s : sectors) {
      if (prev != nullptr) link(*prev, s);
      prev = &s;
    }
    return *this;
  }
  // Sets a record's raw fields, for tests of the value reduction rules.
  HostMap& raw(uint32_t sector, signed char warpCount, std::initializer_list<int32_t> warps) {
    unsigned char* record = at(sector);
    record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET] = static_cast<unsigned char>(warpCount);
    int j = 0;
    for (int32_t w : warps) std::memcpy(record + BUBBLEFINDER_HOST_WARPS_OFFSET + 4 * j++, &w, 4);
    return *this;
  }

  const void* data() const { return bytes_.data(); }
  uint32_t sectors() const {
    return static_cast<uint32_t>(bytes_.size() / BUBBLEFINDER_HOST_RECORD_SIZE);
  }

 private:
  unsigned char* at(uint32_t sector) {
    if (sector == 0 || sector > sectors()) throw std::out_of_range("no such host sector");
    return bytes_.data() + size_t{sector - 1} * BUBBLEFINDER_HOST_RECORD_SIZE;
  }

  std::vector<unsigned char> bytes_;
};

}  // namespace bubblefinder::testing

#endif  // BUBBLEFINDER_TESTING_HOST_MAP_H_
