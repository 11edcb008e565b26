/*
 * Checks opening files for reading and replacing a file's contents, each test in a scratch
 * directory. Most tests put a file under a name, call replaceWith and then compare the contents,
 * the mode or the owner with what was there before. The directory listing is compared as well,
 * since a temporary left behind would show up as one more entry. Tests that look at a replacement
 * before it is finished, or give it up, use ReplacingFile directly: construct it, check that
 * stream() is not null, write, then commit() or let it be destroyed.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "testing/sector_files.h"

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bubblefinder {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

class FilesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for every test, so a test can compare entries() with the exact
  // set of names it made itself.
  testing::ScratchDirectory dir;
};

TEST_F(FilesTest, OpensOnlyExistingFilesExactlyByTheirName) {
  // Characters a shell would expand are part of the name (Windows takes no
  // "*" in a name, but its own "%" signs).
#if defined(_WIN32)
  const std::string odd = dir.path("~ $HOME %TEMP%.bin");
#else
  const std::string odd = dir.path("~ $HOME *.bin");
#endif
  writeFile(odd, "x");
  EXPECT_NE(openForReading(odd, true), nullptr);
  EXPECT_NE(openForReading(odd, false), nullptr);
  EXPECT_EQ(openForReading(dir.path("missing"), true), nullptr);
  // The file made above would match this pattern, so a null result shows that the name is not
  // expanded.
  EXPECT_EQ(openForReading(dir.path("*"), true), nullptr);
  // On POSIX systems fopen can open a directory for reading and only the read then fails, so a
  // directory has to be refused explicitly, in both modes.
  EXPECT_EQ(openForReading(dir.root().string(), true), nullptr);
  EXPECT_EQ(openForReading(dir.root().string(), false), nullptr);
}

TEST_F(FilesTest, CommitReplacesTheFileAndLeavesNothingElse) {
  const std::string name = dir.path("store.bin");
  writeFile(name, "old contents");
  ASSERT_TRUE(testing::replaceWith(name, "new"));
  EXPECT_EQ(readFile(name), "new");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});

  // Here nothing has the name yet, so the replacement has to create the file.
  ASSERT_TRUE(testing::replaceWith(dir.path("created.bin"), "made"));
  EXPECT_EQ(readFile(dir.path("created.bin")), "made");
}

TEST_F(FilesTest, ReplacesAFileWhoseNameIsAsLongAsAFolderAllows) {
#if defined(_WIN32)
  // A narrow name is also bounded by the length of the whole path.
  const size_t longest = std::min<size_t>(255, MAX_PATH - 1 - dir.path("").size());
#else
  // With the name already at the limit, a temporary named by adding to it would be too long to
  // create; the name must be shortened first.
  const size_t longest = 255;
#endif
  const std::string name = dir.path(std::string(longest, 'n'));
  writeFile(name, "old");
  ASSERT_TRUE(testing::replaceWith(name, "new"));
  EXPECT_EQ(readFile(name), "new");
  EXPECT_EQ(dir.entries().size(), 1u);
}

TEST_F(FilesTest, AWriterDestroyedWithoutCommitKeepsTheOldFile) {
  const std::string name = dir.path("store.bin");
  writeFile(name, "old contents");
  {
    ReplacingFile file(name);
    ASSERT_NE(file.stream(), nullptr);
    std::fputs("half written", file.stream());
    // Pushes the text out of the stream buffer, so that the old file is shown to survive bytes
    // already written and not just buffered ones.
    std::fflush(file.stream());
  }
  EXPECT_EQ(readFile(name), "old contents");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
}

TEST_F(FilesTest, ADirectoryIsNeverReplaced) {
  fs::create_directory(dir.path("folder"));
  EXPECT_FALSE(testing::replaceWith(dir.path("folder"), "data"));
  EXPECT_TRUE(fs::is_directory(dir.path("folder")));
  EXPECT_EQ(dir.entries(), std::set<std::string>{"folder"});
}

#if !defined(_WIN32)
TEST_F(FilesTest, TheNewFileKeepsTheOldPermissions) {
  const std::string name = dir.path("store.bin");
  writeFile(name, "old");
  ASSERT_EQ(chmod(name.c_str(), 0604), 0);  // a mode no umask would produce
  ASSERT_TRUE(testing::replaceWith(name, "new"));
  struct stat info {};
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  // The mask drops the file type from st_mode and keeps the permission bits with set-user-ID,
  // set-group-ID and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

TEST_F(FilesTest, ANewFileGetsTheUsualPermissions) {
  const mode_t mask = umask(027);
  const bool replaced = testing::replaceWith(dir.path("created.bin"), "made");
  // The mask belongs to the whole process and a failed ASSERT leaves the test at once, so it is
  // restored before anything is asserted.
  umask(mask);
  ASSERT_TRUE(replaced);
  struct stat info {};
  ASSERT_EQ(stat(dir.path("created.bin").c_str(), &info), 0);
  // 0666 without the bits of 027 is 0640.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FilesTest, TheNewFileKeepsTheOldOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser gives files away";
  const std::string name = dir.path("store.bin");
  writeFile(name, "old");
  ASSERT_EQ(chown(name.c_str(), 4321, 8765), 0);
  ASSERT_TRUE(testing::replaceWith(name, "new"));
  struct stat info {};
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
}

TEST_F(FilesTest, RefusesAPipeAndALinkLoop) {
  // Opening a pipe for writing normally waits for a reader, and none comes here, so an
  // implementation that simply opened it would hang.
  ASSERT_EQ(mkfifo(dir.path("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(testing::replaceWith(dir.path("pipe"), "data"));
  EXPECT_TRUE(fs::is_fifo(dir.path("pipe")));

  fs::create_symlink("loop-b", dir.path("loop-a"));
  fs::create_symlink("loop-a", dir.path("loop-b"));
  EXPECT_FALSE(testing::replaceWith(dir.path("loop-a"), "data"));
  EXPECT_TRUE(fs::is_symlink(dir.path("loop-a")));
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"loop-a", "loop-b", "pipe"}));
}

TEST_F(FilesTest, RefusesAReadOnlyFile) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes any file";
  writeFile(dir.path("read-only"), "old");
  // The folder still takes new files and a rename over this one would succeed, so the refusal has
  // to come from the file's own mode.
  ASSERT_EQ(chmod(dir.path("read-only").c_str(), 0444), 0);
  EXPECT_FALSE(testing::replaceWith(dir.path("read-only"), "new"));
  EXPECT_EQ(readFile(dir.path("read-only")), "old");
}

TEST_F(FilesTest, ALinkChainReplacesTheFileAtItsEnd) {
  // outer -> sub/inner (absolute) -> ../target (relative to sub).
  fs::create_directory(dir.path("sub"));
  writeFile(dir.path("target"), "old");
  fs::create_symlink("../target", dir.path("sub/inner"));
  fs::create_symlink(dir.path("sub/inner"), dir.path("outer"));
  ASSERT_TRUE(testing::replaceWith(dir.path("outer"), "new"));
  EXPECT_EQ(readFile(dir.path("target")), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path("outer")));
  EXPECT_TRUE(fs::is_symlink(dir.path("sub/inner")));
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"outer", "sub", "target"}));
}

TEST_F(FilesTest, ADanglingLinkCreatesTheFileItNames) {
  fs::create_symlink("made.bin", dir.path("link"));
  ASSERT_TRUE(testing::replaceWith(dir.path("link"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.path("link")));
  EXPECT_EQ(readFile(dir.path("made.bin")), "new");
}

TEST_F(FilesTest, AFullDiskKeepsTheOldFileAndRemovesTheNewOne) {
  const std::string name = dir.path("store.bin");
  std::string contents(100, 'o');
  writeFile(name, contents);
  // 100,000 bytes overflow the stream buffer, so that write fails on its way;
  // 60 bytes fail only at the final flush; 10 fit.
  for (size_t size : {size_t{100000}, size_t{60}, size_t{10}}) {
    SCOPED_TRACE(size);
    // The limit holds only inside the callback, so the 100 old bytes could be written before it.
    // The outcome comes back as a string and is checked out here.
    const std::string answer = testing::inChildWithFileSizeLimit(50, [&] {
      ReplacingFile file(name);
      if (file.stream() == nullptr) return std::string("no stream");
      const std::string text(size, 'n');
      // After a short write commit() is not called, and the destructor alone has to remove the new
      // file.
      const bool written = std::fwrite(text.data(), 1, text.size(), file.stream()) == text.size();
      return std::string(written && file.commit() ? "committed" : "refused");
    });
    const bool fits = size <= 50;
    // The expected contents stay at 100 times 'o' through the sizes 100000 and 60, and become ten
    // times 'n' only for the last.
    if (fits) contents = std::string(size, 'n');
    EXPECT_EQ(answer, fits ? "committed" : "refused");
    EXPECT_EQ(readFile(name), contents);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"store.bin"});
  }
}

TEST_F(FilesTest, ANewVersionIsPrivateUntilItTakesTheOldOnesPlace) {
  const std::string name = dir.path("store.bin");
  writeFile(name, "old");
  ASSERT_EQ(chmod(name.c_str(), 0644), 0);
  ReplacingFile file(name);
  ASSERT_NE(file.stream(), nullptr);
  std::fputs("new", file.stream());
  std::fflush(file.stream());
  for (const std::string& entry : dir.entries()) {
    if (entry == "store.bin") continue;
    struct stat info {};
    ASSERT_EQ(stat(dir.path(entry).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << entry;
  }
  // The temporary's name is not known here, so the loop checks whatever is not store.bin; two
  // entries prove that it had one to check.
  EXPECT_EQ(dir.entries().size(), 2u);
  ASSERT_TRUE(file.commit());
  struct stat info {};
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// In a folder that takes no new file, a file its user may write is written
// in place (cut to its new length); one it may not write is refused.
TEST_F(FilesTest, AFolderThatRefusesNewFilesLeavesWritingInPlace) {
  fs::create_directory(dir.path("sub"));
  // The unprivileged user must be able to pass through the scratch directory to reach sub.
  fs::permissions(dir.root(), fs::perms::all);
  const std::string writable = dir.path("sub/store.bin");
  const std::string givenUp = dir.path("sub/given-up.bin");
  const std::string readOnly = dir.path("sub/read-only.bin");
  writeFile(writable, "old contents");
  writeFile(givenUp, "old contents");
  writeFile(readOnly, "old contents");
  testing::giveToUnprivileged(writable);
  testing::giveToUnprivileged(givenUp);
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  // Set only after the files are made, as from here on the folder takes no new names. The
  // superuser would ignore this mode, hence the dropped privileges below.
  ASSERT_EQ(chmod(dir.path("sub").c_str(), 0555), 0);
  const std::string answer = testing::inChild(testing::dropPrivileges, [&] {
    std::string report;
    for (const std::string& name : {writable, readOnly}) {
      ReplacingFile file(name);
      if (file.stream() == nullptr) {
        report += "refused ";
        continue;
      }
      std::fputs("new", file.stream());
      report += file.inPlace() ? "in place " : "replaced ";
      report += file.commit() ? "committed " : "failed ";
    }
    // Given up before commit(), as after a failed write.
    ReplacingFile file(givenUp);
    // Not flushed, unlike in the earlier tests: in place the stream leads to the old file itself,
    // so these ten bytes must still be in the buffer and be dropped by the destructor.
    if (file.stream() != nullptr) std::fputs("half a new", file.stream());
    return report;
  });
  // Without write permission on the folder an ordinary user could not delete the files in it when
  // the scratch directory is cleared.
  chmod(dir.path("sub").c_str(), 0755);
  EXPECT_EQ(answer, "in place committed refused ");
  // Writing three bytes over "old contents" without cutting the file would leave "new contents".
  EXPECT_EQ(readFile(writable), "new");
  EXPECT_EQ(readFile(givenUp), "old contents");
  EXPECT_EQ(readFile(readOnly), "old contents");
}
#endif

}  // namespace
}  // namespace bubblefinder
