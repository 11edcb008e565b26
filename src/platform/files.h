// File streams as the run needs them: reading a file that must exist, the
// lock under which runs rewrite a store in turns, and replacing a file only
// once its new contents are complete.
//
// Every descriptor opened here lies above the three standard ones, so that a
// process that has closed its standard output or error never finds a file of
// ours there, nor console output in one.
#ifndef BUBBLEFINDER_PLATFORM_FILES_H_
#define BUBBLEFINDER_PLATFORM_FILES_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace bubblefinder {

// The buffer every file stream of the run gets: records go in and out in
// few system calls.
inline constexpr size_t kFileStreamBuffer = 1 << 16;
// The largest store, 16 + 16 x 65,535 bytes, fits this buffer whole.
inline constexpr size_t kWholeFileBuffer = (size_t{1} << 20) + 4096;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open C stream, closed when the handle goes.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Why an existing file could not be opened. Only kMissing says that the file
// is not there (in a folder that is); every other failure (no permission, no
// descriptor left, a folder in its place) says nothing about its contents.
enum class OpenFailure { kNone, kMissing, kRefused };

struct OpenedFile {
  FileHandle file;
  OpenFailure failure = OpenFailure::kNone;
};

// Opens an existing file exactly by the name given (no expansion of any
// kind), in binary or text mode. Only a regular file (a file on disk) is
// opened: a directory, a FIFO, a pipe or a device is refused, and the open
// itself never waits, so that no read can wait for a writer or never end.
OpenedFile openExisting(const std::string& path, bool binary);

// openExisting() for callers to whom every failure is the same: null when
// the file cannot be opened.
FileHandle openForReading(const std::string& path, bool binary);

// The advisory lock that runs rewriting a store take in turns: held from
// before the store is read until its new version is in place, so that no
// run's warps are lost to another run's rewrite. It locks the folder that
// holds the store (after following links), which exists whether or not the
// store does and stays put when the store is replaced. Taking it waits
// until the run holding it is done. Released when the object goes.
class StoreLock {
 public:
  explicit StoreLock(const std::string& storePath);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // False when the folder could not be locked (it does not exist, or its
  // file system keeps no locks); the rewrite then runs unguarded.
  bool held() const { return held_; }

 private:
  bool held_ = false;
  // The platform's handle of the lock: the locked folder's descriptor, or a
  // mutex named after the folder's volume serial number and file index, which
  // every name of the folder shares.
  intptr_t handle_ = -1;
};

// Writes a new version of a file beside the old one and puts it in the old
// one's place only when commit() succeeds, so that a failure at any point
// leaves the old file as it was. The temporary file is private to its owner
// until it is complete; the new file then keeps the old one's permissions
// and, where the process may give them, its owner and group (a new file gets
// the usual permissions). A name that is a symbolic link replaces the file
// the link points to. A replaced file loses its other hard links. A name that
// exists but is no regular file, or may not be written, is refused as opening
// it for writing would refuse it. Destroying an uncommitted writer removes
// its temporary file.
//
// With a lock held on the store's folder, temporary files left by killed
// runs for the same file are removed first: under the lock no live run can
// own one.
//
// When the folder takes no new file but the file itself may be written, the
// new contents are written over the old ones in place instead. That keeps
// the file's links, but there is no old version to fall back on, so the
// stream holds contents of up to kWholeFileBuffer bytes (every store) whole
// until commit(), which hands them to the system in one write (repeated
// only for what a short write left), then cuts the file to their length and
// syncs it. A writer given up before commit() leaves the old file as it was;
// a process killed during that one write, a crash before the sync or a full
// disk can still leave the file part new, part old.
class ReplacingFile {
 public:
  // Creates the temporary file; check stream() for null (refused, or the
  // folder takes no new file and the file cannot be written in place).
  explicit ReplacingFile(const std::string& path, const StoreLock* lock = nullptr);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The buffered stream to write to; null when it could not be opened.
  std::FILE* stream() const { return stream_; }
  // Whether the contents are written over the old file in place.
  bool inPlace() const { return inPlace_; }
  // Flushes and syncs the new contents and moves them into place, syncing
  // the folder too. False, with the old file kept and the temporary removed,
  // on any failure (in place, the file may be damaged).
  bool commit();

 private:
  // Gives the stream a buffer that holds the whole contents, so that they
  // reach the file in one write.
  void holdWholeContents();
  void discard();
  // Lets closing the in-place stream write nothing: a writer given up before
  // commit() leaves the old file as it was.
  void dropUnwrittenContents();

  std::string target_;
  std::string temporary_;
  // The stream's buffer, made before anything else; the destructor closes
  // the stream before it goes.
  std::unique_ptr<char[]> buffer_;
  std::FILE* stream_ = nullptr;
  const StoreLock* lock_ = nullptr;
  bool inPlace_ = false;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_PLATFORM_FILES_H_
