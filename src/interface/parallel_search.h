// The library's search spread over several threads, for programs that own
// their process: a host's call always searches on the caller's thread.
#ifndef BUBBLEFINDER_INTERFACE_PARALLEL_SEARCH_H_
#define BUBBLEFINDER_INTERFACE_PARALLEL_SEARCH_H_

#include <cstdint>

#include "base/settings.h"
#include "bubbles/bubble.h"
#include "bubbles/bubble_list.h"
#include "platform/console.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// Seeds are handed to the threads in runs of this many, in order.
inline constexpr uint32_t kSeedsPerChunk = 64;

// Searches the loaded, one-way-marked map on `threads` threads and leaves in
// `found` exactly what the library's own search leaves there: the same
// bubbles in the same order, the first maxBubbles of them and the full-list
// message on the console when there are more, and, when the space bar is
// pressed on the console, every bubble of the seeds before some seed and
// none after. Each thread searches runs of seeds with a search of its own
// into lists of its own, which are joined in seed order at the end; the
// calling thread watches the keyboard and tells the console of the progress.
// The join copies the threads' records through `copier` when one is given,
// else on threads started for it. Running out of memory in any thread
// throws std::bad_alloc here.
// REQUIRES: threads >= 1, seedsPerChunk >= 1; found is empty.
void searchInParallel(const SectorMap& map, const SearchSettings& settings,
                      const BubbleLimits& limits, Console& console, BubbleList& found,
                      unsigned threads, uint32_t seedsPerChunk = kSeedsPerChunk,
                      const RangeRunner& copier = {});

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_INTERFACE_PARALLEL_SEARCH_H_
