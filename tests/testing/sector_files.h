// Files for tests of the file loaders and the writer: a scratch directory
// that cleans up after itself, the bytes of binary sector files, streams over
// given bytes, and child processes with a cap on the size of the files they
// write (a full disk, as far as the writer can tell), with other limits, or
// as a user without privileges.
#ifndef BUBBLEFINDER_TESTING_SECTOR_FILES_H_
#define BUBBLEFINDER_TESTING_SECTOR_FILES_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/little_endian.h"
#include "platform/files.h"
#include "sectors/sector_file_format.h"

#if defined(_WIN32)
#include <random>
#else
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace bubblefinder::testing {

// A new, empty directory, removed with everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bubblefinder-XXXXXX").string();
#if defined(_WIN32)
    // Test programs run side by side: a name another one holds is not reused.
    std::random_device seed;
    do {
      root_ =
          std::filesystem::path(pattern).replace_filename("bubblefinder-" + std::to_string(seed()));
    } while (!std::filesystem::create_directory(root_));
#else
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
    root_ = pattern;
#endif
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string path(std::string_view name) const { return (root_ / name).string(); }
  // The names of the directory's entries, to see that nothing was left behind.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path root_;
};

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A temporary stream holding `bytes`, positioned at its start.
inline FileHandle streamOf(std::string_view bytes) {
  FileHandle stream(std::tmpfile());
  if (!stream || std::fwrite(bytes.data(), 1, bytes.size(), stream.get()) != bytes.size()) {
    throw std::runtime_error("no temporary stream");
  }
  std::rewind(stream.get());
  return stream;
}

// Everything in the stream, from its start.
inline std::string contentsOf(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string bytes;
  for (int c = std::getc(stream); c != EOF; c = std::getc(stream))
    bytes.push_back(static_cast<char>(c));
  return bytes;
}

// Writes `text` through a ReplacingFile for `path` and commits it; false when
// the writer refused the file or the commit failed.
inline bool replaceWith(const std::string& path, const std::string& text) {
  ReplacingFile file(path);
  if (file.stream() == nullptr) return false;
  std::fputs(text.c_str(), file.stream());
  return file.commit();
}

// The bytes of a binary sector file of `count` sectors: a valid header and
// `count` records, each explored and without warps, until changed.
class BinaryFileBytes {
 public:
  explicit BinaryFileBytes(uint16_t count)
      : bytes_(kBinaryHeaderSize + kBinaryRecordSize * size_t{count}, '\0') {
    const BinaryHeader header = encodeBinaryHeader(count);
    std::copy(header.begin(), header.end(), at(0));
    for (uint32_t s = 1; s <= count; ++s) explored(static_cast<uint16_t>(s), 1);
  }

  BinaryFileBytes& version(uint8_t high, uint8_t low) {
    at(kBinaryVersionOffset)[0] = high;
    at(kBinaryVersionOffset)[1] = low;
    return *this;
  }
  BinaryFileBytes& explored(uint16_t sector, uint8_t value) {
    at(record(sector) + kBinaryExploredOffset)[0] = value;
    return *this;
  }
  BinaryFileBytes& slots(uint16_t sector, std::array<uint16_t, kBinaryWarpSlots> targets) {
    for (size_t slot = 0; slot < targets.size(); ++slot) {
      putLittleEndian16(at(record(sector) + kBinaryWarpSlotsOffset + 2 * slot), targets[slot]);
    }
    return *this;
  }
  std::string& bytes() { return bytes_; }

 private:
  // The first sector's record follows the header.
  size_t record(uint16_t sector) const {
    return kBinaryHeaderSize + kBinaryRecordSize * (size_t{sector} - 1);
  }
  unsigned char* at(size_t offset) {
    return reinterpret_cast<unsigned char*>(bytes_.data()) + offset;
  }

  std::string bytes_;
};

#if !defined(_WIN32)
// Runs `body` in a child process, after `setup` has prepared the child's
// side (limits, descriptors, user), and returns what `body` returned; "child
// process failed" when the child died or could not report.
inline std::string inChild(const std::function<void()>& setup,
                           const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("no pipe");
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("no child process");
  if (child == 0) {
    close(channel[0]);
    alarm(60);
    setup();
    const std::string answer = body();
    const bool sent =
        write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, size_t(n));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child process failed";
  return answer;
}

// Runs `body` in a child process whose files cannot grow beyond `maxBytes`
// (writes past it fail with EFBIG instead of raising SIGXFSZ) and returns
// what `body` returned.
inline std::string inChildWithFileSizeLimit(rlim_t maxBytes,
                                            const std::function<std::string()>& body) {
  return inChild(
      [maxBytes] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{maxBytes, maxBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
      },
      body);
}

// The user that permission tests run as in a child: the superuser, who may
// read and write anything, becomes nobody; anyone else stays who they are.
inline constexpr uid_t kUnprivilegedId = 65534;
inline void dropPrivileges() {
  if (geteuid() != 0) return;
  if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0) {
    _exit(3);
  }
}

// Hands a path made by the test to the user of dropPrivileges().
inline void giveToUnprivileged(const std::string& path) {
  if (geteuid() == 0 && chown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) {
    throw std::runtime_error("cannot give " + path + " away");
  }
}
#endif

}  // namespace bubblefinder::testing

#endif  // BUBBLEFINDER_TESTING_SECTOR_FILES_H_
