/*
 * Decodes the host's fixed-size sector records into short lists of warp targets and feeds them,
 * one sector at a time, to importSectorTargets(), which filters them and adds the warps.
 */
#include "sectors/host_import.h"

#include <algorithm>

#include "base/little_endian.h"
#include "base/messages.h"
#include "bubblefinder/bubblefinder.h"

namespace bubblefinder {

HostRecordTargets hostRecordTargets(const unsigned char* record) {
  HostRecordTargets read;
  // The byte is read as signed, so 0xFF is -1 and gives no targets, not 255 cut down to six.
  const auto warpCount = static_cast<int8_t>(record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET]);
  if (warpCount <= 0) return read;
  read.count = std::min<size_t>(static_cast<size_t>(warpCount), read.targets.size());
  for (size_t j = 0; j < read.count; ++j) {
    // The low 16 bits of the little-endian 32-bit target: all that decides
    // which sector it names.
    read.targets[j] = getLittleEndian16(record + BUBBLEFINDER_HOST_WARPS_OFFSET + 4 * j);
  }
  return read;
}

Status importHostSectors(SectorMap& map, const void* hostSectors, uint16_t totalSectors) {
  const auto* records = static_cast<const unsigned char*>(hostSectors);
  if (records == nullptr) {
    // The counter is wider than totalSectors: at 65535 a 16-bit one would wrap to 0 and the loop
    // would never end.
    for (uint32_t s = 1; s <= totalSectors; ++s) map.sector(static_cast<uint16_t>(s)).explored = 1;
    return Status();
  }
  return importSectorTargets(map, totalSectors, [records](uint16_t s) {
    return hostRecordTargets(records + size_t{s - 1u} * BUBBLEFINDER_HOST_RECORD_SIZE);
  });
}

}  // namespace bubblefinder
