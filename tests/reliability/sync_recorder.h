// Records every fsync() of the process, in order: the kind and the identity
// of the file it synced. The tests that link it see what reaches the disk
// before a run reports success.
#ifndef BUBBLEFINDER_RELIABILITY_SYNC_RECORDER_H_
#define BUBBLEFINDER_RELIABILITY_SYNC_RECORDER_H_

#include <sys/types.h>

#include <vector>

namespace bubblefinder::testing {

struct SyncedFile {
  bool folder;
  dev_t device;
  ino_t inode;
};

// The fsync() calls since the last clearSyncs().
std::vector<SyncedFile> syncedFiles();
void clearSyncs();

}  // namespace bubblefinder::testing

#endif  // BUBBLEFINDER_RELIABILITY_SYNC_RECORDER_H_
