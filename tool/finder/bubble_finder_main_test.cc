// Tests of the bubble-finder program as a user runs it: its output in each
// format on the sample map, its errors and its exit status.
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "entry/bubble_finder.h"
#include "platform/files.h"
#include "sectors/binary_sector_file.h"
#include "sectors/sector_map.h"
#include "testing/fake_console.h"

#if defined(_WIN32)
#include "common/windows_arguments.h"
#else
// Starts the tool and the map generator as real child processes and compares their exit status,
// output and errors with expected text. The fixture ProgramTest gives a test its own directory in
// dir_; its runners send the child's streams into files there, wait for the child to end and copy
// what it wrote into an Outcome. A later run in the same test writes the same two files again, so
// results are compared through the Outcome and not through the files. Where POSIX allows it, two
// further runners put a pipe without a reader or a pseudo terminal in place of one of those files.
// Table-driven tests list command lines with the one line that matters and look it up with
// hasLine, while others compare a whole stream or a written file.
extern char** environ;
#endif

namespace bubblefinder::tools {
namespace {

namespace fs = std::filesystem;

// What one child process left behind. A runner fills in just the streams it captures:
// runIntoClosedPipe leaves out and outBytes empty, and runOnTerminal puts the terminal's bytes,
// carriage returns and backspaces included, into err.
struct Outcome {
  // Stays -1 when the child could not be started, a value no expected status equals, so the test
  // fails on its status check too. On POSIX a child killed by a signal is stored as 128 plus the
  // signal number, as a shell reports it.
  int status = -1;
  std::string out;
  std::string err;
  std::string outBytes;  // standard output exactly, line ends and all
};

// Reads in binary mode, so that CR LF pairs and the bytes of a map file arrive unchanged. A file
// that cannot be opened gives an empty string and no error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held. The stream is a temporary, destroyed at the end of the statement,
// so the text is flushed and the file closed before a child is started to read it. Binary mode
// keeps "\n" one byte on Windows as well.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

#if defined(_WIN32)
// Goes into the name of the test directory, so that two test processes running at once do not
// delete each other's files.
unsigned long processId() { return GetCurrentProcessId(); }

// The full name of `program`.exe on PATH; empty when there is none.
std::string pathOf(const std::string& program) {
  char found[MAX_PATH] = {};
  // The call returns 0 when nothing is found, the length without the final NUL on success, and the
  // size it would need when the buffer is too small. The last case is a number of MAX_PATH or
  // more, with no usable text in the buffer, and so counts as not found.
  const DWORD length = SearchPathA(nullptr, program.c_str(), ".exe", MAX_PATH, found, nullptr);
  return length == 0 || length >= MAX_PATH ? std::string() : std::string(found, length);
}

bool onPath(const std::string& program) { return !pathOf(program).empty(); }

// One argument of a program: a Windows path is no std::string by itself.
struct Arg {
  // The constructors are deliberately not explicit: a braced argument list can then mix literals,
  // strings and paths, as in {"--output", map}, and the same test source compiles here and on
  // POSIX.
  Arg(const char* given) : text(given) {}
  Arg(std::string given) : text(std::move(given)) {}
  Arg(const fs::path& path) : text(path.string()) {}
  std::string text;
};

// Text output of a Windows program ends its lines in CR LF; the tests compare
// the lines themselves.
std::string withNewlines(std::string text) {
  // Erasing the CR leaves `at` on the LF, where the next search goes on. One CR goes per line end:
  // CR CR LF becomes CR LF, so a doubled CR still shows up in the result.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

// A kernel handle that closes itself.
struct HandleCloser {
  void operator()(HANDLE handle) const {
    // CreateFile reports failure with INVALID_HANDLE_VALUE and not with null. unique_ptr skips a
    // null pointer by itself but would pass this value on to be closed.
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The process's environment block with the entries of `env` in place of
// their namesakes (names compared regardless of case, as Windows does).
std::string environmentWith(const std::vector<std::string>& env) {
  // The search for '=' starts at index 1 because Windows keeps entries whose names begin with '=',
  // such as "=C:=C:\dir". From index 0 their name would come out empty; from index 1 it is "=C:".
  auto nameOf = [](std::string_view entry) {
    std::string name(entry.substr(0, entry.find('=', 1)));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  std::string block;
  // The block is a run of NUL-terminated entries. The given ones go in first, and the loop below
  // then adds those of the process whose names are not among them.
  for (const std::string& e : env) block.append(e).push_back('\0');
  char* strings = GetEnvironmentStringsA();
  // An empty string marks the end of the system's block, so each step goes past one entry and its
  // NUL.
  for (const char* e = strings; *e != '\0'; e += std::strlen(e) + 1) {
    const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& given) {
      return nameOf(given) == nameOf(e);
    });
    if (!replaced) block.append(e).push_back('\0');
  }
  FreeEnvironmentStringsA(strings);
  // The extra NUL ends the block; without it CreateProcess would read on past the last entry.
  block.push_back('\0');
  return block;
}
#else
long processId() { return getpid(); }

// `command -v` succeeds when the shell finds the program. The name goes into the shell line
// unquoted, so it must be a plain word such as dot or python3. The PATH searched is the test's
// own, not one handed to run() through `env`.
bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}
#endif

// Runs a program with standard input from /dev/null and standard output and
// error into files, as when a user redirects them.
class ProgramTest : public ::testing::Test {
 protected:
  // Builds a name from the process id and the test's name, for example
  // bubble-finder-test-4711-RawIsTheTextTheLibraryGivesAHost. The tests here share one fixture, so
  // the test name alone tells them apart within a process.
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("bubble-finder-test-" + std::to_string(processId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left after ending without TearDown.
    // Stale files would matter, as some tests check that a file does not exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // GoogleTest calls this after a failed ASSERT or a skip in the test body too. The files are
  // therefore gone when a failure is looked into, which is why many checks print the file or
  // stream they looked at.
  void TearDown() override { fs::remove_all(dir_); }

#if defined(_WIN32)
  // Takes argument vectors a test has built as strings and turns them into Arg. A braced list
  // cannot deduce Strings and goes straight to the overload below. The call inside does not come
  // back here, because for a vector of Arg the non-template overload is preferred to an equally
  // good template.
  template <typename Strings>
  Outcome run(const Strings& args, std::vector<std::string> env = {},
              const std::string& program = BUBBLE_FINDER_PROGRAM) {
    return run(std::vector<Arg>(args.begin(), args.end()), std::move(env), program);
  }

  Outcome run(const std::vector<Arg>& args, std::vector<std::string> env = {},
              const std::string& program = BUBBLE_FINDER_PROGRAM) {
    const fs::path out = dir_ / "stdout";
    const fs::path err = dir_ / "stderr";
    // The TRUE makes the three handles inheritable. CreateProcess passes on just handles marked
    // so, even when its own inherit argument is TRUE.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Reading from NUL gives the end of the file at once, so a child that reads standard input
    // does not wait for a keyboard.
    const Handle input(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherited, OPEN_EXISTING, 0, nullptr));
    // Shared reading is needed because the test opens these files again at the end of this
    // function, while its own handles to them are still open.
    const Handle output(CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                    CREATE_ALWAYS, 0, nullptr));
    const Handle errors(CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                    CREATE_ALWAYS, 0, nullptr));
    // Windows hands a program one command line instead of an argument vector. The program's name
    // and the arguments are quoted one by one, so that blanks and quotes inside them do not split
    // or join arguments.
    std::string commandLine = quotedArgument(program);
    for (const Arg& arg : args) commandLine += " " + quotedArgument(arg.text);
    std::string environment = environmentWith(env);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles set below would be ignored and the child would write to
    // the test's own console.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = errors.get();
    PROCESS_INFORMATION process{};
    Outcome outcome;
    // With no creation flags the environment block is taken as ANSI text, which is what
    // environmentWith builds. The command line and the block are local strings that outlive the
    // call.
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                        environment.data(), nullptr, &startup, &process)) {
      ADD_FAILURE() << "cannot run " << program << " (Windows error " << GetLastError() << ")";
      return outcome;
    }
    const Handle child(process.hProcess);
    // The caller owns both handles of the new process. That of the main thread is of no use here
    // and is closed at once; that of the process is kept for the wait and the exit code.
    CloseHandle(process.hThread);
    DWORD status = 0;
    // The wait must come before the exit code is asked for, since a running process reports a
    // placeholder code. It also ensures that the output files are complete when they are read.
    WaitForSingleObject(child.get(), INFINITE);
    GetExitCodeProcess(child.get(), &status);
    outcome.status = static_cast<int>(status);
    // The exact bytes are kept before line ends are changed for `out`, so that the CSV and map
    // tests can look at the CRs themselves.
    outcome.outBytes = readFile(out);
    outcome.out = withNewlines(outcome.outBytes);
    outcome.err = withNewlines(readFile(err));
    return outcome;
  }
#else
  // Takes the arguments and the environment by value, because argv and envp point into these very
  // strings. They have to stay in place until the spawn call has returned.
  Outcome run(std::vector<std::string> args, std::vector<std::string> env = {},
              const std::string& program = BUBBLE_FINDER_PROGRAM) {
    const fs::path out = dir_ / "stdout";
    const fs::path err = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child, in this order, before the program starts, so the test's own
    // streams stay as they are. O_TRUNC drops the text of an earlier run in the same test;
    // otherwise a shorter output would keep the tail of a longer one.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The name has to be inserted before the pointers are collected below: the insertion may move
    // the strings and would leave earlier pointers dangling.
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The environment, with the entries of `env` in place of their namesakes.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    for (char** e = environ; *e != nullptr; ++e) {
      // The name is the part before the first '='. Comparing with the '=' put back keeps a name
      // from matching a longer one: "PATH=" fits the given "PATH=/x" but not "PATHS=/x".
      const std::string_view name(*e, std::strcspn(*e, "="));
      const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& given) {
        return given.starts_with(std::string(name) + "=");
      });
      if (!replaced) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    Outcome outcome;
    // The function returns the error number itself and 0 for success, hence the comparison with 0
    // in place of a look at errno.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot run " << program;
      return outcome;
    }
    int status = 0;
    // Waits for the end before the files are read, so that they hold the complete output, and
    // reaps the child so that no zombie is left.
    waitpid(child, &status, 0);
    // An ordinary end gives the exit status, a signal 128 plus its number. On Linux, for instance,
    // SIGPIPE is 13 and gives 141.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(out);
    // No line ends are translated on POSIX, so the text and the exact bytes are the same here.
    outcome.outBytes = outcome.out;
    outcome.err = readFile(err);
    return outcome;
  }

  // Runs the tool with standard output into a pipe whose reader has gone;
  // its exit status as a shell reports it, and its standard error.
  Outcome runIntoClosedPipe(std::vector<std::string> args, const std::string& program) {
    Outcome outcome;
    int ends[2];
    if (pipe(ends) != 0) {
      ADD_FAILURE() << "no pipe";
      return outcome;
    }
    // The read end is closed before the child exists, so no process holds one. The child's first
    // write to the pipe then raises SIGPIPE or, where that is ignored, fails with EPIPE. Closing
    // it after the spawn would let an early write succeed.
    close(ends[0]);
    const fs::path err = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Makes the pipe's write end the child's standard output. Standard error still goes into a
    // file, where the tests check that it stays empty.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The child starts with SIGPIPE as this process has it; a test runner
    // may ignore it, which the tool must handle alike.
    pid_t child = 0;
    // Unlike posix_spawnp in run(), this call does not search PATH, so `program` has to be a path
    // to the file.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy of the write end. The test's copy is closed whether or not the
    // spawn worked, so that a loop over many formats does not pile up descriptors.
    close(ends[1]);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot run " << program;
      return outcome;
    }
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.err = readFile(err);
    return outcome;
  }

  // Runs the tool with standard error on a terminal of its own (a pseudo
  // terminal) and standard output into a file; what the terminal got.
  Outcome runOnTerminal(std::vector<std::string> args) {
    Outcome outcome;
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // grantpt and unlockpt must both succeed before the other side, which the child gets, can be
    // opened.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      ADD_FAILURE() << "no pseudo terminal";
      return outcome;
    }
    // ptsname returns a pointer to storage that a later call may overwrite, hence the copy into a
    // string.
    const std::string terminal = ptsname(master);
    const fs::path out = dir_ / "stdout";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error alone is the terminal. That is the stream the tool asks isatty about before
    // it shows progress, while the result goes into a file and can be checked apart from it.
    posix_spawn_file_actions_addopen(&actions, 2, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
    args.insert(args.begin(), BUBBLE_FINDER_PROGRAM);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      close(master);
      ADD_FAILURE() << "cannot run the tool";
      return outcome;
    }
    // Read while the tool runs, so that it never waits for room on the
    // terminal; after it ends, read what is left.
    int status = 0;
    bool ended = false;
    // A pass either reads some bytes and starts again, or finds nothing to read and looks whether
    // the child has ended. Once `ended` is set, the loop goes on until a poll finds nothing, so
    // bytes written between the last poll and the child's end are still collected.
    while (true) {
      pollfd ready{master, POLLIN, 0};
      // Waits up to 50 ms, which keeps the loop from spinning while the tool is silent. POLLIN is
      // tested on its own because, once the child's side is closed and the terminal drained, poll
      // reports a hang-up with nothing to read.
      const bool readable = poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) != 0;
      if (readable) {
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
          outcome.err.append(buffer, static_cast<size_t>(n));
          continue;
        }
      }
      if (ended) break;
      // WNOHANG returns 0 while the child runs, so `ended` stays false. After it turns true the
      // loop leaves before it gets here again, so the child is reaped just once and `status` keeps
      // its value.
      ended = waitpid(child, &status, WNOHANG) == child;
    }
    close(master);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(out);
    return outcome;
  }

  // Runs a shell command line with the given standard input; its status.
  int shell(const std::string& command, const fs::path& input) {
    // Gives back what std::system returns: 0 for success, otherwise a raw wait status and not an
    // exit code, so callers compare with 0. The path stands in single quotes and so must not hold
    // one itself. The command's output is thrown away.
    return std::system((command + " < '" + input.string() + "' > /dev/null 2>&1").c_str());
  }
