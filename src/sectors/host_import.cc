#include "sectors/host_import.h"

#include <algorithm>

#include "base/little_endian.h"
#include "base/messages.h"
#include "bubblefinder/bubblefinder.h"

namespace bubblefinder {
namespace {

constexpr size_t kHostWarpSlots = 6;

// The low 16 bits of the little-endian 32-bit value at `bytes`: all that
// decides which sector a target names.
uint16_t lowBitsAt(const unsigned char* bytes) { return getLittleEndian16(bytes); }

}  // namespace

Status importHostSectors(SectorMap& map, const void* hostSectors, uint16_t totalSectors) {
  const auto* records = static_cast<const unsigned char*>(hostSectors);
  for (uint32_t i = 0; i < totalSectors; ++i) {
    const auto s = static_cast<uint16_t>(i + 1);
    map.sector(s).explored = 1;
    if (records == nullptr) continue;
    const unsigned char* record = records + size_t{i} * BUBBLEFINDER_HOST_RECORD_SIZE;
    const auto warpCount = static_cast<int8_t>(record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET]);
    if (warpCount <= 0) continue;
    const size_t used = std::min<size_t>(static_cast<size_t>(warpCount), kHostWarpSlots);
    for (size_t j = 0; j < used; ++j) {
      const uint16_t target = lowBitsAt(record + BUBBLEFINDER_HOST_WARPS_OFFSET + 4 * j);
      if (target == 0 || target > totalSectors) continue;
      if (!map.addWarp(s, target)) return Status::failure(FileError(kTooManyWarps));
    }
  }
  return Status();
}

}  // namespace bubblefinder
