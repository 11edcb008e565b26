// Import of the host's in-memory sector records.
#ifndef BUBBLEFINDER_SECTORS_HOST_IMPORT_H_
#define BUBBLEFINDER_SECTORS_HOST_IMPORT_H_

#include <cstdint>

#include "base/status.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// Reads `totalSectors` host records of 108 bytes, never writing to them,
// marks every sector explored and adds each record's warps to the map.
// A null array counts as records without warps.
// REQUIRES: map.count() == totalSectors
Status importHostSectors(SectorMap& map, const void* hostSectors, uint16_t totalSectors);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SECTORS_HOST_IMPORT_H_
