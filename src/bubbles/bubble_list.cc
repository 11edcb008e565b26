#include "bubbles/bubble_list.h"

#include <utility>

namespace bubblefinder {

bool BubbleList::append(Bubble bubble) {
  if (full()) return false;
  items_.push_back(std::move(bubble));
  return true;
}

std::string BubbleList::resultText() const {
  std::string text = " ";
  for (const Bubble& bubble : items_) bubble.appendText(text);
  return text;
}

}  // namespace bubblefinder
