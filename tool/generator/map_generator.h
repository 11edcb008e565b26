// Deterministic sector maps for samples, tests and benchmarks: a universe of
// sectors with mostly two-way warps between nearby sectors, a share of
// one-way warps, a few sectors without data, and planted pockets of one, two
// and three entrances, so that every search setting finds something; or a
// road network, all of whose warps go both ways.
#ifndef BUBBLEFINDER_TOOL_MAP_GENERATOR_H_
#define BUBBLEFINDER_TOOL_MAP_GENERATOR_H_

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bubblefinder::tools {

// One generated sector: its explored byte and its outgoing warps, in
// ascending order of target, warps[0..warpCount-1] in use.
struct GeneratedSector {
  uint8_t explored = 1;
  uint8_t warpCount = 0;
  std::array<uint16_t, 6> warps{};
};

// What a generated map looks like.
enum class MapKind {
  // Mostly two to four warps a sector, some one-way, pockets of every kind.
  universe,
  // A road network: junctions on a planar grid, most with three or four
  // roads, joined by long chains of sectors with two warps; a few dead ends
  // and loops hang off the roads. Every warp goes both ways and every sector
  // has data.
  roads,
  // A town's roads: a road network around a large well-knit centre, whose
  // junctions are joined directly and by every road of the grid, with
  // dead-end pockets behind single junctions (chains, some closed into
  // loops) and a few one-way streets; every other warp goes both ways.
  town,
};

struct MapGeneratorOptions {
  uint32_t sectors = 1000;  // 100 to 65,535
  uint64_t seed = 1;
  MapKind kind = MapKind::universe;
};

inline constexpr uint32_t kMinGeneratedSectors = 100;
inline constexpr uint32_t kMaxGeneratedSectors = 65535;

// Element i describes sector i + 1. The same options always give the same
// map, on every platform and standard library. Every sector has at most six
// outgoing warps, each to a sector of the map other than itself.
// Throws std::invalid_argument when the sector count is out of range.
std::vector<GeneratedSector> generateMap(const MapGeneratorOptions& options);

// The map as the host's array: one 108-byte record per sector, warpCount at
// offset 39 and six little-endian 32-bit targets at offset 40, every other
// byte zero.
std::vector<unsigned char> toHostRecords(const std::vector<GeneratedSector>& map);

// Writes the map as a binary sector file (header of version 14 and the
// sector count, then one 16-byte record per sector). False when the file
// cannot be written completely.
// REQUIRES: map.size() is at most 65,535
bool writeBinarySectorFile(const std::string& path, const std::vector<GeneratedSector>& map);
// The same, to an open stream, which stays open.
bool writeBinarySectorFile(std::FILE* out, const std::vector<GeneratedSector>& map);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_MAP_GENERATOR_H_
