#include "bubbles/bubble_list.h"

#include <utility>

namespace bubblefinder {

bool BubbleList::append(Bubble bubble) {
  if (full()) return false;
  items_.push_back(std::move(bubble));
  return true;
}

void BubbleList::filterInto(BubbleList& filtered) const {
  const size_t n = items_.size();
  for (size_t i = 0; i < n; ++i) {
    bool dropped = false;
    for (size_t j = 0; j < n && !dropped; ++j) {
      if (j == i) continue;
      if (items_[i].equals(items_[j])) {
        dropped = j > i;
      } else if (items_[j].covers(items_[i])) {
        dropped = true;
      }
    }
    if (!dropped) filtered.append(items_[i]);
  }
}

std::string BubbleList::resultText() const {
  std::string text = " ";
  for (const Bubble& bubble : items_) bubble.appendText(text);
  return text;
}

}  // namespace bubblefinder
