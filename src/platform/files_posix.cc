// Replacing a file on POSIX systems: the new contents go to a temporary file
// in the same folder, which is renamed over the old one once it is synced.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

namespace bubblefinder {
namespace {

constexpr int kMaxLinkDepth = 40;
// File names are at most 255 bytes long; a temporary adds ".", the process
// id, an attempt number and ".tmp" to the part of the name it keeps.
constexpr size_t kMaxTemporaryStem = 200;

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links from `path` to the file they name, which need not
// exist yet. Nothing when the chain does not end (a loop) or cannot be read.
std::optional<std::string> resolveLinks(std::string path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
    std::string next(target.data(), static_cast<size_t>(length));
    path = (!next.empty() && next.front() == '/') ? next : directoryOf(path) + "/" + next;
  }
  return std::nullopt;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path) {
  std::optional<std::string> target = resolveLinks(path);
  if (!target) return;
  target_ = std::move(*target);
  struct stat old {};
  const bool exists = stat(target_.c_str(), &old) == 0;
  // Only a regular file is replaced, and only one that could be written in
  // place: a directory, a device, a pipe or a read-only file is refused just
  // as opening it for writing would refuse it.
  if (exists && (!S_ISREG(old.st_mode) ||
                 faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)) {
    return;
  }
  // The temporary's name is the file's own, shortened so that the additions
  // still fit the longest name a folder takes.
  const size_t slash = target_.rfind('/');
  const std::string stem =
      directoryOf(target_) + "/." +
      target_.substr(slash == std::string::npos ? 0 : slash + 1, kMaxTemporaryStem) + ".";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
    // A new file gets the usual permissions, minus the umask, as creating the
    // file directly would have given it.
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    if (exists) {
      // The owner first: changing it may clear the set-id bits that the mode
      // then puts back. Only a privileged process can give the file away, so
      // a refusal here is no failure.
      (void)fchown(fd, old.st_uid, old.st_gid);
      fchmod(fd, old.st_mode & 07777);
    }
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
      close(fd);
      unlink(candidate.c_str());
      return;
    }
    temporary_ = std::move(candidate);
    std::setvbuf(stream_, nullptr, _IOFBF, kFileStreamBuffer);
    return;
  }
}

bool ReplacingFile::commit() {
  if (stream_ == nullptr) return false;
  const bool written = std::fflush(stream_) == 0 && ferror(stream_) == 0 &&
                       fsync(fileno(stream_)) == 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (written && closed && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
    temporary_.clear();
    return true;
  }
  discard();
  return false;
}
}  // namespace bubblefinder
