// An edge list: a plain text map with one warp "from to" per line, turned
// into the library's map or the host records that the library reads.
#ifndef BUBBLEFINDER_TOOL_EDGE_LIST_H_
#define BUBBLEFINDER_TOOL_EDGE_LIST_H_

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "sectors/sector_map.h"

namespace bubblefinder::tools {

// A sector and a number of its warps.
struct SectorCount {
  uint16_t sector = 0;
  size_t warps = 0;
  friend bool operator==(const SectorCount&, const SectorCount&) = default;
};

// The warps of an edge list, by source sector. Each sector holds at most six
// distinct targets, in the order of their first line; a repeated line adds
// nothing, as the library itself keeps one copy of a warp. Distinct targets
// beyond the sixth are counted, not held: the map keeps a sector's first six,
// as the library's interface does when it drops extra warps.
class EdgeList {
 public:
  static constexpr uint32_t kMaxSector = 65535;
  static constexpr size_t kMaxWarps = 6;

  enum class Add { kAdded, kRepeated, kFull };
  // Adds the warp unless it is held already; kFull, changing nothing but the
  // count of extra warps, when `from` holds six other targets.
  // REQUIRES: both sectors in 1..kMaxSector
  Add addWarp(uint16_t from, uint16_t to);

  // Every sector that was given more than six distinct targets, ascending,
  // with the number of distinct targets it was given.
  std::vector<SectorCount> crowdedSectors() const;
  // The distinct warps beyond the sixth of their sector, in all.
  size_t extraWarps() const { return extraWarps_; }
  // Whether some warp held has a warp back.
  bool anyWarpBack() const;

  // The largest sector number on any line, as source or target; 0 when the
  // list holds no warp.
  uint16_t largestSector() const { return largestSector_; }
  size_t warpCount() const { return warpCount_; }

  // Host records for sectors 1..sectors: record i holds the warps of sector
  // i + 1. Warps from sectors above `sectors` are left out.
  std::vector<unsigned char> hostRecords(uint32_t sectors) const;
  // The map that the library's import of hostRecords(kMaxSector) makes,
  // made without the records: every sector 1..totalSectors explored, and
  // the warps held from each, in order, into sectors up to totalSectors.
  // Fails as the import does. REQUIRES: map.count() == totalSectors
  Status addTo(SectorMap& map, uint16_t totalSectors) const;

 private:
  struct Targets {
    std::array<uint16_t, kMaxWarps> sectors{};
    uint8_t count = 0;
  };

  // By source, from its first warp on: empty while the list has none, so
  // that a run without an edge list never touches it.
  std::vector<Targets> bySource_;
  // The distinct targets beyond the sixth, by source: few sectors have any.
  std::map<uint16_t, std::vector<uint16_t>> extra_;
  uint16_t largestSector_ = 0;
  size_t warpCount_ = 0;
  size_t extraWarps_ = 0;
};

// One bad line: its 1-based number and what is wrong with it.
struct EdgeListProblem {
  size_t line = 0;
  std::string problem;
};

struct EdgeListParse {
  EdgeList edges;
  std::vector<EdgeListProblem> problems;  // empty when every line is good
};

// Reads "from to" lines into `edges`: blanks around and between the two
// numbers, "#" to the end of the line a comment, blank lines ignored. A
// third column that begins with "{" is the data of a link, as networkx's
// write_edgelist writes it ("1 2 {}", "1 2 {'weight': 3}"), and is ignored.
// Sector numbers are decimal, 1 to 65,535. With `twoWay` each line is a
// warp both ways. Every bad line is reported; the warps of the good lines
// are kept either way.
std::vector<EdgeListProblem> readEdgeList(std::istream& in, bool twoWay, EdgeList& edges);
// Reads the list as readEdgeList() does, and a sector given more than six
// distinct targets is a problem too, reported once at the line of its
// seventh, with its count: for readers that refuse such a map outright.
EdgeListParse parseEdgeList(std::istream& in, bool twoWay = false);

// Whether text that begins with these bytes is a binary sector file rather
// than a list: its header's first bytes, or a zero byte.
bool looksBinary(std::string_view start);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_EDGE_LIST_H_
