#include "interface/memory_stream.h"

#include <cstdio>

namespace bubblefinder {

#if defined(_WIN32)
// The Windows C library cannot read memory as a stream: a temporary file,
// removed when it is closed, holds a copy.
FileHandle openMemoryStream(const void* bytes, size_t size) {
  FileHandle file(std::tmpfile());
  if (!file) return file;
  if (std::fwrite(bytes, 1, size, file.get()) != size || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    file.reset();
  }
  return file;
}
#else
FileHandle openMemoryStream(const void* bytes, size_t size) {
  // Only read: the stream never writes to the bytes it is given.
  return FileHandle(fmemopen(const_cast<void*>(bytes), size, "rb"));
}
#endif

}  // namespace bubblefinder
