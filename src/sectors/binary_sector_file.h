// Reading and writing the binary sector file: a 16-byte header with the
// number of sectors, then one 16-byte record per sector with its explored
// byte and up to six outgoing warps (sectors/sector_file_format.h).
#ifndef BUBBLEFINDER_SECTORS_BINARY_SECTOR_FILE_H_
#define BUBBLEFINDER_SECTORS_BINARY_SECTOR_FILE_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "base/status.h"
#include "platform/console.h"
#include "sectors/sector_file_format.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

inline constexpr uint16_t kMinFileSectors = 100;

// Reads the header from the start of `stream` and returns its sector count,
// or nothing when the header is short, its magic numbers differ or its
// version is below 14. The count itself is judged by the caller.
std::optional<uint16_t> readBinaryHeader(std::FILE* stream);

// Loads records 1..totalSectors into the map, printing the progress counter
// every 50 records.
// REQUIRES: map.count() == totalSectors
Status readBinarySectorFile(SectorMap& map, std::FILE* stream, uint16_t totalSectors,
                            Console& console);

// Writes the header and one record per sector of the map, printing the
// progress counter every 50 records.
// REQUIRES: map.count() == totalSectors
Status writeBinarySectorFile(const SectorMap& map, std::FILE* stream, uint16_t totalSectors,
                             Console& console);

// Five backspaces and the record number right-aligned in five characters.
std::string progressCounter(uint32_t recordNumber);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SECTORS_BINARY_SECTOR_FILE_H_
