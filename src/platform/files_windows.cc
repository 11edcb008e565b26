// Files on Windows: only files on disk read, the store lock as a mutex named
// after the identity of the store's folder, and replacement by a temporary
// file in the same folder, which is flushed to disk and then moved over the
// old one in one step that is itself written through before it returns.
#include "platform/files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

// The longest path that the narrow C runtime functions take, counted in wide
// characters as Windows counts it, without the terminating zero.
constexpr size_t kMaxPath = MAX_PATH - 1;
// The part of the file's own name that a temporary keeps, at most.
constexpr size_t kMaxTemporaryStem = 200;
// What a temporary adds to its stem at most: the process id (ten digits), an
// attempt number (two) and ".tmp", each after a dot but the last.
constexpr size_t kMaxTemporarySuffix = 10 + 1 + 2 + 4;
constexpr std::wstring_view kTemporarySuffix = L".tmp";
// Attributes of the old file that the new one takes over; read-only never
// occurs, as a read-only file is refused.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The code page in which the C runtime's narrow functions read file names:
// the ANSI code page, or the OEM one once the process has asked for it.
UINT fileNameCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

std::optional<std::wstring> toWide(const std::string& name) {
  if (name.empty()) return std::wstring();
  const int size = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(fileNameCodePage(), 0, name.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(fileNameCodePage(), 0, name.data(), size, wide.data(), length);
  return wide;
}

std::optional<std::string> toNarrow(const std::wstring& name) {
  if (name.empty()) return std::string();
  const int size = static_cast<int>(name.size());
  const int length =
      WideCharToMultiByte(fileNameCodePage(), 0, name.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(fileNameCodePage(), 0, name.data(), size, narrow.data(), length, nullptr,
                      nullptr);
  return narrow;
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// An open file handle, closed when it goes; null for none.
using Handle = std::unique_ptr<void, HandleCloser>;

// Opens a file or folder only to ask about it: no reading, no writing, and no
// sharing refused to anyone. Links on the way and at the end are followed.
Handle openToInspect(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// The part of a path up to and with its last separator; "." for a bare name.
std::wstring folderPartOf(const std::wstring& path) {
  const size_t end = path.find_last_of(L"\\/:");
  return end == std::wstring::npos ? L"." : path.substr(0, end + 1);
}

// The folder that holds the store: where the links end when the store is a
// file on disk, else the folder of the name as given.
std::wstring folderOfStore(const std::wstring& store) {
  const Handle file = openToInspect(store);
  if (file && GetFileType(file.get()) == FILE_TYPE_DISK) {
    std::wstring final(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      const DWORD length =
          GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length == 0) break;
      if (length < final.size()) {
        final.resize(length);
        return folderPartOf(final);
      }
      final.resize(length);
    }
  }
  return folderPartOf(store);
}

// The name of the mutex that stands for a folder, made from what identifies
// the folder itself: its volume's serial number and its file index. Every
// spelling of one folder (another drive letter mapped to it, a link to it or
// to a folder above it, a short name) gets the same mutex. Nothing when the
// folder cannot be opened or its file system gives it no index.
std::optional<std::string> mutexNameFor(const std::wstring& folder) {
  const Handle handle = openToInspect(folder);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle || !GetFileInformationByHandle(handle.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (info.nFileIndexHigh == 0 && info.nFileIndexLow == 0)) {
    return std::nullopt;
  }
  char name[64];
  std::snprintf(name, sizeof name, "Local\\BubbleFinderStore-%08lx-%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  return std::string(name);
}

// Whether an open failed because nothing has the name (the errors that the C
// runtime reports as ENOENT), rather than because something refused it.
bool namesNothing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return true;
    default: return false;
  }
}

// What stands under the name to be replaced.
struct Existing {
  bool exists = false;
  bool refused = false;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
};

// Opens the old file for writing without changing it, which refuses exactly
// what opening it for writing would refuse (a folder, a file that another
// program holds against writing, one the user may not write), and takes only
// a file on disk, no device. The read-only attribute refuses writing even
// where the file system would let this user write (an administrator, or
// wine's superuser).
Existing inspect(const std::wstring& target) {
  const HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Existing existing;
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    existing.refused = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    return existing;
  }
  existing.exists = true;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    existing.refused = true;
  } else if ((info.dwFileAttributes & kKeptAttributes) != 0) {
    existing.attributes = info.dwFileAttributes & kKeptAttributes;
  }
  CloseHandle(file);
  return existing;
}