#endif

  fs::path dir_;
};

// The file name follows the letter without a blank, the form the library's file switches take.
const std::string kSampleSwitch = std::string("-c") + SAMPLE_MAP;

TEST_F(ProgramTest, RawIsTheTextTheLibraryGivesAHost) {
  const Outcome tool = run({"-m6", "-e2", kSampleSwitch});
  ASSERT_EQ(tool.status, 0) << tool.err;

  testing::FakeConsole console;
  BubbleFinder finder(console);
  const char* argv[] = {"host", "-m6", "-e2", kSampleSwitch.c_str()};
  // A host must hand over a block of records. These 65535 * 108 = 7,077,780 zero bytes stand for
  // records without warps, so the -c file supplies the map here just as in the tool's run.
  const std::vector<unsigned char> noWarps(size_t{65535} * 108);
  const std::string host = finder.run(4, argv, noWarps.data());
  // Guards the comparison below: two results without bubbles would be equal as well and would
  // prove little.
  ASSERT_GT(host.size(), 1u) << "the sample map should hold bubbles for -m6 -e2";
  // The tool ends the library's text with one newline, as the small host program does with its
  // printf.
  EXPECT_EQ(tool.out, host + "\n");
}

TEST_F(ProgramTest, TheSampleMapIsTheGeneratorsMapOfSeedOne) {
  const fs::path map = dir_ / "sample.bsf";
  const Outcome gen =
      run({"--sectors", "1000", "--seed", "1", "--output", map}, {}, MAP_GENERATOR_PROGRAM);
  ASSERT_EQ(gen.status, 0) << gen.err;
  // Compared with == inside EXPECT_TRUE, so that a failure prints the hint and not two binary
  // files.
  EXPECT_TRUE(readFile(map) == readFile(SAMPLE_MAP))
      << "the generator has changed: write data/sample-1000.bsf again and update the README";
}

TEST_F(ProgramTest, NoProgressReachesRedirectedOutputOrErrors) {
  // Neither the tool's progress nor the library's counter, with its
  // backspaces, reaches a log or a pipe.
  const Outcome tool = run({"-m6", kSampleSwitch, "--format", "table"});
  // run() sends standard error into a file, so isatty is false there and the progress line and the
  // library's counter must both stay silent without --quiet.
  ASSERT_EQ(tool.status, 0) << tool.err;
  EXPECT_EQ(tool.out.find('\b'), std::string::npos);
  EXPECT_EQ(tool.err, "");
}

