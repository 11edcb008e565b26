// File streams as the run needs them: reading a file that must exist, and
// replacing a file only once its new contents are complete.
#ifndef BUBBLEFINDER_PLATFORM_FILES_H_
#define BUBBLEFINDER_PLATFORM_FILES_H_

#include <cstdio>
#include <memory>
#include <string>

namespace bubblefinder {

// The buffer every file stream of the run gets: records go in and out in
// few system calls.
inline constexpr size_t kFileStreamBuffer = 1 << 16;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open C stream, closed when the handle goes.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens an existing file exactly by the name given (no expansion of any
// kind), in binary or text mode. Null when it cannot be opened or names a
// directory.
FileHandle openForReading(const std::string& path, bool binary);

// Writes a new version of a file beside the old one and puts it in the old
// one's place only when commit() succeeds, so that a failure at any point
// leaves the old file as it was. A name that is a symbolic link replaces the
// file the link points to; the new file keeps the old one's permissions and,
// where the process may give them, its owner and group. A name that exists
// but is no regular file, or may not be written, is refused as opening it for
// writing would refuse it. Destroying an uncommitted writer removes its
// temporary file.
class ReplacingFile {
 public:
  // Creates the temporary file; check stream() for null (refused, or the
  // folder takes no new file).
  explicit ReplacingFile(const std::string& path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The buffered stream to write to; null when the temporary could not be made.
  std::FILE* stream() const { return stream_; }
  // Flushes and syncs the new contents and moves them into place. False, with
  // the old file kept and the temporary removed, on any failure.
  bool commit();

 private:
  void discard();

  std::string target_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_PLATFORM_FILES_H_
