// Starting Graphviz's dot on Windows: dot.exe found on PATH as the command
// processor would find it, its standard input a pipe from this program, its
// output and errors this program's own.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/windows_arguments.h"
#include "pictures/graphviz.h"

namespace bubblefinder::tools {
namespace {

// A kernel handle, closed when it goes.
class Handle {
 public:
  Handle() = default;
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  // For calls that fill in a handle. What is written through the pointer replaces the old value
  // without closing it, so the Handle must be empty.
  HANDLE* out() { return &handle_; }
  // Closes the handle held so far before taking the new one. Both null and INVALID_HANDLE_VALUE
  // count as holding nothing.
  void reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

// The full name of dot.exe on PATH; empty when there is none.
std::string findDot() {
  char found[MAX_PATH] = {};
  const DWORD length = SearchPathA(nullptr, "dot", ".exe", MAX_PATH, found, nullptr);
  // On success the length leaves out the terminating null; when the buffer is too small it is the
  // size needed, so a length of MAX_PATH or more means that found holds no usable name.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(found, length);
}

// WriteFile() counts in a DWORD, so the text goes in pieces of at most 1 MiB: 2,500,000 bytes go
// as 1,048,576, 1,048,576 and 402,848.
bool writeAll(HANDLE pipe, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD chunk = text.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(text.size());
    if (!WriteFile(pipe, text.data(), chunk, &written, nullptr) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

// Call it straight after the failed call, as a later one may replace the error code. In a return
// statement it runs before the Handle destructors do.
std::string lastError(const char* what) {
  return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

bool dotOnPath() { return !findDot().empty(); }

std::string renderWithDot(std::string_view dotText, const std::string& format,
                          const std::string& outputPath,
                          const std::vector<std::string>& arguments) {
  const std::string dot = findDot();
  if (dot.empty()) return missingDotMessage(format);

  // TRUE makes both pipe ends inheritable. The write end is then taken out again, since a copy of
  // it in dot would keep its input from ever ending.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle readEnd, writeEnd;
  if (!CreatePipe(readEnd.out(), writeEnd.out(), &inherited, 0) ||
      !SetHandleInformation(writeEnd.get(), HANDLE_FLAG_INHERIT, 0)) {
    return lastError("cannot start dot");
  }
  std::string commandLine = quotedArgument(dot) + " " + quotedArgument("-T" + format);
  for (const std::string& argument : arguments) commandLine += " " + quotedArgument(argument);
  if (!outputPath.empty()) commandLine += " " + quotedArgument("-o" + outputPath);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd.get();
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // Puts this program's buffered output ahead of what dot writes to the same place.
  std::fflush(stdout);
  if (!CreateProcessA(dot.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return lastError("cannot start dot");
  }
  Handle child, thread;
  child.reset(process.hProcess);
  thread.reset(process.hThread);
  // Only dot may hold the read end from here on, so that writing fails if dot quits early.
  readEnd.reset();

  const bool sent = writeAll(writeEnd.get(), dotText);
  // Must come before the wait: dot reads until its input is closed.
  writeEnd.reset();
  DWORD status = 1;
  if (WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(child.get(), &status)) {
    return lastError("cannot wait for dot");
  }
  // A bad exit status goes before a broken write, as it tells more. kDotReaderGone is not returned
  // here.
  if (status != 0) return "dot failed with exit status " + std::to_string(status);
  if (!sent) return "dot stopped reading its input";
  return {};
}

}  // namespace bubblefinder::tools
