#include "sectors/binary_sector_file.h"

#include <array>

#include "base/messages.h"
#include "base/numbers.h"

namespace bubblefinder {
namespace {

constexpr std::array<unsigned char, 8> kMagic = {0x12, 0x34, 0xDE, 0xAD, 0xFA, 0xCE, 0x43, 0x21};
constexpr unsigned kMinVersion = 14;
constexpr uint32_t kProgressEvery = 50;
constexpr size_t kWarpSlotsOffset = 4;

}  // namespace

std::string progressCounter(uint32_t recordNumber) {
  return std::string(5, '\b') + rightAligned(recordNumber, 5);
}

std::optional<uint16_t> readBinaryHeader(std::FILE* stream) {
  std::array<unsigned char, kBinaryHeaderSize> header{};
  if (std::fread(header.data(), 1, header.size(), stream) != header.size()) return std::nullopt;
  for (size_t i = 0; i < kMagic.size(); ++i) {
    if (header[i] != kMagic[i]) return std::nullopt;
  }
  if (header[12] * 256u + header[13] < kMinVersion) return std::nullopt;
  return static_cast<uint16_t>(header[14] | (header[15] << 8));
}

Status readBinarySectorFile(SectorMap& map, std::FILE* stream, uint16_t totalSectors,
                            Console& console) {
  if (std::fseek(stream, static_cast<long>(kBinaryHeaderSize), SEEK_SET) != 0) {
    return Status::failure(FileError(kErrorReadingSectorFile));
  }
  std::array<unsigned char, kBinaryRecordSize> record{};
  for (uint32_t i = 0; i < totalSectors; ++i) {
    const auto s = static_cast<uint16_t>(i + 1);
    if (std::fread(record.data(), 1, record.size(), stream) != record.size()) {
      return Status::failure(FileError(kErrorReadingSectorFile));
    }
    if (s % kProgressEvery == 0) console.write(progressCounter(s));
    map.sector(s).explored = record[0];
    for (size_t slot = 0; slot < kMaxOutWarps; ++slot) {
      const size_t at = kWarpSlotsOffset + 2 * slot;
      const auto target = static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
      if (target > totalSectors) {
        return Status::failure(BadSectorError(kExceedsSectorCount, totalSectors));
      }
      if (target == 0) continue;
      if (!map.addWarp(s, target)) return Status::failure(FileError(kTooManyWarps));
    }
  }
  return Status();
}

Status writeBinarySectorFile(const SectorMap& map, std::FILE* stream, uint16_t totalSectors,
                             Console& console) {
  std::array<unsigned char, kBinaryHeaderSize> header{};
  for (size_t i = 0; i < kMagic.size(); ++i) header[i] = kMagic[i];
  header[13] = kMinVersion;
  header[14] = static_cast<unsigned char>(totalSectors & 0xFF);
  header[15] = static_cast<unsigned char>(totalSectors >> 8);
  if (std::fwrite(header.data(), 1, header.size(), stream) != header.size()) {
    return Status::failure(FileError(kErrorWritingBinaryFile));
  }
  for (uint32_t i = 0; i < totalSectors; ++i) {
    const auto s = static_cast<uint16_t>(i + 1);
    if (s % kProgressEvery == 0) console.write(progressCounter(s));
    std::array<unsigned char, kBinaryRecordSize> record{};
    const SectorRecord& sector = map.sector(s);
    record[0] = sector.explored;
    const auto warps = sector.outWarps();
    for (size_t slot = 0; slot < warps.size() && slot < kMaxOutWarps; ++slot) {
      const size_t at = kWarpSlotsOffset + 2 * slot;
      record[at] = static_cast<unsigned char>(warps[slot].sector & 0xFF);
      record[at + 1] = static_cast<unsigned char>(warps[slot].sector >> 8);
    }
    if (std::fwrite(record.data(), 1, record.size(), stream) != record.size()) {
      return Status::failure(FileError(kErrorWritingBinaryFile));
    }
  }
  return Status();
}

}  // namespace bubblefinder
