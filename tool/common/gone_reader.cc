#include "common/gone_reader.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace bubblefinder::tools {

bool readerGone(int error) {
#if defined(_WIN32)
  // The C runtime says EINVAL for a pipe whose reader closed it.
  return error == EPIPE || error == EINVAL;
#else
  return error == EPIPE;
#endif
}

void endForGoneReader() {
#if !defined(_WIN32)
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
#endif
  std::_Exit(128 + 13);
}

}  // namespace bubblefinder::tools
