/*
 * Gives a test its own directory on disk, whole-file binary reads and writes, and a snapshot of
 * the open descriptors. The directory lives as long as its ScratchDir. Failing to create it or to
 * write a file throws, while a file that cannot be opened for reading gives an empty optional.
 */
#include "scratch_files.h"

#if defined(_WIN32)
#include <io.h>

#include <random>
#else
#include <dirent.h>
#include <stdlib.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bubblefinder::reliability {

#if defined(_WIN32)
ScratchDir::ScratchDir() {
  // Test programs run side by side: a name another one holds is not reused.
  std::random_device seed;
  // create_directory() returns false for a name already taken, which draws a new number; other
  // failures throw, so they end the loop.
  do {
    root_ = (std::filesystem::temp_directory_path() /
             ("bubblefinder-scratch-" + std::to_string(seed())))
                .string();
  } while (!std::filesystem::create_directory(root_));
}
#else
ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/bubblefinder-scratch-XXXXXX";
  // mkdtemp() replaces the X's in place, so it needs the string's own buffer, and it creates the
  // directory in the same step.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  root_ = pattern;
}
#endif

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // With the error_code overload a failed removal does not throw out of the destructor, which
  // would end the program.
  std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> ScratchDir::listing() const {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(root_)) {
    names.push_back(item.path().filename().string());
  }
  // Directory iteration has no set order.
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#if defined(_WIN32)
// The C runtime's descriptors, through which every stream of the library goes.
std::set<int> openDescriptors() {
  constexpr int kMaxDescriptor = 2048;
  std::set<int> descriptors;
  for (int fd = 0; fd < kMaxDescriptor; ++fd) {
    if (_get_osfhandle(fd) != -1) descriptors.insert(fd);
  }
  return descriptors;
}
#else
std::set<int> openDescriptors() {
  std::set<int> descriptors;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) throw std::runtime_error("cannot list /proc/self/fd");
  while (const dirent* item = readdir(dir)) {
    if (item->d_name[0] != '.') descriptors.insert(std::atoi(item->d_name));
  }
  // The listing includes the descriptor opendir() itself holds; dirfd() needs the directory still
  // open, so this comes before closedir().
  descriptors.erase(dirfd(dir));
  closedir(dir);
  return descriptors;
}
#endif

}  // namespace bubblefinder::reliability
