// A list of owned bubbles with a capacity, and the filter that removes the
// redundant ones.
#ifndef BUBBLEFINDER_BUBBLES_BUBBLE_LIST_H_
#define BUBBLEFINDER_BUBBLES_BUBBLE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bubbles/bubble.h"

namespace bubblefinder {

// Owns its bubbles, in the order appended. Grows as bubbles arrive: no room
// is reserved for the capacity up front, and counts are not limited to 16
// bits.
class BubbleList {
 public:
  explicit BubbleList(uint32_t capacity) : capacity_(capacity) {}

  uint32_t capacity() const { return capacity_; }
  size_t size() const { return items_.size(); }
  bool full() const { return items_.size() >= capacity_; }
  // False, with the list unchanged, when it is full.
  bool append(Bubble bubble);
  const Bubble& operator[](size_t i) const { return items_[i]; }
  const std::vector<Bubble>& items() const { return items_; }

  // Appends to `filtered` a copy of every bubble that no other bubble of this
  // list makes redundant: of equal bubbles only the last survives, and a
  // bubble covered by another, not equal one is dropped. Order is kept.
  // REQUIRES: filtered is empty
  void filterInto(BubbleList& filtered) const;

  // The result text: one space, then the text of every bubble in order.
  std::string resultText() const;

 private:
  std::vector<Bubble> items_;
  uint32_t capacity_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BUBBLES_BUBBLE_LIST_H_