TEST_F(ProgramTest, OnATerminalProgressShowsEachPhaseAndIsClearedAtTheEnd) {
#if defined(_WIN32)
  GTEST_SKIP() << "the tool's terminal is given it as a POSIX pseudo terminal";
#else
  const Outcome shown = runOnTerminal({"-m6", "-e2", kSampleSwitch, "--format=table"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The library's counter writes into the blanks of the loading line.
  EXPECT_TRUE(shown.err.starts_with("\rloading the map:              \b\b\b\b\b   50"))
      << shown.err;
  EXPECT_NE(shown.err.find("\rsearching: seed "), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find(" of 1,000"), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find("\rfiltering the found bubbles"), std::string::npos);
  // Cleared at the end: the last line the terminal got holds only blanks.
  const std::string last = shown.err.substr(shown.err.rfind('\r', shown.err.size() - 2));
  // `last` runs from the second-last carriage return to the end. The search starts at size - 2 to
  // step over the final one: in "\rabc\r   \r" that is index 7, it finds the one at index 4, and
  // "\r   \r" is left, which holds no visible character.
  EXPECT_EQ(last.find_first_not_of(" \r"), std::string::npos) << shown.err;
  EXPECT_TRUE(shown.err.ends_with("\r")) << shown.err;
  // A line feed would leave a progress line standing on the user's screen, where the blanks
  // written afterwards could no longer clear it.
  EXPECT_EQ(shown.err.find('\n'), std::string::npos) << shown.err;
  EXPECT_TRUE(shown.out.ends_with("\n11 bubbles\n"));

  // --quiet: nothing at all on the terminal, the library's counter neither.
  for (const char* quietly : {"--quiet", "-q"}) {
    const Outcome quiet = runOnTerminal({"-m6", "-e2", kSampleSwitch, quietly, "--format=table"});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "") << quietly;
  }
#endif
}

TEST_F(ProgramTest, QuietSilencesTheToolsWarningsAndNotes) {
  // Both switches would cause a message without --quiet: -m6x for the "x" that is ignored, -n500
  // because the sample's header says 1,000 sectors.
  const Outcome quiet = run({"-m6x", "-n500", kSampleSwitch, "--quiet"});
  EXPECT_EQ(quiet.status, 0);
  // Looks for the tool's own prefix, which complain() puts before its messages.
  EXPECT_EQ(quiet.err.find("bubble-finder:"), std::string::npos) << quiet.err;
}

TEST_F(ProgramTest, TableHasARowPerBubbleAndTheirCount) {
  const Outcome raw = run({"-m6", "-e2", kSampleSwitch});
  const Outcome table = run({"-m6", "-e2", kSampleSwitch, "--format", "table"});
  ASSERT_EQ(table.status, 0) << table.err;
  // The raw text ends a bubble with ';', so counting these gives the number of bubbles without
  // relying on the table under test.
  const auto bubbles = static_cast<size_t>(std::count(raw.out.begin(), raw.out.end(), ';'));
  const auto lines = static_cast<size_t>(std::count(table.out.begin(), table.out.end(), '\n'));
  // The two extra lines are the header and the closing count: 11 bubbles give 13 lines.
  EXPECT_EQ(lines, bubbles + 2);
  EXPECT_TRUE(table.out.substr(0, table.out.find('\n'))
                  .ends_with("#  interior  entrance count  seed  entered at  sectors"))
      << table.out;
  EXPECT_TRUE(table.out.ends_with("\n" + std::to_string(bubbles) + " bubbles\n")) << table.out;
}

TEST_F(ProgramTest, OneBubbleIsShownByItsNumber) {
  // The lines of a table, with the blanks that align its columns dropped.
  auto lines = [](const std::string& table) {
    std::vector<std::string> rows;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string row;
      // Joins the words of a line with single blanks. The width of a column may depend on the rows
      // shown, so the table of one bubble need not be padded like the table of them all.
      for (std::string word; words >> word;) row += (row.empty() ? "" : " ") + word;
      rows.push_back(row);
    }
    return rows;
  };
  const Outcome all = run({"-m6", "-e2", kSampleSwitch, "--format", "table"});
  const Outcome one = run({"-m6", "-e2", kSampleSwitch, "--format", "table", "--bubble", "2"});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::vector<std::string> allRows = lines(all.out);
  // The header, two bubbles and the count line are the least that makes index 2 below a bubble's
  // row.
  ASSERT_GE(allRows.size(), 4u);
  // Row 0 is the header, so bubble 2 stands at index 2. The closing line names its place in the
  // whole result instead of counting the one row shown.
  EXPECT_EQ(lines(one.out), (std::vector<std::string>{allRows[0], allRows[2], "bubble 2 of 11"}));
}

TEST_F(ProgramTest, JsonParsesAndHoldsEveryBubble) {
  if (!onPath("python3")) GTEST_SKIP() << "python3 is not installed; JSON not checked";
  const Outcome raw = run({"-m6", "-e2", kSampleSwitch});
  const fs::path json = dir_ / "out.json";
  const Outcome tool = run({"-m6", "-e2", kSampleSwitch, "--format=json", "--output", json});
  ASSERT_EQ(tool.status, 0) << tool.err;
  // With --output the result goes into the file and nothing of it to standard output.
  EXPECT_EQ(tool.out, "");
  const auto bubbles = std::count(raw.out.begin(), raw.out.end(), ';');
  // A failed assert ends python3 with a status other than 0, which shell() passes on. The last
  // assert holds because a bubble's sector list contains its entrances as well as its interior: 12
  // interior sectors and 2 entrances make a list of 14.
  const std::string check =
      "python3 -c \"import json,sys; d=json.load(sys.stdin); "
      "assert len(d['bubbles']) == " +
      std::to_string(bubbles) +
      "; assert d['settings']['maxEntrances'] == 2; "
      "assert all(len(b['sectors']) == b['interior'] + b['entranceCount'] for b in d['bubbles'])\"";
#if defined(_WIN32)
  GTEST_SKIP() << "the JSON is checked with python3, which Windows programs cannot run here";
#else
  EXPECT_EQ(shell(check, json), 0) << readFile(json);
#endif
}

TEST_F(ProgramTest, DotIsAcceptedByGraphviz) {
  const fs::path dot = dir_ / "out.dot";
  const Outcome tool = run({"-m6", "-e2", kSampleSwitch, "--format", "dot", "--output", dot});
  ASSERT_EQ(tool.status, 0) << tool.err;
  // Checked before the skip below, so that the start of the file is tested on machines without
  // Graphviz too.
  EXPECT_TRUE(readFile(dot).starts_with("digraph bubbles {"));
  if (!onPath("dot")) GTEST_SKIP() << "Graphviz's dot is not installed; DOT not checked";
#if defined(_WIN32)
  // CreateProcess gets the program's full name here, hence pathOf. The POSIX branch leaves the
  // search to the shell.
  const Outcome svg = run({"-Tsvg", "-o" + (dir_ / "out.svg").string(), dot}, {}, pathOf("dot"));
  EXPECT_EQ(svg.status, 0) << readFile(dot);
#else
  EXPECT_EQ(shell("dot -Tsvg", dot), 0) << readFile(dot);
#endif
}

TEST_F(ProgramTest, SvgIsRenderedByGraphviz) {
  if (!onPath("dot")) GTEST_SKIP() << "Graphviz's dot is not installed; SVG not rendered";
  const Outcome tool = run({"-m12", kSampleSwitch, "--format", "svg"});
  ASSERT_EQ(tool.status, 0) << tool.err;
  // No --output is given, so the picture that dot draws has to arrive on the tool's own standard
  // output.
  EXPECT_NE(tool.out.find("<svg"), std::string::npos);
}

TEST_F(ProgramTest, PicturesWithoutGraphvizSaySoClearly) {
  const Outcome tool = run({"-m6", kSampleSwitch, "--format", "png", "--output", dir_ / "x.png"},
                           {"PATH=" + dir_.string()});
  // PATH names just the empty test directory, so dot cannot be found whether or not it is
  // installed. Status 1 marks a failure outside the command line, and the check comes before the
  // map is loaded.
  EXPECT_EQ(tool.status, 1);
  EXPECT_EQ(tool.err,
            "bubble-finder: --format png needs Graphviz's dot program, which is not on PATH; "
            "install Graphviz (on Debian: apt-get install graphviz) or use --format dot\n");
}

