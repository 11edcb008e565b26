// Files on Windows: the store lock as a mutex named after the store's
// folder, and replacement by a file beside the old one that is moved over it
// in one step.
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "platform/files.h"

namespace bubblefinder {
namespace {

std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + 1);
}

bool isFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The mutex's name: one per folder, from its full path with case folded,
// as the file system compares names.
std::string mutexNameFor(const std::string& folder) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return {};
  uint64_t hash = 1469598103934665603ull;
  for (DWORD i = 0; i < length; ++i) {
    char c = full[i] == '/' ? '\\' : full[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return "Local\\BubbleFinderStore-" + std::to_string(hash);
}

}  // namespace

OpenedFile openExisting(const std::string& path, bool binary) {
  OpenedFile opened;
  opened.file.reset(std::fopen(path.c_str(), binary ? "rb" : "r"));
  if (!opened.file) {
    const bool missing = errno == ENOENT && isFolder(directoryOf(path));
    opened.failure = missing ? OpenFailure::kMissing : OpenFailure::kRefused;
    return opened;
  }
  struct stat info {};
  if (fstat(_fileno(opened.file.get()), &info) == 0 && (info.st_mode & _S_IFDIR) != 0) {
    opened.file.reset();
    opened.failure = OpenFailure::kRefused;
    return opened;
  }
  std::setvbuf(opened.file.get(), nullptr, _IOFBF, kFileStreamBuffer);
  return opened;
}

StoreLock::StoreLock(const std::string& storePath) {
  const std::string name = mutexNameFor(directoryOf(storePath));
  if (name.empty()) return;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return;
  handle_ = reinterpret_cast<intptr_t>(mutex);
  // A run that died holding the lock leaves it abandoned, which hands it on.
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

StoreLock::~StoreLock() {
  if (handle_ == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  if (held_) ReleaseMutex(mutex);
  CloseHandle(mutex);
}

ReplacingFile::ReplacingFile(const std::string& path, const StoreLock* lock)
    : target_(path), lock_(lock) {
  temporary_ = path + ".new";
  stream_ = std::fopen(temporary_.c_str(), "wb");
  if (stream_ == nullptr) {
    temporary_.clear();
    return;
  }
  std::setvbuf(stream_, nullptr, _IOFBF, kFileStreamBuffer);
}

bool ReplacingFile::commit() {
  if (stream_ == nullptr) return false;
  const bool written = std::fflush(stream_) == 0 && _commit(_fileno(stream_)) == 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (written && closed &&
      MoveFileExA(temporary_.c_str(), target_.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    temporary_.clear();
    return true;
  }
  discard();
  return false;
}

}  // namespace bubblefinder
