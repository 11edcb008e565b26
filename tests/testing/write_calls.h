// Counts the writes a child process makes into one file, by tracing its
// system calls: for tests of how many pieces a file goes out in.
#ifndef BUBBLEFINDER_TESTING_WRITE_CALLS_H_
#define BUBBLEFINDER_TESTING_WRITE_CALLS_H_

#if !defined(_WIN32)
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace bubblefinder::testing {

// Runs `setup` and then `body` in a traced child process and returns how
// many write system calls it made into the file at `path`; -1 when the
// child could not be traced or did not end with status 0.
inline long writeCallsInto(const std::string& path, const std::function<void()>& setup,
                           const std::function<bool()>& body) {
  std::error_code failed;
  const std::string target = std::filesystem::canonical(path, failed).string();
  if (failed) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(5);
    raise(SIGSTOP);
    setup();
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  long writes = 0;
  int passOn = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, passOn) != 0) return -1;
    passOn = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? writes : -1;
    if (WIFSIGNALED(status)) return -1;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      passOn = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_ENTRY) {
      continue;
    }
    const auto call = static_cast<long>(info.entry.nr);
    if (call != SYS_write && call != SYS_pwrite64 && call != SYS_writev && call != SYS_pwritev) {
      continue;
    }
    const std::string descriptor =
        "/proc/" + std::to_string(child) + "/fd/" + std::to_string(info.entry.args[0]);
    std::error_code unnamed;
    if (std::filesystem::read_symlink(descriptor, unnamed).string() == target) ++writes;
  }
}

}  // namespace bubblefinder::testing

#endif
#endif  // BUBBLEFINDER_TESTING_WRITE_CALLS_H_