TEST_F(ProgramTest, EdgeListIsTheHostsRecordsWithItsLargestSectorAsCount) {
  // A ring 1..120 and a pocket 121..126 behind sector 50, reached only
  // through it: seed 50 with the ring outside takes in the pocket alone.
  std::string edges = "# ring and pocket\n";
  for (int s = 1; s <= 120; ++s) {
    // The remainder closes the ring: 119 gives 120, and 120 gives 0 + 1 = 1. Links are written in
    // both directions because the run has no --two-way.
    const int next = s % 120 + 1;
    edges += std::to_string(s) + " " + std::to_string(next) + "\n" + std::to_string(next) + " " +
             std::to_string(s) + "\n";
  }
  edges += "50 121\n121 50\n";
  for (int s = 121; s < 126; ++s) {
    edges += std::to_string(s) + " " + std::to_string(s + 1) + "\n" + std::to_string(s + 1) + " " +
             std::to_string(s) + "\n";
  }
  writeFile(dir_ / "map.txt", edges);
  const Outcome tool = run({"--edges", dir_ / "map.txt", "--format", "json"});
  ASSERT_EQ(tool.status, 0) << tool.err;
  // The largest sector, 126, becomes -n126 as no -n was given. No -x is added, since 126 is not
  // below the default of 50, so the list of switches holds this one entry.
  EXPECT_NE(tool.out.find("\"switches\": [\"-n126\"]"), std::string::npos) << tool.out;
  EXPECT_NE(tool.out.find("\"entrances\":[50],\"sectors\":[50,121,122,123,124,125,126]"),
            std::string::npos)
      << tool.out;
}

TEST_F(ProgramTest, TheDocumentedPocketIsFound) {
  // The pocket 13..16 behind sector 5 of the ring 1..12: seed 5 with 4 and
  // 6 outside takes in 13, then 14 and 16 (which warp into 13), then 15.
  const Outcome tool = run({"--edges", POCKET_EDGES, "-m3", "-x6"});
  ASSERT_EQ(tool.status, 0) << tool.err;
  // The sectors at the end, 5, 13, 14, 16 and 15, stand in the order in which the search took
  // them. The -x6 on the command line also keeps the tool from adding -x16 for the 16 sectors of
  // this small map.
  EXPECT_EQ(tool.out, " 4:5:5:13:14:16:15;\n");
}

TEST_F(ProgramTest, BadEdgeListLinesAreNamedAndNothingRuns) {
  writeFile(dir_ / "map.txt", "1 2\n1 x\n\n3 70000\n");
  const fs::path store = dir_ / "store.bsf";
  // The -b switch is there as a trap: a run of the library would create the store, so its absence
  // below proves that the tool stopped at the bad list.
  const Outcome tool = run({"--edges", dir_ / "map.txt", "-b" + store.string()});
  EXPECT_EQ(tool.status, 1);
  EXPECT_EQ(tool.out, "");
  const std::string name = (dir_ / "map.txt").string();
  EXPECT_EQ(tool.err, name + ":2: \"x\" is not a sector number\n" + name +
                          ":4: sector 70000 is outside 1 to 65535\n");
  EXPECT_FALSE(fs::exists(store)) << "the library ran and wrote its -b file";

  std::string many;
  for (int i = 0; i < 12; ++i) many += "0 0\n";
  writeFile(dir_ / "many.txt", many);
  const Outcome flood = run({"--edges", dir_ / "many.txt"});
  EXPECT_EQ(flood.status, 1);
  // Ten problems are printed and the rest are summed up: 12 bad lines give 10 reports and one line
  // saying "2 more", 11 lines in all.
  EXPECT_EQ(std::count(flood.err.begin(), flood.err.end(), '\n'), 11);
  EXPECT_TRUE(flood.err.ends_with("\n" + (dir_ / "many.txt").string() + ": 2 more bad lines\n"))
      << flood.err;

  const Outcome missing = run({"--edges", dir_ / "none.txt"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "bubble-finder: cannot read edge list " + (dir_ / "none.txt").string() +
                             ": No such file or directory\n");
}

// The lines of a text.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // The newline at the end of the text adds no empty line: "a\nb\n" gives two lines. A CR before
  // the newline stays part of the line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the text holds the line. A CSV line's CR is not compared: the
// Windows runs read standard output with its line ends as text; the bytes
// are tested on their own.
bool hasLine(const std::string& text, std::string line) {
  // Drops at most one CR, and does so on both sides of the comparison, so that an expected line
  // may be written with or without it.
  auto withoutCr = [](std::string l) {
    if (l.ends_with('\r')) l.pop_back();
    return l;
  };
  line = withoutCr(line);
  for (const std::string& l : linesOf(text)) {
    // The whole line has to match and not a part of it: "threads:         1" does not match
    // "threads:         10".
    if (withoutCr(l) == line) return true;
  }
  return false;
}

// A command line, its exit status and the one line of standard output or
// standard error that matters.
struct LineCase {
  // Must not be empty, as the tests that use this type print its first argument in their trace.
  std::vector<std::string> args;
  int status;
  bool onError;  // the line is on standard error, else on standard output
  std::string line;
};

TEST_F(ProgramTest, NoSilentWrongAnswers) {
  const std::string sample = kSampleSwitch;
  const std::string missing = (dir_ / "none.txt").string();
  // Five bytes, fewer than the 16 of a header, so the file opens but cannot be valid.
  writeFile(dir_ / "short.bsf", "short");
  const std::string bad = (dir_ / "short.bsf").string();
  // The expected numbers follow from the switches. -e300 keeps 8 bits: 300 - 256 = 44. -n70000
  // keeps 16 bits: 70000 - 65536 = 4464. With -x16 and -m16, 16 - 16 = 0 is left for -e, less than
  // its default of 1. A list full with 5 bubbles at seed 236 of 1,000 gives 5 * 1000 / 236 = 21.2,
  // rounded up to -r22. Status 2 stands for a wrong command line, 1 for a failed run and 3 for an
  // incomplete search.
  const std::vector<LineCase> cases = {
      // A file switch with its value set apart, whatever the value.
      {{"-m6", "-c", "/tmp/big.bsf"},
       2,
       true,
       "bubble-finder: -c is followed by \"/tmp/big.bsf\": a file name goes right behind its "
       "switch, without a blank, as in -c/tmp/big.bsf"},
      {{"/w", "/home/plots.txt", "-m6"},
       2,
       true,
       "bubble-finder: /w is followed by \"/home/plots.txt\": a file name goes right behind its "
       "switch, without a blank, as in /w/home/plots.txt"},
      {{"-m6", "-b", "--format=table"},
       2,
       true,
       "bubble-finder: -b is followed by \"--format=table\": a file name goes right behind its "
       "switch, without a blank, as in -b--format=table"},
      {{"-m6", "/tmp/big.bsf"},
       2,
       true,
       "bubble-finder: \"/tmp/big.bsf\" looks like a path, which the library would read as the "
       "switch /t; a file name goes right behind its switch, as in -c/tmp/big.bsf"},
      {{"-m6", "/home/me/big.bsf"},
       2,
       true,
       "bubble-finder: \"/home/me/big.bsf\" looks like a path, which the library would read as "
       "the switch /h; a file name goes right behind its switch, as in -c/home/me/big.bsf"},
      {{"-m6", sample, "-strict"},
       2,
       true,
       "bubble-finder: -strict is not an option: the tool's options begin with two dashes, as in "
       "--strict"},
      {{"-m6", "sample.bsf"},
       1,
       true,
       "bubble-finder: \"sample.bsf\" is neither a switch of the library nor an option of this "
       "tool; a file name goes right behind its switch, as in -csample.bsf"},
      // Values the library keeps only in part.
      // -e300 runs as 44, which finds so many bubbles that the list fills.
      {{"-e300", "-m6", sample},
       3,
       true,
       "bubble-finder: warning: -e300: the library keeps only the low 8 bits of the number, so "
       "the value in force is 44"},
      {{"-e300", "-m6", sample, "--strict"},
       2,
       true,
       "bubble-finder: -e300: the library keeps only the low 8 bits of the number, so the value "
       "in force is 44 (refused with --strict)"},
      {{"-n70000", "--strict"},
       2,
       true,
       "bubble-finder: -n70000: the library keeps only the low 16 bits of the number, so the "
       "value in force is 4464 (refused with --strict)"},
      {{"-r-1", "-m6", sample},
       0,
       true,
       "bubble-finder: warning: -r-1: the library keeps only the low 32 bits of the number, so "
       "the value in force is 4294967295"},
      {{"-m6x", sample},
       0,
       true,
       "bubble-finder: warning: -m6x: the library reads the number up to \"x\" and ignores the "
       "rest, so the value in force is 6"},
      {{"-z2.5abc", "-m6", sample, "--strict"},
       2,
       true,
       "bubble-finder: -z2.5abc: the library reads the number up to \"abc\" and ignores the "
       "rest, so the value in force is 2.5 (refused with --strict)"},
      {{"-n500", "-m6", sample},
       0,
       true,
       "bubble-finder: note: -n500 was replaced by the 1,000 sectors of a sector file's header"},
      // Messages that name a value the user never typed.
      {{"--edges", POCKET_EDGES, "-m3", "-x50"},
       1,
       true,
       "bubble-finder: the bubble check needs -x to be at most the number of sectors: -x is 50 "
       "(given as -x50) and -n is 16 (-n16, which this tool added for the largest sector of the "
       "edge list)"},
      {{"--edges", POCKET_EDGES, "-m16"},
       1,
       true,
       "bubble-finder: the bubble check needs -e to be at most -x minus -m: -e is 1 (the "
       "default), -x is 16 (-x16, which this tool added for the sectors of the edge list) and -m "
       "is 16 (given as -m16), which leave 0"},
      {{"-m6", "-x6", sample},
       1,
       true,
       "bubble-finder: the bubble check needs -e to be at most -x minus -m: -e is 1 (the "
       "default), -x is 6 (given as -x6) and -m is 6 (given as -m6), which leave 0"},
      {{"-w" + missing},
       1,
       true,
       "bubble-finder: the plot data file of -w" + missing +
           " cannot be opened: No such file or directory"},
      {{"-w" + dir_.string()},
       1,
       true,
       "bubble-finder: the plot data file of -w" + dir_.string() +
           " cannot be opened: it is a folder"},
      {{"-c" + bad},
       1,
       true,
       "bubble-finder: the file of -c" + bad +
           " is not valid: it holds 5 bytes, fewer than the 16 of a header"},
      // A search cut short: every format says so, and the status is 3.
      {{"-m2", "-r5", sample},
       3,
       true,
       "bubble-finder: the search stopped at seed 236 of 1,000: the list of found bubbles was "
       "full at 5 (at that rate all seeds need about -r22); the result is not complete"},
      {{"-m2", "-r5", sample, "--format=table"},
       3,
       false,
       "the search stopped at seed 236 of 1,000: the list of found bubbles was full at 5 (at that "
       "rate all seeds need about -r22); the result is not complete"},
      {{"-m2", "-r5", sample, "--format=json"}, 3, false, "  \"complete\": false,"},
      {{"-m2", "-r5", sample, "--format=dot"},
       3,
       false,
       "  label=\"the search stopped at seed 236 of 1,000: the list of found bubbles was full at "
       "5 (at that rate all seeds need about -r22); the result is not complete\"; labelloc=t; "
       "fontsize=14;"},
      {{"-m2", "-r5", sample, "--format=csv"},
       3,
       true,
       "bubble-finder: the search stopped at seed 236 of 1,000: the list of found bubbles was "
       "full at 5 (at that rate all seeds need about -r22); the result is not complete"},
      {{"-m2", "-r5", sample, "--format=json"}, 3, false, "  \"stoppedBy\": \"maxBubbles\","},
      {{"-m2", "-r5", sample, "--format=json"}, 3, false, "  \"lastSeed\": 236,"},
      {{"-m2", "-r5", sample, "--format=summary"},
       3,
       false,
       "search:          not complete: the search stopped at seed 236 of 1,000: the list of "
       "found bubbles was full at 5 (at that rate all seeds need about -r22); the result is not "
       "complete"},
      {{"-m6", "-e2", sample, "--format=json"}, 0, false, "  \"complete\": true,"},
      // Small slips.
      {{"-m6", sample, "--format=table", "--bubble=2", "--bubble=3"},
       2,
       true,
       "bubble-finder: --bubble is given twice; show one bubble, or all of them"},
      {{"-m6", "-e2", sample, "--format=table", "--bubble=3"}, 0, false, "bubble 3 of 11"},
      {{"-m3", "-x6", "--edges", POCKET_EDGES, "--output", "-"}, 0, false, " 4:5:5:13:14:16:15;"},
  };
  for (const LineCase& c : cases) {
    // Names the failing case by its first two arguments, as the failing line of code is the same
    // for the whole table.
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const Outcome outcome = run(c.args);
    // On a wrong status the errors are printed, since they usually tell why the tool ended
    // otherwise.
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_TRUE(hasLine(c.onError ? outcome.err : outcome.out, c.line))
        << (c.onError ? outcome.err : outcome.out);
  }
}

TEST_F(ProgramTest, EdgeListsThatAreEmptyOrBeginWithAByteOrderMark) {
  // Comments and blank lines are not bad lines, so this list is read without a problem and still
  // holds no warps, which the tool has to treat as a case of its own.
  writeFile(dir_ / "empty.txt", "# nothing yet\n\n");
  const std::string empty = (dir_ / "empty.txt").string();
  const Outcome nothing = run({"--edges", empty});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.out, "");
  EXPECT_EQ(nothing.err, "bubble-finder: no warps read from the edge list " + empty +
                             "; it holds one warp \"from to\" per line\n");
  // With a sector file the map has another source: a warning only.
  const Outcome withFile = run({"--edges", empty, "-m6", "-e2", kSampleSwitch});
  // The sector file gives the map, so the empty list does not stop the run; the same list alone
  // ended with status 1 above.
  EXPECT_EQ(withFile.status, 0);
  EXPECT_TRUE(
      hasLine(withFile.err, "bubble-finder: warning: no warps read from the edge list " + empty));

  // The three bytes are the UTF-8 byte order mark that some editors put at the start of a text.
  // The result has to equal that of the list without it.
  writeFile(dir_ / "bom.txt", "\xEF\xBB\xBF" + readFile(POCKET_EDGES));
  const Outcome bom = run({"--edges", dir_ / "bom.txt", "-m3", "-x6"});
  EXPECT_EQ(bom.status, 0) << bom.err;
  EXPECT_EQ(bom.out, " 4:5:5:13:14:16:15;\n");
}

