// What replacing a file means on Windows beyond the common tests: the file
// attributes and sharing of Windows, its devices, and names in the ANSI code
// page.
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "platform/files.h"
#include "testing/sector_files.h"

namespace bubblefinder {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

class FilesWindowsTest : public ::testing::Test {
 protected:
  testing::ScratchDirectory dir;
  const std::string store = dir.path("store.bin");
};

TEST_F(FilesWindowsTest, RefusesAReadOnlyFile) {
  writeFile(store, "old");
  ASSERT_TRUE(SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(testing::replaceWith(store, "new"));
  SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(readFile(store), "old");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
}

TEST_F(FilesWindowsTest, RefusesADevice) {
  EXPECT_FALSE(testing::replaceWith("NUL", "data"));
  EXPECT_TRUE(dir.entries().empty());
}

// Another program holds the file open and lets nobody delete or rename it:
// the new version cannot take its place, and nothing is left of it.
TEST_F(FilesWindowsTest, AFileHeldByAnotherProgramKeepsItsContents) {
  writeFile(store, "old");
  const Handle held(CreateFileA(store.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(testing::replaceWith(store, "new"));
  EXPECT_EQ(readFile(store), "old");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
}

TEST_F(FilesWindowsTest, TheNewFileKeepsTheOldAttributes) {
  writeFile(store, "old");
  ASSERT_TRUE(SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(testing::replaceWith(store, "new"));
  EXPECT_EQ(readFile(store), "new");
  EXPECT_EQ(GetFileAttributesA(store.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
            DWORD{FILE_ATTRIBUTE_HIDDEN});
  EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
}

// A name is the host's 8-bit string in the ANSI code page, the way the C
// runtime's fopen takes it; the replaced file is the one fopen finds.
TEST_F(FilesWindowsTest, ANameBeyondAsciiIsTheOneTheRuntimeOpens) {
  const std::string name = dir.path("caf\xe9 \xa7.bin");
  writeFile(name, "old");
  ASSERT_TRUE(testing::replaceWith(name, "new"));
  const FileHandle file = openForReading(name, true);
  ASSERT_NE(file, nullptr);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, file.get()), 3u);
  EXPECT_EQ(std::string(text), "new");
  EXPECT_EQ(dir.entries().size(), 1u);
}

TEST_F(FilesWindowsTest, BothKindsOfSlashNameTheFolder) {
  fs::create_directory(dir.path("sub"));
  const std::string name = dir.root().string() + "/sub\\store.bin";
  writeFile(name, "old");
  ASSERT_TRUE(testing::replaceWith(name, "new"));
  EXPECT_EQ(readFile(name), "new");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"sub"});
}

// A run that reads a store and another that replaces it do not fail on each
// other: Windows replaces no file that is open, so the new version takes the
// old one's place as soon as the reader lets go, and a file held open for its
// replacement (with the right to delete it) can still be read.
TEST_F(FilesWindowsTest, AFileBeingReadIsReplacedAndOneBeingReplacedIsRead) {
  writeFile(store, "old");
  OpenedFile reading = openExisting(store, true);
  ASSERT_NE(reading.file, nullptr);
  std::thread reader([&reading] {
    Sleep(20);
    reading.file.reset();
  });
  EXPECT_TRUE(testing::replaceWith(store, "new"));
  reader.join();
  EXPECT_EQ(readFile(store), "new");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
  const Handle renaming(CreateFileA(store.c_str(), DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(renaming.get(), INVALID_HANDLE_VALUE);
  const OpenedFile meanwhile = openExisting(store, true);
  EXPECT_EQ(meanwhile.failure, OpenFailure::kNone);
  EXPECT_NE(meanwhile.file, nullptr);
}

// A host that closed its standard output gets no file of ours in its place:
// console output written there would end up in the file.
TEST_F(FilesWindowsTest, AClosedStandardOutputNeverReceivesAFile) {
  writeFile(store, "old");
  std::fflush(stdout);
  const int saved = _dup(1);
  ASSERT_GE(saved, 0);
  _close(1);
  int readDescriptor = -1;
  int writeDescriptor = -1;
  {
    const OpenedFile opened = openExisting(store, true);
    if (opened.file) readDescriptor = _fileno(opened.file.get());
    ReplacingFile file(store);
    if (file.stream() != nullptr) writeDescriptor = _fileno(file.stream());
  }
  _dup2(saved, 1);
  _close(saved);
  EXPECT_GT(readDescriptor, 2);
  EXPECT_GT(writeDescriptor, 2);
  EXPECT_EQ(readFile(store), "old");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
}

// The store lock is a mutex of the folder: a second holder, here another
// thread, waits until the first lets go.
TEST_F(FilesWindowsTest, TheStoreLockIsTakenInTurns) {
  std::atomic<bool> released{false};
  std::atomic<bool> secondHeldEarly{false};
  auto first = std::make_unique<StoreLock>(store);
  ASSERT_TRUE(first->held());
  std::thread second([&] {
    const StoreLock lock(dir.path("other.bin"));
    secondHeldEarly = lock.held() && !released;
  });
  Sleep(200);
  released = true;
  first.reset();
  second.join();
  EXPECT_FALSE(secondHeldEarly);
}

}  // namespace
}  // namespace bubblefinder
