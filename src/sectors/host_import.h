// Import of the host's in-memory sector records.
#ifndef BUBBLEFINDER_SECTORS_HOST_IMPORT_H_
#define BUBBLEFINDER_SECTORS_HOST_IMPORT_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/messages.h"
#include "base/status.h"
#include "sectors/sector_map.h"
#include "sectors/warp_batch.h"

namespace bubblefinder {

// The warp targets that one 108-byte host record holds, as the import reads
// them: `count` of them (a warp count of 0 or below gives none, one above six
// reads six), each cut to its low 16 bits, 0 naming no sector.
struct HostRecordTargets {
  std::array<uint16_t, kMaxOutWarps> targets{};
  size_t count = 0;

  const uint16_t* begin() const { return targets.data(); }
  const uint16_t* end() const { return targets.data() + count; }
};
HostRecordTargets hostRecordTargets(const unsigned char* record);

// Reads `totalSectors` host records of 108 bytes, never writing to them,
// marks every sector explored and adds each record's warps to the map.
// A null array counts as records without warps.
// REQUIRES: map.count() == totalSectors
Status importHostSectors(SectorMap& map, const void* hostSectors, uint16_t totalSectors);

// The import of importHostSectors() from warp targets held elsewhere: marks
// sectors 1..totalSectors explored and adds, sector by sector, the warps to
// the targets that targetsOf(s) gives for sector s, in order, skipping 0 and
// sectors above totalSectors. The warps before a sector with too many stay
// in the map. REQUIRES: map.count() == totalSectors; targetsOf(s) gives a
// range of uint16_t.
template <typename TargetsOf>
Status importSectorTargets(SectorMap& map, uint16_t totalSectors, TargetsOf targetsOf) {
  WarpBatch batch(map);
  for (uint32_t s = 1; s <= totalSectors; ++s) {
    const auto source = static_cast<uint16_t>(s);
    map.sector(source).explored = 1;
    for (const uint16_t target : targetsOf(source)) {
      if (target == 0 || target > totalSectors) continue;
      if (!batch.addWarp(source, target)) {
        batch.commit();
        return Status::failure(FileError(kTooManyWarps));
      }
    }
  }
  batch.commit();
  return Status();
}

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SECTORS_HOST_IMPORT_H_
