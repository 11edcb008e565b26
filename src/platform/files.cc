#include "platform/files.h"

namespace bubblefinder {

FileHandle openForReading(const std::string& path, bool binary) {
  return openExisting(path, binary).file;
}

void ReplacingFile::holdWholeContents() {
  // The C library keeps a buffer of its own choosing unless it is given one.
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kWholeFileBuffer);
}

void ReplacingFile::discard() {
  if (stream_ != nullptr) {
    if (inPlace_) dropUnwrittenContents();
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
