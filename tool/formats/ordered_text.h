// Text made item by item on several threads and handed on in the items'
// order, in runs that each thread's own buffer holds: a format of hundreds
// of thousands of bubbles is written without the whole text ever being
// held, and without waiting for one thread to make it.
#ifndef BUBBLEFINDER_TOOL_ORDERED_TEXT_H_
#define BUBBLEFINDER_TOOL_ORDERED_TEXT_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace bubblefinder::tools {

// Takes the next piece of a text; false when it cannot (a failed write), which
// ends the text there.
using TextSink = std::function<bool(std::string_view text)>;

// Appends the text of one item to `out`.
using ItemWriter = std::function<void(size_t item, std::string& out)>;

// Items are made in runs of this many, one run per turn of a thread.
inline constexpr size_t kItemsPerRun = 512;

// Makes the text of items 0..count-1 with `writeItem` on the calling thread
// and up to threads - 1 more, and gives it to `sink` in the items' order,
// a run of items at a time, always from one thread at a time. Returns false
// as soon as the sink does; no item after that run is made. An exception
// thrown by `writeItem` ends the work and comes out here once every thread
// has ended. A thread that cannot be started leaves its share to the rest.
// REQUIRES: threads >= 1; writeItem may run on several threads at once.
bool writeItemsInOrder(size_t count, unsigned threads, const ItemWriter& writeItem,
                       const TextSink& sink);

// A sink that appends to `text`.
TextSink appendingTo(std::string& text);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_ORDERED_TEXT_H_