TEST_F(ProgramTest, EveryFormatCombinesWithSector) {
  const std::vector<LineCase> cases = {
      {{"--format=table"}, 0, false, "1 of 11 bubbles holds sector 215"},
      {{"--format=csv"},
       0,
       false,
       "2,12,215 888,215,215 861 205 423 708 286 613 153 169 59 283 324 773 888\r"},
      {{"--format=json"},
       0,
       false,
       "    {\"number\":2,\"interior\":12,\"entranceCount\":2,\"seed\":215,\"entrances\":[215,888],"
       "\"sectors\":[215,861,205,423,708,286,613,153,169,59,283,324,773,888]}"},
      {{"--format=summary"}, 0, false, "bubbles:         1 of 11 bubbles holds sector 215"},
      {{"--format=dot"}, 0, false, "  subgraph cluster_2 {"},
      {{"--format=raw"},
       2,
       true,
       "bubble-finder: --bubble, --sector and --limit need a --format other than raw, which is "
       "the library's text whole"},
  };
  // Takes the case by value, because the arguments common to all formats are appended to it.
  for (LineCase c : cases) {
    SCOPED_TRACE(c.args.front());
    for (const std::string& arg :
         {std::string("-m6"), std::string("-e2"), kSampleSwitch, std::string("--sector=215")}) {
      // The chosen bubble keeps its number 2 from the whole result in the table, CSV and JSON
      // data, though it is the one bubble shown. Its 12 interior sectors and 2 entrances make the
      // 14 sectors listed.
      c.args.push_back(arg);
    }
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_TRUE(hasLine(c.onError ? outcome.err : outcome.out, c.line))
        << (c.onError ? outcome.err : outcome.out);
  }
  const Outcome csv = run({"-m6", "-e2", kSampleSwitch, "--format=csv"});
  // A header and 11 bubbles.
  EXPECT_EQ(linesOf(csv.out).size(), 12u);
  // Looks at outBytes because `out` has lost its CRs on Windows, and the CR is part of what is
  // tested.
  EXPECT_EQ(linesOf(csv.outBytes).front(), "number,interior,entrance_sectors,seed,sectors\r");
}

