// Import of the host's in-memory sector records.
#ifndef BUBBLEFINDER_SECTORS_HOST_IMPORT_H_
#define BUBBLEFINDER_SECTORS_HOST_IMPORT_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/status.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// The warp targets that one 108-byte host record holds, as the import reads
// them: `count` of them (a warp count of 0 or below gives none, one above six
// reads six), each cut to its low 16 bits, 0 naming no sector.
struct HostRecordTargets {
  std::array<uint16_t, kMaxOutWarps> targets{};
  size_t count = 0;
};
HostRecordTargets hostRecordTargets(const unsigned char* record);

// Reads `totalSectors` host records of 108 bytes, never writing to them,
// marks every sector explored and adds each record's warps to the map.
// A null array counts as records without warps.
// REQUIRES: map.count() == totalSectors
Status importHostSectors(SectorMap& map, const void* hostSectors, uint16_t totalSectors);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SECTORS_HOST_IMPORT_H_
