// The bubbles of a result as the tool's formats show them.
#ifndef BUBBLEFINDER_TOOL_FOUND_BUBBLES_H_
#define BUBBLEFINDER_TOOL_FOUND_BUBBLES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bubblefinder/finder.h"

namespace bubblefinder::tools {

// One bubble of the result: its place in it, its interior size and all of
// its sectors in the order the search added them, the seed first. The
// entrances shown are those the map shows (see neighbourhood.h): the seed
// and the sectors a warp from outside enters.
struct FoundBubble {
  size_t number = 0;  // its place in the result, from 1
  size_t interior = 0;
  std::vector<uint16_t> sectors;
  // Worked out from the map (see neighbourhood.h); empty until then.
  std::vector<uint16_t> entrances;
  // The entrances the search gave the bubble, if known: the seed and every
  // sector a warp from outside enters are among them, since the search
  // takes in every sector with a warp into one of its interior sectors.
  // In the order of `sectors`, as the search gives them. Given up to
  // `entrances` once those are worked out.
  std::vector<uint16_t> searchEntrances{};

  size_t entranceCount() const { return sectors.size() - interior; }
  // REQUIRES: !sectors.empty()
  uint16_t seed() const { return sectors.front(); }
};

// The bubbles of a call's result, in its order, numbered from 1; the
// result may come without its interiors.
std::vector<FoundBubble> foundBubblesOf(std::vector<bubblefinder::FoundBubble> bubbles);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_FOUND_BUBBLES_H_