TEST_F(ProgramTest, TheSummaryHoldsCountsCoverageCompletenessAndTimes) {
  const Outcome summary = run({"-m6", "-e2", kSampleSwitch, "--format=summary"});
  ASSERT_EQ(summary.status, 0) << summary.err;
  const std::vector<std::string> lines = linesOf(summary.out);
  // The lines are indexed below, so a shorter summary must end the test here.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "bubbles:         11 bubbles");
  // 133 / 1,000 is 13.3%. A sector is counted once for the map however many bubbles hold it, which
  // is what makes this a share of the sectors.
  EXPECT_EQ(lines[1], "sectors covered: 133 of 1,000 (13.3%)");
  EXPECT_EQ(lines[2], "search:          complete, all 1,000 seeds");
  // Times and the number of threads differ between machines, so just the start of these two lines
  // is compared.
  EXPECT_TRUE(lines[3].starts_with("time:            loading ")) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("threads:         ")) << lines[4];
  EXPECT_EQ(lines[5], "interior sectors:");
  EXPECT_TRUE(hasLine(summary.out, "entrances:"));
}

TEST_F(ProgramTest, ManyBubblesAreNotDrawnWithoutAChoice) {
  const fs::path map = dir_ / "big.bsf";
  ASSERT_EQ(
      run({"--sectors", "20000", "--seed", "3", "--output", map}, {}, MAP_GENERATOR_PROGRAM).status,
      0);
  const std::string many =
      "760 bubbles make a picture that takes Graphviz long to draw and viewers cannot open; "
      "choose some with --bubble N, --sector S or --limit N (200 or fewer), or use --format html, "
      "which shows a whole map";
  // -r100000 leaves ample room in the list of found bubbles. The search then runs to its last
  // seed, and the status shows the picture's outcome instead of 3 for an incomplete search.
  const std::vector<std::string> search = {"-m3", "-x8", "-e2", "-r100000", "-c" + map.string()};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = search;
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  };
  const Outcome dot = with({"--format=dot"});
  // DOT is text that the user can still cut down or draw elsewhere, so 760 bubbles bring a warning
  // and the output. The svg run below is refused for the same number.
  EXPECT_EQ(dot.status, 0);
  EXPECT_TRUE(hasLine(dot.err, "bubble-finder: warning: " + many)) << dot.err;
  if (!onPath("dot")) GTEST_SKIP() << "Graphviz's dot is not installed; pictures not drawn";
  const Outcome svg = with({"--format=svg"});
  EXPECT_EQ(svg.status, 1);
  EXPECT_EQ(svg.out, "");
  EXPECT_TRUE(hasLine(svg.err, "bubble-finder: " + many)) << svg.err;
  const Outcome limited = with({"--format=svg", "--limit=200"});
  // Exactly 200 is still drawn; the refusal begins at 201.
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_NE(limited.out.find("<svg"), std::string::npos);
  // A PNG stays within what image viewers open: 8,000 pixels a side.
  const fs::path png = dir_ / "many.png";
  const Outcome drawn = with({"--format=png", "--limit=200", "--output", png.string()});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const std::string bytes = readFile(png);
  // Height, the second number read below, ends at byte 20 + 4 = 24 of the file.
  ASSERT_GE(bytes.size(), 24u);
  auto bigEndian = [&bytes](size_t at) {
    uint32_t value = 0;
    // The cast to unsigned char matters: where char is signed, a byte of 0x80 or more would turn
    // negative and set the upper bits of the result. As an example, the bytes 00 00 1F 40 give
    // 0x1F40 = 8000.
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  // A PNG file begins with an 8-byte signature, then the length and the name of its header chunk,
  // 4 bytes each. The width therefore stands at 16 and the height at 20, both with the high byte
  // first.
  const uint32_t width = bigEndian(16);
  const uint32_t height = bigEndian(20);
  // The size limit is 83.33 inches at 96 dots per inch, which is 7,999.68 pixels. The lower bound
  // on the next line shows that a large drawing is scaled to about that limit and not far below
  // it.
  EXPECT_LE(std::max(width, height), 8000u) << width << " x " << height;
  EXPECT_GE(std::max(width, height), 7000u) << "a large picture should be scaled, not shrunk";
}

TEST_F(ProgramTest, TheGeneratorShowsItsUsageAndVersion) {
  const Outcome help = run({"--help"}, {}, MAP_GENERATOR_PROGRAM);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: bubble-finder-gen ")) << help.out;
  EXPECT_NE(help.out.find("  --version      show the version\n"), std::string::npos);
  const Outcome version = run({"--version"}, {}, MAP_GENERATOR_PROGRAM);
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("bubble-finder-gen 1.")) << version.out;
}

// Each command line writes the kind of map it names, the same file for the
// same kind; a kind the generator does not know writes nothing.
TEST_F(ProgramTest, TheGeneratorWritesTheKindOfMapNamed) {
  // `writes` also serves as the key under which the files are compared, so cases with the same
  // word must give identical bytes.
  struct Case {
    std::vector<std::string> kind;
    std::string writes;  // the kind of map written; empty: none
    std::string err;     // all of standard error
  };
  const std::string tryHelp = "\nTry 'bubble-finder-gen --help'.\n";
  const std::vector<Case> cases = {
      {{}, "universe", ""},
      {{"--kind", "universe"}, "universe", ""},
      {{"--kind", "roads"}, "roads", ""},
      {{"--kind=roads"}, "roads", ""},
      {{"--kind", "Roads"},
       "",
       "bubble-finder-gen: --kind must be universe, roads or town, not 'Roads'" + tryHelp},
      {{"--kind"}, "", "bubble-finder-gen: --kind needs a value" + tryHelp},
  };
  const fs::path map = dir_ / "map.bsf";
  // Filled by the first case of a kind; later cases of that kind are compared with it.
  std::map<std::string, std::string> written;  // the file of each kind
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--sectors", "1000", "--output", map.string()};
    args.insert(args.end(), c.kind.begin(), c.kind.end());
    SCOPED_TRACE(::testing::PrintToString(c.kind));
    // Removes the file of the case before, so that the check for its absence after a refused kind
    // speaks of this run.
    fs::remove(map);
    const Outcome gen = run(args, {}, MAP_GENERATOR_PROGRAM);
    EXPECT_EQ(gen.err, c.err);
    if (c.writes.empty()) {
      EXPECT_EQ(gen.status, 2);
      EXPECT_FALSE(fs::exists(map));
      continue;
    }
    EXPECT_EQ(gen.status, 0);
    const std::string bytes = readFile(map);
    // emplace leaves an existing entry alone and returns it. The first file of a kind is thus
    // stored and compared with itself, and the later ones are compared with the first.
    const std::string& firstOfKind = written.emplace(c.writes, bytes).first->second;
    EXPECT_TRUE(firstOfKind == bytes) << "another file for the same kind";
  }
  ASSERT_EQ(written.size(), 2u);
  EXPECT_FALSE(written["universe"] == written["roads"]);

  // Read back as bubble-finder reads it, every warp of the road map has its
  // twin the other way.
  writeFile(map, written["roads"]);
  // The last cases were refused and left no file, so the road map has just been written again from
  // the bytes kept in `written`.
  const FileHandle file = openForReading(map.string(), true);
  ASSERT_TRUE(file);
  // The header is read first and gives the number of sectors, for which the map is then sized
  // before the records are read from the same open file.
  ASSERT_EQ(readBinaryHeader(file.get()), 1000);
  SectorMap roads;
  ASSERT_TRUE(roads.resize(1000));
  testing::FakeConsole console;
  ASSERT_TRUE(readBinarySectorFile(roads, file.get(), 1000, console).ok());
  for (uint16_t s = 1; s <= 1000; ++s) {
    // A sector without warps would pass the loop below without a single check, so it is ruled out
    // first.
    ASSERT_FALSE(roads.sector(s).outWarps().empty()) << s;
    for (const WarpEntry& warp : roads.sector(s).outWarps()) {
      // Looks for the twin in the sector at the other end: for a warp from s to t, t must have one
      // to s.
      ASSERT_TRUE(roads.sector(warp.sector).hasOutWarp(s)) << s << " to " << warp.sector;
    }
  }
}

