// Files on POSIX systems: descriptors kept above the standard three, the
// folder lock of a store, and replacement by a temporary file in the same
// folder that is renamed over the old one once it is synced.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace bubblefinder {
namespace {

constexpr int kMaxLinkDepth = 40;
// File names are at most 255 bytes long; a temporary adds ".", the process
// id, an attempt number and ".tmp" to the part of the name it keeps.
constexpr size_t kMaxTemporaryStem = 200;
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

// open(2), closed on exec, with the descriptor moved above the standard
// three: a host that closed its standard output must not find a file of
// ours in its place, nor its console output in our file. A file that was
// created for the call is removed again when it cannot be moved.
int openDescriptor(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(fd);
  if (moved < 0 && (flags & O_EXCL) != 0) unlink(path);
  errno = error;
  return moved;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The temporary files of this process and of others for `target`: the
// folder, a dot, the file's name (shortened), a dot, the process id, a dot,
// an attempt number and ".tmp".
std::string temporaryStem(const std::string& target) {
  return "." + baseNameOf(target).substr(0, kMaxTemporaryStem) + ".";
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool isTemporaryOf(std::string_view name, std::string_view stem) {
  if (name.size() <= stem.size() + kTemporarySuffix.size() || name.substr(0, stem.size()) != stem ||
      name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) {
    return false;
  }
  name = name.substr(stem.size(), name.size() - stem.size() - kTemporarySuffix.size());
  const size_t dot = name.find('.');
  return dot != std::string_view::npos && allDigits(name.substr(0, dot)) &&
         allDigits(name.substr(dot + 1));
}

// Removes the temporary files of `target` that runs killed while rewriting
// it left behind. Only called under the folder's lock, which every live run
// holds while it has a temporary file there.
void removeLeftovers(const std::string& target) {
  const std::string folder = directoryOf(target);
  const int listing = openDescriptor(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  const std::string stem = temporaryStem(target);
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(entries)) {
    if (isTemporaryOf(entry->d_name, stem)) leftovers.emplace_back(entry->d_name);
  }
  closedir(entries);
  for (const std::string& name : leftovers) unlink((folder + "/" + name).c_str());
}

// Makes what was written to the folder (a rename) survive a power loss. A
// file system that cannot sync folders has nothing more to do.
bool syncFolder(const std::string& path) {
  const int folder = openDescriptor(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0) return false;
  const bool synced = fsync(folder) == 0 || errno == EINVAL || errno == ENOTSUP;
  close(folder);
  return synced;
}

}  // namespace

OpenedFile openExisting(const std::string& path, bool binary) {
  OpenedFile opened;
  // Without blocking: opening a FIFO for reading would wait for a writer.
  // Only a regular file is read; a FIFO or a device (a terminal, /dev/zero)
  // could make a read wait or never end.
  const int fd = openDescriptor(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    // Only a name that is not there, in a folder that is, is a file that does
    // not exist yet.
    const bool missing = errno == ENOENT && isFolder(directoryOf(path));
    opened.failure = missing ? OpenFailure::kMissing : OpenFailure::kRefused;
    return opened;
  }
  struct stat info {};
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    opened.failure = OpenFailure::kRefused;
    return opened;
  }
  opened.file.reset(fdopen(fd, binary ? "rb" : "r"));
  if (!opened.file) {
    close(fd);
    opened.failure = OpenFailure::kRefused;
    return opened;
  }
  std::setvbuf(opened.file.get(), nullptr, _IOFBF, kFileStreamBuffer);
  return opened;
}

StoreLock::StoreLock(const std::string& storePath) {
  const std::optional<std::string> target = resolveLinks(storePath);
  const int folder =
      openDescriptor(directoryOf(target ? *target : storePath).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0) return;
  handle_ = folder;
  int locked;
  do {
    locked = flock(folder, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  held_ = locked == 0;
}

StoreLock::~StoreLock() {
  // Closing the folder releases the lock.
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

ReplacingFile::ReplacingFile(const std::string& path, const StoreLock* lock)
    : buffer_(std::make_unique<char[]>(kWholeFileBuffer)), lock_(lock) {
  std::optional<std::string> target = resolveLinks(path);
  if (!target) return;
  target_ = std::move(*target);
  struct stat old {};
  const bool exists = stat(target_.c_str(), &old) == 0;
  // Only a regular file is replaced, and only one that could be written in
  // place: a directory, a device, a pipe or a read-only file is refused just
  // as opening it for writing would refuse it.
  if (exists &&
      (!S_ISREG(old.st_mode) || faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)) {
    return;
  }
  if (lock_ != nullptr && lock_->held()) removeLeftovers(target_);
  const std::string stem = directoryOf(target_) + "/" + temporaryStem(target_);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        stem + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
    // Until it is complete the new version of an existing file is its owner's
    // alone; it gets the old file's mode when it takes the old file's place.
    // A new file gets the usual permissions, minus the umask, as creating the
    // file directly would have given it.
    const int fd =
        openDescriptor(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, exists ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      // A folder that takes no new file leaves writing in place, for a file
      // that is there to be written.
      if (exists && (errno == EACCES || errno == EPERM)) {
        const int inPlace = openDescriptor(target_.c_str(), O_WRONLY);
        if (inPlace < 0) return;
        stream_ = fdopen(inPlace, "wb");
        if (stream_ == nullptr) {
          close(inPlace);
          return;
        }
        inPlace_ = true;
        holdWholeContents();
      }
      return;
    }
    if (exists) {
      // The owner first: changing it may clear the set-id bits that the mode
      // then puts back. Only a privileged process can give the file away, so
      // a refusal here is no failure.
      (void)fchown(fd, old.st_uid, old.st_gid);
    }
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
      close(fd);
      unlink(candidate.c_str());
      return;
    }
    temporary_ = std::move(candidate);
    holdWholeContents();
    return;
  }
}

void ReplacingFile::dropUnwrittenContents() {
  const int nowhere = openDescriptor("/dev/null", O_WRONLY);
  if (nowhere < 0) {
    // Without the null device, a stream without its descriptor cannot write.
    close(fileno(stream_));
    return;
  }
  dup2(nowhere, fileno(stream_));
  close(nowhere);
}

bool ReplacingFile::commit() {
  if (stream_ == nullptr) return false;
  bool written = std::fflush(stream_) == 0 && ferror(stream_) == 0;
  const int fd = fileno(stream_);
  if (inPlace_) {
    // The old contents may have been longer.
    const off_t length = lseek(fd, 0, SEEK_CUR);
    written = written && length >= 0 && ftruncate(fd, length) == 0;
  } else if (written) {
    struct stat old {};
    if (stat(target_.c_str(), &old) == 0) written = fchmod(fd, old.st_mode & 07777) == 0;
  }
  written = written && fsync(fd) == 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (inPlace_) return written && closed;
  if (written && closed && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
    temporary_.clear();
    return syncFolder(directoryOf(target_));
  }
  discard();
  return false;
}

}  // namespace bubblefinder
