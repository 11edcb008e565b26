// An edge list: a plain text map with one warp "from to" per line, turned
// into the host records that the library reads.
#ifndef BUBBLEFINDER_TOOL_EDGE_LIST_H_
#define BUBBLEFINDER_TOOL_EDGE_LIST_H_

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace bubblefinder::tools {

// The warps of an edge list, by source sector. Each sector holds at most six
// distinct targets, in the order of their first line; a repeated line adds
// nothing, as the library itself keeps one copy of a warp.
class EdgeList {
 public:
  static constexpr uint32_t kMaxSector = 65535;
  static constexpr size_t kMaxWarps = 6;

  enum class Add { kAdded, kRepeated, kFull };
  // Adds the warp unless it is held already; kFull, changing nothing, when
  // `from` holds six other targets.
  // REQUIRES: both sectors in 1..kMaxSector
  Add addWarp(uint16_t from, uint16_t to);

  // The largest sector number on any line, as source or target; 0 when the
  // list holds no warp.
  uint16_t largestSector() const { return largestSector_; }
  size_t warpCount() const { return warpCount_; }

  // Host records for sectors 1..sectors: record i holds the warps of sector
  // i + 1. Warps from sectors above `sectors` are left out.
  std::vector<unsigned char> hostRecords(uint32_t sectors) const;

 private:
  struct Targets {
    std::array<uint16_t, kMaxWarps> sectors{};
    uint8_t count = 0;
  };

  std::vector<Targets> bySource_ = std::vector<Targets>(kMaxSector + 1);
  uint16_t largestSector_ = 0;
  size_t warpCount_ = 0;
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

// Reads "from to" lines: blanks around and between the two numbers, "#" to
// the end of the line a comment, blank lines ignored. Sector numbers are
// decimal, 1 to 65,535. Every bad line is reported; the warps of the good
// lines are kept either way.
EdgeListParse parseEdgeList(std::istream& in);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_EDGE_LIST_H_