TEST_F(ProgramTest, TheWorkedExampleOfTheFileFormatsHolds) {
  // docs/file-formats.md: four warps written as a store of 100 sectors.
  writeFile(dir_ / "example.edges", "1 2\n2 1\n2 3\n3 1\n");
  const fs::path store = dir_ / "example.bsf";
  const Outcome tool =
      run({"--edges", dir_ / "example.edges", "-n100", "-u", "-b" + store.string()});
  ASSERT_EQ(tool.status, 0) << tool.err;
  const std::string bytes = readFile(store);
  // 16 bytes of header and 16 for each of the 100 sectors: 16 + 100 * 16 = 1616. The count comes
  // from -n100, not from the largest sector in the list, which is 3.
  ASSERT_EQ(bytes.size(), 1616u);
  const unsigned char start[] = {
      0x12, 0x34, 0xde, 0xad, 0xfa, 0xce, 0x43, 0x21, 0, 0, 0, 0, 0x00, 0x0e, 0x64, 0x00,
      1,    0,    0,    0,    2,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,
      1,    0,    0,    0,    1,    0,    3,    0,    0, 0, 0, 0, 0,    0,    0,    0,
      1,    0,    0,    0,    1,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,
      1,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0};
  // Compares the first 80 bytes. The length is passed explicitly because the data contains zero
  // bytes, at which a C string would end.
  EXPECT_EQ(bytes.substr(0, sizeof start),
            std::string(reinterpret_cast<const char*>(start), sizeof start));
}

// Holds the closing newline, for comparison with the whole of standard error. Tests that compare
// single lines through hasLine cut that last character off.
const std::string kNoMap =
    "bubble-finder: there is no map to search: give one with --edges FILE (a list of \"from to\" "
    "warps), -cFILE (a binary sector file), -bFILE (a store, read and rewritten) or -wFILE (plot "
    "data); see --help\n";

TEST_F(ProgramTest, ExitStatusAndMessages) {
  // `out` is just the beginning of standard output, so an empty one accepts any output. `err` is
  // compared as a whole, so an unexpected extra line fails the case.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // all of standard error
  };
  const std::vector<Case> cases = {
      {{}, 0, "Usage: bubble-finder", ""},
      {{"-m6", "-h"}, 0, "Usage: bubble-finder", ""},
      {{"--help"}, 0, "Usage: bubble-finder", ""},
      {{"--version"}, 0, "bubble-finder 1.", ""},
      {{"-q5"},
       1,
       "",
       "ERROR: Invalid parameter: -q\nbubble-finder: -q5 is no switch of the library (see "
       "--help)\n"},
      {{"-m1", "-n200"},
       1,
       "",
       "ERROR: Invalid minimum number of sectors: 1\nbubble-finder: the bubble check needs -m to "
       "be at least 2: -m is 1 (given as -m1)\n"},
      {{"-cnone.bsf"},
       1,
       "",
       "ERROR: Bad sector data filename: none.bsf\nbubble-finder: the sector data file of "
       "-cnone.bsf cannot be opened: No such file or directory\n"},
      {{"-m6", "-c", "none.bsf"},
       2,
       "",
       "bubble-finder: -c is followed by \"none.bsf\": a file name goes right behind its switch, "
       "without a blank, as in -cnone.bsf\nTry 'bubble-finder --help'.\n"},
      {{"--colour"},
       2,
       "",
       "bubble-finder: unknown option --colour\nTry 'bubble-finder --help'.\n"},
      {{"-m6", "-n100", "-x20"}, 2, "", kNoMap},
      {{"-m6", "-n100", "-x20", "--format=dot", "--bubble=1"}, 2, "", kNoMap},
      {{"-m3", "-x6", "--edges", POCKET_EDGES, "--format=dot", "--bubble=2"},
       1,
       "",
       "bubble-finder: there is no bubble 2; the result holds 1\n"},
  };
  for (const Case& c : cases) {
    // Here, unlike in the LineCase tables, a case may have no arguments, and front() on an empty
    // vector is undefined.
    SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args.front());
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(outcome.out.starts_with(c.out)) << outcome.out;
    EXPECT_EQ(outcome.err, c.err);
  }
}

