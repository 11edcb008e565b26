// The heap meter: counts the bytes that the program holds through the global
// operator new and delete, so that a benchmark can read the peak of one call.
// It replaces those operators for the whole benchmark program, the library's
// units included; memory from malloc itself is not seen.
#ifndef BUBBLEFINDER_BENCH_HEAP_METER_H_
#define BUBBLEFINDER_BENCH_HEAP_METER_H_

#include <cstddef>

namespace bubblefinder::bench {

// Bytes held now.
size_t heapInUse();
// The most bytes held at once since the last resetHeapPeak().
size_t heapPeak();
// Starts a new peak at the bytes held now.
void resetHeapPeak();

}  // namespace bubblefinder::bench

#endif  // BUBBLEFINDER_BENCH_HEAP_METER_H_
