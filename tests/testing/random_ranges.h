// A range runner for tests of work that threads may split: it cuts the
// indices at random places, empty ranges included, and works the last
// range first, so that no range may rely on the one before it.
#ifndef BUBBLEFINDER_TESTING_RANDOM_RANGES_H_
#define BUBBLEFINDER_TESTING_RANDOM_RANGES_H_

#include <algorithm>
#include <cstddef>
#include <functional>
#include <random>
#include <vector>

#include "bubbles/bubble_list.h"

namespace bubblefinder::testing {

// Cuts each run at `cuts` random places drawn from `rng`.
// REQUIRES: rng outlives the runner.
inline RangeRunner backwardsInRandomRanges(std::mt19937& rng, int cuts) {
  return [&rng, cuts](size_t count, const std::function<void(size_t, size_t)>& work) {
    std::vector<size_t> at = {0, count};
    std::uniform_int_distribution<size_t> place(0, count);
    for (int k = 0; k < cuts; ++k) at.push_back(place(rng));
    std::sort(at.begin(), at.end());
    for (size_t k = at.size() - 1; k > 0; --k) work(at[k - 1], at[k]);
  };
}

}  // namespace bubblefinder::testing

#endif  // BUBBLEFINDER_TESTING_RANDOM_RANGES_H_
