// SharedAids: the structures that let the searches of one map on several
// threads skip or leave growths that can record nothing, each built once,
// by the first search that wants it, and taken up by the others as soon as
// it is there.
#ifndef BUBBLEFINDER_SEARCH_SHARED_AIDS_H_
#define BUBBLEFINDER_SEARCH_SHARED_AIDS_H_

#include <atomic>
#include <optional>

#include "search/far_side_walks.h"
#include "search/two_way_blocks.h"
#include "search/two_way_core.h"

namespace bubblefinder {

// One structure, built by the first search that asks for it; the others go
// on without it meanwhile, which finds the same bubbles with more work. Once
// settled() it is there for good, or found of no use (get() is then null).
// REQUIRES: it outlives every search that reads it.
template <typename T>
class SharedAid {
 public:
  // The structure, once it is there; null until then and when of no use.
  const T* get() const { return built_.load(std::memory_order_acquire); }
  // Whether it was built, useful or not.
  bool settled() const { return settled_.load(std::memory_order_acquire); }

  // Builds it with make(), which gives an empty optional for a structure of
  // no use, unless another search has taken that on. An exception of make()
  // comes out here, and the structure is then never built.
  template <typename Make>
  void buildUnlessTaken(Make make) {
    if (taken_.exchange(true, std::memory_order_acq_rel)) return;
    value_ = make();
    if (value_) built_.store(&*value_, std::memory_order_release);
    settled_.store(true, std::memory_order_release);
  }

 private:
  std::atomic<bool> taken_{false};
  std::atomic<bool> settled_{false};
  std::atomic<const T*> built_{nullptr};
  // Written once, by the search that took it on, before built_.
  std::optional<T> value_;
};

// What the searches over copies of one graph with the same settings share
// beside it (see BubbleSearch).
struct SharedAids {
  SharedAid<TwoWayBlocks> blocks;
  SharedAid<FarSideWalks> farSides;
  SharedAid<TwoWayCore> core;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_SHARED_AIDS_H_
