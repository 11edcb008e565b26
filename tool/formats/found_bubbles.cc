#include "formats/found_bubbles.h"

#include <utility>

namespace bubblefinder::tools {

std::vector<FoundBubble> foundBubblesOf(std::vector<bubblefinder::FoundBubble> bubbles) {
  std::vector<FoundBubble> found;
  found.reserve(bubbles.size());
  for (bubblefinder::FoundBubble& bubble : bubbles) {
    FoundBubble shown;
    shown.number = found.size() + 1;
    // The interior is every sector that is not an entrance, and a result
    // may come without it.
    shown.interior = bubble.sectors.size() - bubble.entrances.size();
    shown.sectors = std::move(bubble.sectors);
    shown.searchEntrances = std::move(bubble.entrances);
    found.push_back(std::move(shown));
  }
  return found;
}

}  // namespace bubblefinder::tools
