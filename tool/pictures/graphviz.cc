/*
 * Finds Graphviz's dot on PATH and, on POSIX systems, runs it as a child process fed through a
 * pipe. The order in renderWithDot() matters: make the pipe, spawn dot with the read end as its
 * standard input, send the text, close the write end, then wait for the exit status. Small owning
 * classes give back descriptors, spawn actions and the signal setting on early returns too.
 */
#include "pictures/graphviz.h"

std::string bubblefinder::tools::missingDotMessage(const std::string& format) {
  return "--format " + format +
         " needs Graphviz's dot program, which is not on PATH; install Graphviz "
         "(on Debian: apt-get install graphviz) or use --format dot";
}

// Starting dot on POSIX systems; graphviz_windows.cc does it on Windows.
#if !defined(_WIN32)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace bubblefinder::tools {
namespace {

// A file descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Ignores SIGPIPE for its lifetime, so that a dot that quits early shows up
// as a failed write rather than ending this program.
class IgnoredBrokenPipe {
 public:
  IgnoredBrokenPipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~IgnoredBrokenPipe() { sigaction(SIGPIPE, &saved_, nullptr); }
  IgnoredBrokenPipe(const IgnoredBrokenPipe&) = delete;
  IgnoredBrokenPipe& operator=(const IgnoredBrokenPipe&) = delete;

 private:
  struct sigaction saved_ {};
};

// Spawn file actions, destroyed when they go.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// A pipe may take only part of the text, so each turn drops what was written and goes on with the
// rest. A write interrupted by a signal is tried again; any other failure ends the loop.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

// Tries each entry in turn: "/usr/bin::/bin" gives "/usr/bin/dot", "./dot" and "/bin/dot". An
// unset PATH is read like an empty one, which is a single empty entry.
bool dotOnPath() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (true) {
    const size_t colon = dirs.find(':');
    // An empty entry of PATH stands for the current directory.
    const std::string_view dir = dirs.substr(0, colon);
    std::string program(dir.empty() ? std::string_view(".") : dir);
    program.append("/dot");
    if (access(program.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

std::string renderWithDot(std::string_view dotText, const std::string& format,
                          const std::string& outputPath,
                          const std::vector<std::string>& arguments) {
  int ends[2];
  if (pipe(ends) != 0) return std::string("cannot start dot: ") + std::strerror(errno);
  Descriptor readEnd(ends[0]);
  Descriptor writeEnd(ends[1]);

  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), readEnd.get(), STDIN_FILENO);
  posix_spawn_file_actions_addclose(actions.get(), readEnd.get());
  // The child must not keep a write end of its own, or dot would never see the end of its input.
  posix_spawn_file_actions_addclose(actions.get(), writeEnd.get());

  std::string program = "dot";
  std::string type = "-T" + format;
  std::vector<char*> argv = {program.data(), type.data()};
  // posix_spawnp() takes pointers to non-const characters, hence this copy. The strings behind
  // argv must stay unchanged until the spawn.
  std::vector<std::string> further = arguments;
  for (std::string& argument : further) argv.push_back(argument.data());
  std::string outputSwitch = "-o" + outputPath;
  if (!outputPath.empty()) argv.push_back(outputSwitch.data());
  argv.push_back(nullptr);

  // Text still buffered here would otherwise come out after dot's picture when both go to standard
  // output.
  std::fflush(stdout);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "dot", actions.get(), nullptr, argv.data(), environ);
  if (spawned == ENOENT) return missingDotMessage(format);
  if (spawned != 0) return std::string("cannot start dot: ") + std::strerror(spawned);
  // With the parent's read end closed, a write fails once dot has quit, where it could otherwise
  // block on a full pipe.
  readEnd.reset();

  bool sent = false;
  {
    // Set only after the spawn: an ignored signal stays ignored across exec, so dot would inherit
    // the setting and not be ended by SIGPIPE when its own reader goes away.
    IgnoredBrokenPipe guard;
    sent = writeAll(writeEnd.get(), dotText);
    // Ends dot's input; waiting with this end still open could leave both processes waiting for
    // each other.
    writeEnd.reset();
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the general failure below, which would report this end as just a signal.
  if (outputPath.empty() && WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) {
    return std::string(kDotReaderGone);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "dot failed" + (WIFEXITED(status)
                               ? " with exit status " + std::to_string(WEXITSTATUS(status))
                               : std::string(" on a signal"));
  }
  if (!sent) return "dot stopped reading its input";
  return {};
}

}  // namespace bubblefinder::tools
#endif
