#include "platform/files.h"

#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#endif

namespace bubblefinder {

FileHandle openForReading(const std::string& path, bool binary) {
  FileHandle file(std::fopen(path.c_str(), binary ? "rb" : "r"));
  if (!file) return file;
  struct stat info {};
#if defined(_WIN32)
  if (fstat(_fileno(file.get()), &info) == 0 && (info.st_mode & _S_IFDIR) != 0) return nullptr;
#else
  if (fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) return nullptr;
#endif
  std::setvbuf(file.get(), nullptr, _IOFBF, kFileStreamBuffer);
  return file;
}

void ReplacingFile::discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

ReplacingFile::~ReplacingFile() { discard(); }

}  // namespace bubblefinder
