// Replacing a file on Windows: the new contents go to a file beside the old
// one, which is moved over it in one step.
#include "platform/files.h"

#include <io.h>
#include <windows.h>

namespace bubblefinder {

ReplacingFile::ReplacingFile(const std::string& path) : target_(path) {
  temporary_ = path + ".new";
  stream_ = std::fopen(temporary_.c_str(), "wb");
  if (stream_ != nullptr) std::setvbuf(stream_, nullptr, _IOFBF, kFileStreamBuffer);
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
