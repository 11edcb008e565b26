/*
 * Defines fsync() for the whole executable: each call notes the file's kind, device and inode,
 * then does the real sync. One mutex guards the shared list, and syncedFiles() hands out a copy.
 */
#include "sync_recorder.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace bubblefinder::testing {
namespace {

std::mutex& syncsLock() {
  static std::mutex lock;
  return lock;
}

std::vector<SyncedFile>& syncs() {
  static std::vector<SyncedFile> recorded;
  return recorded;
}

}  // namespace

std::vector<SyncedFile> syncedFiles() {
  std::lock_guard<std::mutex> guard(syncsLock());
  return syncs();
}

void clearSyncs() {
  std::lock_guard<std::mutex> guard(syncsLock());
  syncs().clear();
}

}  // namespace bubblefinder::testing

// Takes the place of the C library's fsync() for this executable.
extern "C" int fsync(int fd) {
  using bubblefinder::testing::SyncedFile;
  struct stat info {};
  if (fstat(fd, &info) == 0) {
    std::lock_guard<std::mutex> guard(bubblefinder::testing::syncsLock());
    bubblefinder::testing::syncs().push_back(
        SyncedFile{S_ISDIR(info.st_mode), info.st_dev, info.st_ino});
  }
  // Asks the kernel directly, since calling fsync() here would recurse; the caller gets the real
  // result and errno.
  return static_cast<int>(syscall(SYS_fsync, fd));
}
