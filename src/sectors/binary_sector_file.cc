#include "sectors/binary_sector_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/messages.h"
#include "base/numbers.h"
#include "sectors/warp_batch.h"

namespace bubblefinder {
namespace {

constexpr uint32_t kProgressEvery = 50;

// How many records one read brings: a file is read at the speed of its
// bytes, not of one library call per record, into a buffer small enough to
// stay in the processor's cache.
constexpr size_t kRecordsPerRead = 2048;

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
  // The warps of the records before a bad one stay in the map, as they
  // would one warp at a time; the records after the last whole one are
  // missing, which ends the run once those before it are loaded.
  WarpBatch batch(map);
  const auto loaded = [&batch](Status status) {
    batch.commit();
    return status;
  };
  std::vector<unsigned char> buffer(kBinaryRecordSize * kRecordsPerRead);
  for (uint32_t first = 0; first < totalSectors; first += kRecordsPerRead) {
    const size_t wanted = std::min<size_t>(kRecordsPerRead, totalSectors - first);
    const size_t whole = std::fread(buffer.data(), kBinaryRecordSize, wanted, stream);
    for (uint32_t i = 0; i < whole; ++i) {
      const unsigned char* record = buffer.data() + kBinaryRecordSize * i;
      const auto s = static_cast<uint16_t>(first + i + 1);
      if (s % kProgressEvery == 0) console.write(progressCounter(s));
      map.sector(s).explored = record[kBinaryExploredOffset];
      std::array<uint16_t, kBinaryWarpSlots> targets;
      for (size_t slot = 0; slot < kBinaryWarpSlots; ++slot) {
        targets[slot] = binaryWarpTarget(record, slot);
      }
      if (*std::max_element(targets.begin(), targets.end()) <= totalSectors &&
          batch.addAllWarps(s, targets)) {
        continue;
      }
      // A record the map cannot take whole: its warps one at a time, up to
      // the one that fails.
      for (const uint16_t target : targets) {
        if (target > totalSectors) {
          return loaded(Status::failure(BadSectorError(kExceedsSectorCount, totalSectors)));
        }
        if (target == 0) continue;
        if (!batch.addWarp(s, target)) return loaded(Status::failure(FileError(kTooManyWarps)));
      }
    }
    if (whole < wanted) return loaded(Status::failure(FileError(kErrorReadingSectorFile)));
  }
  return loaded(Status());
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