bool allDigits(std::wstring_view text) {
  if (text.empty()) return false;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

// Whether `name` is a temporary of the stem: the stem, the process id, a dot,
// an attempt number and ".tmp".
bool isTemporaryOf(std::wstring_view name, std::wstring_view stem) {
  if (name.size() <= stem.size() + kTemporarySuffix.size() || name.substr(0, stem.size()) != stem ||
      name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) {
    return false;
  }
  name = name.substr(stem.size(), name.size() - stem.size() - kTemporarySuffix.size());
  const size_t dot = name.find(L'.');
  return dot != std::wstring_view::npos && allDigits(name.substr(0, dot)) &&
         allDigits(name.substr(dot + 1));
}

// Removes the temporary files in `folder` that runs killed while rewriting
// the same file left behind. Only called under the store lock, which every
// live run holds while it has a temporary file there.
void removeLeftovers(const std::wstring& folder, const std::wstring& stem) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW((folder + stem + L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> leftovers;
  do {
    if (isTemporaryOf(entry.cFileName, stem)) leftovers.emplace_back(entry.cFileName);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  for (const std::wstring& name : leftovers) DeleteFileW((folder + name).c_str());
}

// A descriptor of the C runtime moved above the standard three: a host that
// closed its standard output must not find a file of ours in its place, nor
// its console output in our file. -1, with the descriptor closed, when no
// other one is free.
int aboveStandardStreams(int fd) {
  constexpr int kStandardStreams = 3;
  if (fd < 0 || fd >= kStandardStreams) return fd;
  int taken[kStandardStreams];
  int count = 0;
  int moved = fd;
  while (moved >= 0 && moved < kStandardStreams && count < kStandardStreams) {
    taken[count++] = moved;
    moved = _dup(fd);
  }
  for (int i = 0; i < count; ++i) _close(taken[i]);
  return moved;
}

// A buffered stream over an open file handle, which it then owns; null (the
// handle closed) when the C runtime takes no more descriptors or streams.
std::FILE* streamOver(HANDLE file) {
  const int given = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (given == -1) {
    CloseHandle(file);
    return nullptr;
  }
  const int fd = aboveStandardStreams(given);
  if (fd == -1) return nullptr;
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) {
    _close(fd);
    return nullptr;
  }
  return stream;
}

// Moves the new version over the old one, the move written through before
// it returns. While another program has the old file open (a run that looks
// at the store before it waits for the lock, a virus scanner), Windows
// refuses to replace it, so a refused move is tried again for half a second.
bool moveIntoPlace(const std::wstring& from, const std::wstring& to) {
  for (DWORD wait = 1;; wait *= 2) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || wait > 256) {
      return false;
    }
    Sleep(wait);
  }
}

}  // namespace

OpenedFile openExisting(const std::string& path, bool binary) {
  OpenedFile opened;
  // Opening never waits: a named pipe without a free instance refuses at
  // once, and a device or a pipe that is there opens without a read. Others
  // may delete or rename the file meanwhile, so that a run reading a store
  // never makes another run's replacing of it fail, nor fails on it.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const bool missing = namesNothing(GetLastError()) && isFolder(directoryOf(path));
    opened.failure = missing ? OpenFailure::kMissing : OpenFailure::kRefused;
    return opened;
  }
  // Only a file on disk comes to an end: a pipe, the console or a device such
  // as NUL could be read forever, or be waited on, and is refused before any
  // read, as a file that cannot be opened is.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    opened.failure = OpenFailure::kRefused;
    return opened;
  }
  const int given =
      _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | (binary ? _O_BINARY : _O_TEXT));
  if (given < 0) {
    CloseHandle(file);
    opened.failure = OpenFailure::kRefused;
    return opened;
  }
  const int fd = aboveStandardStreams(given);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || (info.st_mode & _S_IFDIR) != 0) {
    if (fd >= 0) _close(fd);
    opened.failure = OpenFailure::kRefused;
    return opened;
  }
  opened.file.reset(_fdopen(fd, binary ? "rb" : "r"));
  if (!opened.file) {
    _close(fd);
    opened.failure = OpenFailure::kRefused;
    return opened;
  }
  std::setvbuf(opened.file.get(), nullptr, _IOFBF, kFileStreamBuffer);
  return opened;
}

