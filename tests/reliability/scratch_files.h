// Files for tests that make whole calls: a scratch directory, whole-file
// reads and writes, and the process's open descriptors. Shared by the
// reliability tests and the fuzz targets.
#ifndef BUBBLEFINDER_TESTS_RELIABILITY_SCRATCH_FILES_H_
#define BUBBLEFINDER_TESTS_RELIABILITY_SCRATCH_FILES_H_

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bubblefinder::reliability {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents when
// the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return root_; }
  std::string path(std::string_view name) const { return root_ + "/" + std::string(name); }
  // The names in the directory, sorted.
  std::vector<std::string> listing() const;

 private:
  std::string root_;
};

// Throws std::runtime_error when the file cannot be written.
void writeFile(const std::string& path, std::string_view bytes);
// The file's bytes; nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

// The file descriptors the process holds.
std::set<int> openDescriptors();

}  // namespace bubblefinder::reliability

#endif  // BUBBLEFINDER_TESTS_RELIABILITY_SCRATCH_FILES_H_