// The slips a new user meets: each command line, its exit status and the
// line that matters.
TEST_F(ProgramTest, SlipsGetAHintInsteadOfABareErrorOrAWrongRun) {
  const std::string sample = kSampleSwitch;
  const std::string pocket = POCKET_EDGES;
  // Most slips end with status 2 before the map is read. The case with "--" is the contrast:
  // everything after it goes to the library as typed, so the bare -x brings the library's own
  // error and status 1.
  const std::vector<LineCase> cases = {
      // A number set apart from its switch, or missing.
      {{"-m", "6", sample},
       2,
       true,
       "bubble-finder: -m is followed by \"6\": write -m6, with no blank"},
      {{"-e", "2", sample},
       2,
       true,
       "bubble-finder: -e is followed by \"2\": write -e2, with no blank"},
      {{sample, "-x", "10"},
       2,
       true,
       "bubble-finder: -x is followed by \"10\": write -x10, with no blank"},
      {{sample, "-r", "5"},
       2,
       true,
       "bubble-finder: -r is followed by \"5\": write -r5, with no blank"},
      {{sample, "-z", "3"},
       2,
       true,
       "bubble-finder: -z is followed by \"3\": write -z3, with no blank"},
      {{"-n", "500", sample},
       2,
       true,
       "bubble-finder: -n is followed by \"500\": write -n500, with no blank"},
      {{sample, "-x"},
       2,
       true,
       "bubble-finder: -x has no value: write it right behind the switch, as in -x50, with no "
       "blank"},
      {{"--", sample, "-x"}, 1, true, "ERROR: Invalid maximum number of sectors: "},
      // -o is no output file.
      {{sample, "-oout.txt"},
       2,
       true,
       "bubble-finder: -oout.txt: -o is a switch the library accepts and ignores, so it writes no "
       "file; --output FILE writes the result (--output out.txt)"},
      {{sample, "-o", "out.txt"},
       2,
       true,
       "bubble-finder: -o: -o is a switch the library accepts and ignores, so it writes no file; "
       "--output FILE writes the result (--output out.txt)"},
      // No map at all.
      {{"-m6"}, 2, true, kNoMap.substr(0, kNoMap.size() - 1)},
      {{"-m6", "-u"}, 2, true, kNoMap.substr(0, kNoMap.size() - 1)},
      // Choosing bubbles shows a table unless a format is given.
      {{"-m6", "-e2", sample, "--sector", "215"}, 0, false, "1 of 11 bubbles holds sector 215"},
      {{"-m6", "-e2", sample, "--limit=2"}, 0, false, "the first 2 of 11 bubbles"},
      // Prefixes of long options, -q and -V.
      {{"-m6", "-e2", sample, "--form=table", "--lim", "2"}, 0, false, "the first 2 of 11 bubbles"},
      {{"-m6", sample, "--s=3"},
       2,
       true,
       "bubble-finder: option --s is ambiguous: --sector --strict"},
      {{"-V"}, 0, false, "bubble-finder " BUBBLEFINDER_VERSION_TEXT},
      {{"-m6", "-e2", sample, "-q", "--format=table"}, 0, false, "11 bubbles"},
      // The columns say what they hold.
      {{"-m6", "-e2", sample, "--format=csv"},
       0,
       false,
       "number,interior,entrance_sectors,seed,sectors\r"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_TRUE(hasLine(c.onError ? outcome.err : outcome.out, c.line))
        << (c.onError ? outcome.err : outcome.out);
  }
}

// Edge lists as real networks come: undirected, from networkx, with more
// than six links at a sector, in several files, small.
TEST_F(ProgramTest, RealEdgeListsJustWork) {
  // A hub 1 with nine spokes, each spoke the seed of a pocket of two.
  std::string hub;
  // Spokes 2 to 10 get the pockets 14-15, 16-17 and so on up to 30-31, since a = 10 + 2 * spoke.
  // The largest sector is therefore 31, below the default -x50, and the hub has 9 links, 3 more
  // than a sector may have. The braces after the numbers are the edge data networkx writes.
  for (int spoke = 2; spoke <= 10; ++spoke) {
    const int a = 10 + 2 * spoke;
    hub += "1 " + std::to_string(spoke) + " {}\n" + std::to_string(spoke) + " " +
           std::to_string(a) + " {'weight': 1}\n" + std::to_string(a) + " " +
           std::to_string(a + 1) + " {}\n";
  }
  writeFile(dir_ / "hub.edges", hub);
  const std::string hubList = (dir_ / "hub.edges").string();
  // The pocket list in two halves.
  const std::vector<std::string> pocketLines = linesOf(readFile(POCKET_EDGES));
  std::string first;
  std::string second;
  // Deals the lines out in turn, so that both files hold a part of the map's links and the
  // expected bubble has to come from the two lists read into one map.
  for (size_t i = 0; i < pocketLines.size(); ++i)
    (i % 2 == 0 ? first : second) += pocketLines[i] + "\n";
  writeFile(dir_ / "a.edges", first);
  writeFile(dir_ / "b.edges", second);
  const fs::path bsf = dir_ / "map.bsf";
  ASSERT_EQ(run({"--sectors", "100", "--output", bsf}, {}, MAP_GENERATOR_PROGRAM).status, 0);

  // Without --two-way the links run from the lower number to the higher, so none has a warp back
  // and the note about it is due. Sector 1 still has its 9 warps, which is why that case needs
  // --drop-extra-warps too.
  const std::vector<LineCase> cases = {
      {{"--edges", hubList, "--two-way", "-m2"},
       1,
       true,
       "bubble-finder: the edge list " + hubList +
           " gives 1 sector more than the 6 outgoing warps a sector may have: sector 1 has 9; "
           "--drop-extra-warps keeps the first six of each and drops the rest"},
      {{"--edges", hubList, "--two-way", "--drop-extra-warps", "-m2"},
       0,
       true,
       "bubble-finder: warning: dropped 3 warps beyond the sixth of their sector (sector 1 has "
       "9); the bubbles are those of a changed map"},
      {{"--edges", hubList, "--two-way", "--drop-extra-warps", "-m2", "--format=json"},
       0,
       false,
       "  \"changedMap\": {\"droppedWarps\":3,\"droppedFrom\":[{\"sector\":1,\"warps\":3}]},"},
      {{"--edges", hubList, "--two-way", "--drop-extra", "-m2", "--format=summary"},
       0,
       false,
       "map:             changed: 3 warps beyond the sixth of their sector dropped from 1 sector"},
      // One way only: the 31 sectors of the hub read as a tree of one-way warps.
      {{"--edges", hubList, "--drop-extra-warps", "-m2"},
       0,
       true,
       "bubble-finder: note: no warp of the edge list " + hubList +
           " has a warp back; if each line is a two-way link, give --two-way"},
      // Fewer than 50 sectors: -x follows the count.
      {{"--edges", hubList, "--two-way", "--drop-extra-warps", "-m2"},
       0,
       true,
       "bubble-finder: note: added -x31 for the 31 sectors of the edge list " + hubList +
           " (the default -x50 is more); give -x to choose"},
      // Two lists make one map.
      {{"--edges", (dir_ / "a.edges").string(), "--edges", (dir_ / "b.edges").string(), "-m3",
        "-x6"},
       0,
       false,
       " 4:5:5:13:14:16:15;"},
      {{"--edges", "-", "--edges=-"},
       2,
       true,
       "bubble-finder: --edges - is given twice; standard input is read once"},
      // A binary sector file given as a list.
      {{"--edges", bsf.string()},
       1,
       true,
       "bubble-finder: " + bsf.string() +
           " looks like a binary sector file, not an edge list; -c reads those: -c" + bsf.string()},
  };
  for (const LineCase& c : cases) {
    // The first two arguments are mostly --edges and a path, which say little, so longer cases are
    // named by the third and fourth.
    SCOPED_TRACE(c.args.size() > 3 ? c.args[2] + " " + c.args[3] : c.args.front());
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_TRUE(hasLine(c.onError ? outcome.err : outcome.out, c.line))
        << (c.onError ? outcome.err : outcome.out);
  }
}

TEST_F(ProgramTest, CsvLinesEndInOneCarriageReturnAndLineFeed) {
  const Outcome csv = run({"-m6", "-e2", kSampleSwitch, "--format=csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(csv.outBytes.starts_with("number,interior,entrance_sectors,seed,sectors\r\n1,"))
      << csv.outBytes;
  // A text-mode stream on Windows would add a CR to the one that is already part of the line end
  // and give CR CR LF.
  EXPECT_EQ(csv.outBytes.find("\r\r"), std::string::npos);
  size_t lineFeeds = 0;
  for (size_t at = csv.outBytes.find('\n'); at != std::string::npos;
       at = csv.outBytes.find('\n', at + 1)) {
    // The text begins with the header, as checked above, so a line feed cannot be at index 0 and
    // at - 1 is a valid index.
    EXPECT_EQ(csv.outBytes[at - 1], '\r') << "at byte " << at;
    ++lineFeeds;
  }
  EXPECT_EQ(lineFeeds, 12u);
}

TEST_F(ProgramTest, TheGeneratorWritesToStandardOutputForADash) {
  const fs::path map = dir_ / "map.bsf";
  ASSERT_EQ(run({"--sectors", "1000", "--output", map}, {}, MAP_GENERATOR_PROGRAM).status, 0);
  // The shortened names are accepted because each fits one option of the generator. The "--s"
  // below fits more than one and is refused.
  const Outcome dash = run({"--sec", "1000", "--out", "-"}, {}, MAP_GENERATOR_PROGRAM);
  EXPECT_EQ(dash.status, 0) << dash.err;
  // Compares the exact bytes, since `out` would have lost CR bytes that happen to stand before an
  // LF in a binary map on Windows.
  EXPECT_TRUE(dash.outBytes == readFile(map)) << "standard output is not the file";
  // The dash must mean standard output and not a file of that name in the working directory.
  EXPECT_FALSE(fs::exists("-"));
  const Outcome ambiguous = run({"--s", "1000", "--output", map}, {}, MAP_GENERATOR_PROGRAM);
  EXPECT_EQ(ambiguous.status, 2);
  EXPECT_EQ(ambiguous.err,
            "bubble-finder-gen: option '--s' is ambiguous\nTry 'bubble-finder-gen --help'.\n");
}

TEST_F(ProgramTest, AReaderThatGoesAwayEndsTheToolAsItEndsUnixTools) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no SIGPIPE";
#else
  // The empty entry is the raw text, the format used when none is named. The formats write their
  // output in different ways, so a reader that has gone is tried with each of them.
  std::vector<std::vector<std::string> > formats = {{},
                                                    {"--format=table"},
                                                    {"--format=csv"},
                                                    {"--format=json"},
                                                    {"--format=dot"},
                                                    {"--format=summary"}};
  if (onPath("dot")) {
    // For these two, dot writes the picture, so the tool has to notice through dot that the reader
    // has gone. A PNG is accepted here because a pipe is not a terminal.
    formats.push_back({"--format=svg"});
    formats.push_back({"--format=png"});
  }
  for (const std::vector<std::string>& format : formats) {
    std::vector<std::string> args = {"-m3", "-e2", kSampleSwitch};
    args.insert(args.end(), format.begin(), format.end());
    SCOPED_TRACE(format.empty() ? "raw" : format.front());
    const Outcome gone = runIntoClosedPipe(args, BUBBLE_FINDER_PROGRAM);
    EXPECT_EQ(gone.status, 128 + SIGPIPE);
    // The tool ends without a message, as a command does whose output is piped into head.
    EXPECT_EQ(gone.err, "");
  }
  const Outcome gen =
      runIntoClosedPipe({"--sectors", "20000", "--output", "-"}, MAP_GENERATOR_PROGRAM);
  EXPECT_EQ(gen.status, 128 + SIGPIPE);
  EXPECT_EQ(gen.err, "");
#endif
}

TEST_F(ProgramTest, TheDefaultThreadsAreTheCpusTheProcessMayUse) {
#if defined(_WIN32)
  GTEST_SKIP() << "the affinity is set here through Linux's sched_setaffinity";
#else
  cpu_set_t saved;
  // The set is saved first because the test is about to narrow its own affinity, which a child
  // process inherits from it.
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    // Takes the first CPU the process may use and not simply CPU 0, which a container or a test
    // runner may have excluded; asking for that one alone would fail.
    if (CPU_ISSET(cpu, &saved)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const Outcome pinned = run({"-m6", kSampleSwitch, "--format=summary"});
  const Outcome given = run({"-m6", kSampleSwitch, "--format=summary", "--threads=3"});
  // Restored before the results are looked at, so that the tests after this one have their CPUs
  // back even when a check below fails.
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_TRUE(hasLine(pinned.out, "threads:         1")) << pinned.out;
  // A number given with --threads is used as it is, although this run too was held to a single
  // CPU.
  EXPECT_TRUE(hasLine(given.out, "threads:         3")) << given.out;
#endif
}

}  // namespace
}  // namespace bubblefinder::tools
