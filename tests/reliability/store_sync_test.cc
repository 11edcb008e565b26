// What a rewrite of the store syncs before the run reports success: the new
// file, and then the folder whose entry the rename changed, so that a power
// loss afterwards cannot bring the old store back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "entry/bubble_finder.h"
#include "sync_recorder.h"
#include "testing/fake_console.h"
#include "testing/host_map.h"
#include "testing/search_fixtures.h"
#include "testing/sector_files.h"

namespace bubblefinder {
namespace {

TEST(StoreSyncTest, TheNewStoreAndThenItsFolderAreSynced) {
  testing::ScratchDirectory dir;
  const std::string store = dir.path("store.bin");
  testing::FakeConsole console;
  BubbleFinder finder(console);
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "replaced" : "created");
    testing::clearSyncs();
    ASSERT_EQ(testing::runWith(finder, {"-u", "-b" + store}, testing::HostMap(1000)), " ");
    struct stat file {
    }, folder{};
    ASSERT_EQ(stat(store.c_str(), &file), 0);
    ASSERT_EQ(stat(dir.root().c_str(), &folder), 0);
    const std::vector<testing::SyncedFile> syncs = testing::syncedFiles();
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_FALSE(syncs[0].folder);
    EXPECT_EQ(syncs[0].inode, file.st_ino);
    EXPECT_TRUE(syncs[1].folder);
    EXPECT_EQ(syncs[1].inode, folder.st_ino);
    EXPECT_EQ(syncs[1].device, folder.st_dev);
  }
}

}  // namespace
}  // namespace bubblefinder
