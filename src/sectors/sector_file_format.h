// The layout of the binary sector file, the one definition that its reader
// and writer, the map generator and the tests share.
//
// A 16-byte header, then one 16-byte record per sector, sector 1 first.
//   header bytes 0-7    the magic numbers
//                8-11   zero
//                12-13  the version, high byte first
//                14-15  the number of sectors
//   record byte  0      the explored byte
//                1-3    zero
//                4-15   six warp targets, 0 for an empty slot
// Every number but the version is little-endian.
#ifndef BUBBLEFINDER_SECTORS_SECTOR_FILE_FORMAT_H_
#define BUBBLEFINDER_SECTORS_SECTOR_FILE_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/little_endian.h"

namespace bubblefinder {

inline constexpr size_t kBinaryHeaderSize = 16;
inline constexpr size_t kBinaryRecordSize = 16;
inline constexpr std::array<unsigned char, 8> kBinaryMagic = {0x12, 0x34, 0xDE, 0xAD,
                                                              0xFA, 0xCE, 0x43, 0x21};
inline constexpr size_t kBinaryVersionOffset = 12;
inline constexpr size_t kBinarySectorCountOffset = 14;
// The version written, and the least one read.
inline constexpr unsigned kBinaryVersion = 14;
inline constexpr size_t kBinaryExploredOffset = 0;
inline constexpr size_t kBinaryWarpSlotsOffset = 4;
inline constexpr size_t kBinaryWarpSlots = 6;
static_assert(kBinarySectorCountOffset + 2 == kBinaryHeaderSize);
static_assert(kBinaryWarpSlotsOffset + 2 * kBinaryWarpSlots == kBinaryRecordSize);

using BinaryHeader = std::array<unsigned char, kBinaryHeaderSize>;
using BinaryRecord = std::array<unsigned char, kBinaryRecordSize>;

constexpr BinaryHeader encodeBinaryHeader(uint16_t sectorCount) {
  BinaryHeader header{};
  for (size_t i = 0; i < kBinaryMagic.size(); ++i) header[i] = kBinaryMagic[i];
  header[kBinaryVersionOffset] = static_cast<unsigned char>(kBinaryVersion >> 8);
  header[kBinaryVersionOffset + 1] = static_cast<unsigned char>(kBinaryVersion & 0xFF);
  putLittleEndian16(&header[kBinarySectorCountOffset], sectorCount);
  return header;
}

// The header's sector count, or nothing when its magic numbers differ or
// its version is below kBinaryVersion. The count itself is judged by the
// caller. REQUIRES: kBinaryHeaderSize bytes at `header`.
constexpr std::optional<uint16_t> decodeBinaryHeader(const unsigned char* header) {
  for (size_t i = 0; i < kBinaryMagic.size(); ++i) {
    if (header[i] != kBinaryMagic[i]) return std::nullopt;
  }
  const unsigned version = header[kBinaryVersionOffset] * 256u + header[kBinaryVersionOffset + 1];
  if (version < kBinaryVersion) return std::nullopt;
  return getLittleEndian16(header + kBinarySectorCountOffset);
}

// REQUIRES: targets.size() <= kBinaryWarpSlots
constexpr BinaryRecord encodeBinaryRecord(uint8_t explored, std::span<const uint16_t> targets) {
  BinaryRecord record{};
  record[kBinaryExploredOffset] = explored;
  for (size_t slot = 0; slot < targets.size(); ++slot) {
    putLittleEndian16(&record[kBinaryWarpSlotsOffset + 2 * slot], targets[slot]);
  }
  return record;
}

// The target in one of the record's warp slots, 0 when the slot is empty.
// REQUIRES: kBinaryRecordSize bytes at `record`; slot < kBinaryWarpSlots
constexpr uint16_t binaryWarpTarget(const unsigned char* record, size_t slot) {
  return getLittleEndian16(record + kBinaryWarpSlotsOffset + 2 * slot);
}

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SECTORS_SECTOR_FILE_FORMAT_H_
