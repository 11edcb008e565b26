// A read-only C stream over bytes in memory, for the readers of the sector
// file and the plot data, which read streams.
#ifndef BUBBLEFINDER_INTERFACE_MEMORY_STREAM_H_
#define BUBBLEFINDER_INTERFACE_MEMORY_STREAM_H_

#include <cstddef>

#include "platform/files.h"

namespace bubblefinder {

// A stream that reads the bytes from their start; null when none could be
// made. Where the C library reads memory as a stream, the stream reads the
// bytes in place: they must then outlive it. Elsewhere it reads a copy in a
// temporary file that goes with the stream.
// REQUIRES: size > 0; the bytes outlive the stream.
FileHandle openMemoryStream(const void* bytes, size_t size);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_INTERFACE_MEMORY_STREAM_H_