StoreLock::StoreLock(const std::string& storePath) {
  const std::optional<std::wstring> store = toWide(storePath);
  if (!store || store->empty()) return;
  const std::optional<std::string> name = mutexNameFor(folderOfStore(*store));
  if (!name) return;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name->c_str());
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
    : target_(path), buffer_(std::make_unique<char[]>(kWholeFileBuffer)), lock_(lock) {
  const std::optional<std::wstring> target = toWide(path);
  if (!target || target->empty()) return;
  const Existing existing = inspect(*target);
  if (existing.refused) return;

  // The temporaries' stem is a dot and the file's own name, shortened (in
  // whole characters) so that the additions still fit the longest path a
  // narrow name may have; every run in the folder shortens it alike.
  const size_t slash = target->find_last_of(L"\\/:");
  const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  const std::wstring folder = target->substr(0, nameStart);
  const std::wstring name = target->substr(nameStart);
  if (folder.size() + 2 + kMaxTemporarySuffix >= kMaxPath) return;
  const std::wstring stem =
      L"." +
      name.substr(0,
                  std::min(kMaxTemporaryStem, kMaxPath - folder.size() - 2 - kMaxTemporarySuffix)) +
      L".";
  if (lock_ != nullptr && lock_->held()) removeLeftovers(folder, stem);

  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = folder + stem + std::to_wstring(GetCurrentProcessId()) + L"." +
                                   std::to_wstring(attempt) + std::wstring(kTemporarySuffix);
    std::optional<std::string> narrow = toNarrow(candidate);
    if (!narrow) return;
    // The name is in place before the file exists and nothing allocates
    // after it: a constructor that threw would leave the file behind.
    temporary_ = std::move(*narrow);
    const HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, existing.attributes, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      stream_ = streamOver(file);
      if (stream_ == nullptr) {
        discard();
      } else {
        holdWholeContents();
      }
      return;
    }
    temporary_.clear();
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    // A folder that takes no new file leaves writing in place, for a file
    // that is there to be written.
    if (existing.exists && error == ERROR_ACCESS_DENIED) {
      const HANDLE old = CreateFileW(target->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (old == INVALID_HANDLE_VALUE) return;
      stream_ = streamOver(old);
      inPlace_ = stream_ != nullptr;
      if (inPlace_) holdWholeContents();
    }
    return;
  }
}

void ReplacingFile::dropUnwrittenContents() {
  const int nowhere = _open("NUL", _O_WRONLY | _O_BINARY);
  if (nowhere < 0) {
    // Without the null device, a stream without its descriptor cannot write.
    _close(_fileno(stream_));
    return;
  }
  _dup2(nowhere, _fileno(stream_));
  _close(nowhere);
}

bool ReplacingFile::commit() {
  if (stream_ == nullptr) return false;
  bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  const int fd = _fileno(stream_);
  if (inPlace_) {
    // The old contents may have been longer.
    const int64_t length = _lseeki64(fd, 0, SEEK_CUR);
    written = written && length >= 0 && _chsize_s(fd, length) == 0;
  }
  written = written && FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (inPlace_) return written && closed;
  if (written && closed) {
    const std::optional<std::wstring> from = toWide(temporary_);
    const std::optional<std::wstring> to = toWide(target_);
    if (from && to && moveIntoPlace(*from, *to)) {
      temporary_.clear();
      return true;
    }
  }
  discard();
  return false;
}

}  // namespace bubblefinder
