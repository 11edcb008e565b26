// The library's result text read back into bubbles, for the formats that
// show it in other shapes.
#ifndef BUBBLEFINDER_TOOL_RESULT_TEXT_H_
#define BUBBLEFINDER_TOOL_RESULT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace bubblefinder::tools {

// One bubble as the result text tells it: its interior size and all of its
// sectors in the order the search added them, the seed first. The text names
// the entrances only of a bubble with one entrance (the seed); of a bubble
// with more it tells how many there are and that the seed is one of them.
struct FoundBubble {
  size_t number = 0;  // its place in the result, from 1
  size_t interior = 0;
  std::vector<uint16_t> sectors;
  // Worked out from the map (see neighbourhood.h); empty until then.
  std::vector<uint16_t> entrances;

  size_t entranceCount() const { return sectors.size() - interior; }
  // REQUIRES: !sectors.empty()
  uint16_t seed() const { return sectors.front(); }
};

// The bubbles of a result text (" " followed by "N:S1:...;" texts), in the
// library's order; nothing when the text is not of that shape.
std::optional<std::vector<FoundBubble>> parseResultText(std::string_view text);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_RESULT_TEXT_H_
