#include "sectors/binary_sector_file.h"

#include <array>
#include <vector>

#include "base/messages.h"
#include "base/numbers.h"

namespace bubblefinder {
namespace {

constexpr uint32_t kProgressEvery = 50;

// How many records ahead the loader asks for the sectors a record warps
// into: their incoming lists lie anywhere in the map, and the records
// between hide the wait for them.
constexpr uint32_t kPrefetchAhead = 32;

void prefetchTargets(const SectorMap& map, const unsigned char* record, uint16_t totalSectors) {
  for (size_t slot = 0; slot < kBinaryWarpSlots; ++slot) {
    const uint16_t target = binaryWarpTarget(record, slot);
    if (target != 0 && target <= totalSectors) map.prefetchInWarps(target);
  }
}

}  // namespace

std::string progressCounter(uint32_t recordNumber) {
  return std::string(5, '\b') + rightAligned(recordNumber, 5);
}

std::optional<uint16_t> readBinaryHeader(std::FILE* stream) {
  BinaryHeader header{};
  if (std::fread(header.data(), 1, header.size(), stream) != header.size()) return std::nullopt;
  return decodeBinaryHeader(header.data());
}

Status readBinarySectorFile(SectorMap& map, std::FILE* stream, uint16_t totalSectors,
                            Console& console) {
  if (std::fseek(stream, static_cast<long>(kBinaryHeaderSize), SEEK_SET) != 0) {
    return Status::failure(FileError(kErrorReadingSectorFile));
  }
  // The records in one read: a file is read at the speed of its bytes, not
  // of one library call per record. The records after the last whole one
  // are missing, which ends the run once those before it are loaded.
  std::vector<unsigned char> records(kBinaryRecordSize * size_t{totalSectors});
  const size_t whole = std::fread(records.data(), 1, records.size(), stream) / kBinaryRecordSize;
  for (uint32_t i = 0; i < whole; ++i) {
    const unsigned char* record = records.data() + kBinaryRecordSize * i;
    if (i + kPrefetchAhead < whole) {
      prefetchTargets(map, records.data() + kBinaryRecordSize * (i + kPrefetchAhead), totalSectors);
    }
    const auto s = static_cast<uint16_t>(i + 1);
    if (s % kProgressEvery == 0) console.write(progressCounter(s));
    map.sector(s).explored = record[kBinaryExploredOffset];
    for (size_t slot = 0; slot < kBinaryWarpSlots; ++slot) {
      const uint16_t target = binaryWarpTarget(record, slot);
      if (target > totalSectors) {
        return Status::failure(BadSectorError(kExceedsSectorCount, totalSectors));
      }
      if (target == 0) continue;
      if (!map.addWarp(s, target)) return Status::failure(FileError(kTooManyWarps));
    }
  }
  if (whole < totalSectors) return Status::failure(FileError(kErrorReadingSectorFile));
  return Status();
}

Status writeBinarySectorFile(const SectorMap& map, std::FILE* stream, uint16_t totalSectors,
                             Console& console) {
  const BinaryHeader header = encodeBinaryHeader(totalSectors);
  if (std::fwrite(header.data(), 1, header.size(), stream) != header.size()) {
    return Status::failure(FileError(kErrorWritingBinaryFile));
  }
  for (uint32_t i = 0; i < totalSectors; ++i) {
    const auto s = static_cast<uint16_t>(i + 1);
    if (s % kProgressEvery == 0) console.write(progressCounter(s));
    const SectorRecord& sector = map.sector(s);
    std::array<uint16_t, kBinaryWarpSlots> targets{};
    size_t used = 0;
    for (const WarpEntry& warp : sector.outWarps()) {
      if (used < targets.size()) targets[used++] = warp.sector;
    }
    const BinaryRecord record = encodeBinaryRecord(sector.explored, std::span(targets).first(used));
    if (std::fwrite(record.data(), 1, record.size(), stream) != record.size()) {
      return Status::failure(FileError(kErrorWritingBinaryFile));
    }
  }
  return Status();
}

}  // namespace bubblefinder
