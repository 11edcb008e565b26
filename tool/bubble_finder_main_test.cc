// Tests of the bubble-finder program as a user runs it: its output in each
// format on the sample map, its errors and its exit status.
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "entry/bubble_finder.h"
#include "testing/fake_console.h"

#if defined(_WIN32)
#include "windows_arguments.h"
#else
extern char** environ;
#endif

namespace bubblefinder::tools {
namespace {

namespace fs = std::filesystem;

// The status stays -1 when the program could not be started at all, so a test that asserts on it
// stops there instead of comparing empty output.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Binary mode leaves the bytes as they are, which map files need; turning CR LF into LF is left to
// `withNewlines`. A file that cannot be opened yields an empty string, not a failure.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a program started on the next line finds all of the text.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

#if defined(_WIN32)
unsigned long processId() { return GetCurrentProcessId(); }

// The full name of `program`.exe on PATH; empty when there is none.
std::string pathOf(const std::string& program) {
  char found[MAX_PATH] = {};
  const DWORD length = SearchPathA(nullptr, program.c_str(), ".exe", MAX_PATH, found, nullptr);
  // SearchPathA returns 0 when nothing is found and the size it would need when the buffer is too
  // small. Only a length between these bounds says that `found` holds a name.
  return length == 0 || length >= MAX_PATH ? std::string() : std::string(found, length);
}

bool onPath(const std::string& program) { return !pathOf(program).empty(); }

// One argument of a program: a Windows path is no std::string by itself.
struct Arg {
  Arg(const char* given) : text(given) {}
  Arg(std::string given) : text(std::move(given)) {}
  Arg(const fs::path& path) : text(path.string()) {}
  std::string text;
};

// Text output of a Windows program ends its lines in CR LF; the tests compare
// the lines themselves.
std::string withNewlines(std::string text) {
  // After the CR is erased, `at` points at the LF that followed it, and the search goes on from
  // there: "a\r\nb" is hit at 1 and becomes "a\nb". A CR without an LF behind it stays.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

// A kernel handle that closes itself.
struct HandleCloser {
  void operator()(HANDLE handle) const {
    // CreateFile reports failure with INVALID_HANDLE_VALUE, which is not null, so unique_ptr calls
    // the closer for it too. A null handle does not get this far, because unique_ptr skips its
    // deleter then.
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The process's environment block with the entries of `env` in place of
// their namesakes (names compared regardless of case, as Windows does).
std::string environmentWith(const std::vector<std::string>& env) {
  auto nameOf = [](std::string_view entry) {
    // The search for "=" starts at 1 because Windows keeps entries whose names begin with "=",
    // such as the current directory of a drive: "=C:=C:\maps" has the name "=C:".
    std::string name(entry.substr(0, entry.find('=', 1)));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  std::string block;
  // Each entry ends in a NUL and the block in one more. The given entries go in first; an
  // inherited one follows unless a given one has its name.
  for (const std::string& e : env) block.append(e).push_back('\0');
  char* strings = GetEnvironmentStringsA();
  for (const char* e = strings; *e != '\0'; e += std::strlen(e) + 1) {
    const bool replaced = std::any_of(env.begin(), env.end(),
                                      [&](const std::string& given) { return nameOf(given) == nameOf(e); });
    if (!replaced) block.append(e).push_back('\0');
  }
  FreeEnvironmentStringsA(strings);
  block.push_back('\0');
  return block;
}
#else
long processId() { return getpid(); }

bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}
#endif

// Runs a program with standard input from /dev/null and standard output and
// error into files, as when a user redirects them.
class ProgramTest : public ::testing::Test {
 protected:
  // The process id and the test's name together keep tests that run at the same time out of each
  // other's directory. Clearing it first matters when an id comes up again after a run that ended
  // without TearDown.
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("bubble-finder-test-" + std::to_string(processId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

#if defined(_WIN32)
  // Takes arguments held in a container. A braced list cannot be deduced as `Strings` and goes to
  // the overload below; the call inside passes a vector of Arg, for which the overload that is no
  // template wins, so this does not call itself.
  template <typename Strings>
  Outcome run(const Strings& args) {
    return run(std::vector<Arg>(args.begin(), args.end()));
  }

  Outcome run(const std::vector<Arg>& args, std::vector<std::string> env = {},
              const std::string& program = BUBBLE_FINDER_PROGRAM) {
    const fs::path out = dir_ / "stdout";
    const fs::path err = dir_ / "stderr";
    // The child can use the three files only if their handles are inheritable, which this TRUE
    // says, and if CreateProcess is told to pass handles on, which its fifth argument does.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const Handle input(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherited, OPEN_EXISTING, 0, nullptr));
    const Handle output(CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                    CREATE_ALWAYS, 0, nullptr));
    const Handle errors(CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                    CREATE_ALWAYS, 0, nullptr));
    std::string commandLine = quotedArgument(program);
    for (const Arg& arg : args) commandLine += " " + quotedArgument(arg.text);
    std::string environment = environmentWith(env);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = errors.get();
    PROCESS_INFORMATION process{};
    Outcome outcome;
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                        environment.data(), nullptr, &startup, &process)) {
      ADD_FAILURE() << "cannot run " << program << " (Windows error " << GetLastError() << ")";
      return outcome;
    }
    const Handle child(process.hProcess);
    CloseHandle(process.hThread);
    DWORD status = 0;
    // The exit code is final and the two output files are complete only once the child has ended,
    // so the wait comes before reading them.
    WaitForSingleObject(child.get(), INFINITE);
    GetExitCodeProcess(child.get(), &status);
    outcome.status = static_cast<int>(status);
    outcome.out = withNewlines(readFile(out));
    outcome.err = withNewlines(readFile(err));
    return outcome;
  }
#else
  Outcome run(std::vector<std::string> args, std::vector<std::string> env = {},
              const std::string& program = BUBBLE_FINDER_PROGRAM) {
    const fs::path out = dir_ / "stdout";
    const fs::path err = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The program's name becomes argv[0] and goes in before the pointers are taken, since
    // inserting moves the strings and would leave earlier pointers dangling. `args` and `env` are
    // copies owned by this call, so their data lasts until the spawn.
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The environment, with the entries of `env` in place of their namesakes.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view name(*e, std::strcspn(*e, "="));
      const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& given) {
        // The "=" is part of the comparison so that whole names are matched: a given "PATH=/x"
        // drops the inherited PATH, but a given "PATHS=/x" does not.
        return given.starts_with(std::string(name) + "=");
      });
      if (!replaced) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    Outcome outcome;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot run " << program;
      return outcome;
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status, so it gets 128 plus the signal's number, as
    // shells report it: signal 11 gives 139, well apart from the statuses 0 to 3 of the program.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(out);
    outcome.err = readFile(err);
    return outcome;
  }

  // Runs a shell command line with the given standard input; its status.
  int shell(const std::string& command, const fs::path& input) {
    return std::system((command + " < '" + input.string() + "' > /dev/null 2>&1").c_str());
  }
#endif

  fs::path dir_;
};

const std::string kSampleSwitch = std::string("-c") + SAMPLE_MAP;

TEST_F(ProgramTest, RawIsTheTextTheLibraryGivesAHost) {
  const Outcome tool = run({"-m6", "-e2", kSampleSwitch});
  ASSERT_EQ(tool.status, 0) << tool.err;

  testing::FakeConsole console;
  BubbleFinder finder(console);
  const char* argv[] = {"host", "-m6", "-e2", kSampleSwitch.c_str()};
  const std::vector<unsigned char> noWarps(size_t{65535} * 108);
  const std::string host = finder.run(4, argv, noWarps.data());
  // A result without bubbles is a single blank, as the "-n100" case of ExitStatusAndMessages
  // shows, so more than one character means that there is something to compare.
  ASSERT_GT(host.size(), 1u) << "the sample map should hold bubbles for -m6 -e2";
  EXPECT_EQ(tool.out, host + "\n");
}

TEST_F(ProgramTest, TheSampleMapIsTheGeneratorsMapOfSeedOne) {
  const fs::path map = dir_ / "sample.bsf";
  const Outcome gen = run({"--sectors", "1000", "--seed", "1", "--output", map}, {},
                          MAP_GENERATOR_PROGRAM);
  ASSERT_EQ(gen.status, 0) << gen.err;
  EXPECT_TRUE(readFile(map) == readFile(SAMPLE_MAP))
      << "the generator has changed: write data/sample-1000.bsf again and update the README";
}

TEST_F(ProgramTest, ProgressGoesToStandardErrorWhenOutputIsRedirected) {
  const Outcome tool = run({"-m6", kSampleSwitch, "--format", "table"});
  ASSERT_EQ(tool.status, 0) << tool.err;
  EXPECT_EQ(tool.out.find('\b'), std::string::npos);
  // The counter of the 1000th record, then the line the tool ends for it.
  EXPECT_TRUE(tool.err.ends_with("\b\b\b\b\b 1000\n")) << tool.err;
}

TEST_F(ProgramTest, TableHasARowPerBubbleAndTheirCount) {
  const Outcome raw = run({"-m6", "-e2", kSampleSwitch});
  const Outcome table = run({"-m6", "-e2", kSampleSwitch, "--format", "table"});
  ASSERT_EQ(table.status, 0) << table.err;
  // Each bubble in the raw text ends in ";", which gives a count that does not depend on the
  // table. The table adds a heading and a closing count, so 10 bubbles make 12 lines.
  const auto bubbles = static_cast<size_t>(std::count(raw.out.begin(), raw.out.end(), ';'));
  const auto lines = static_cast<size_t>(std::count(table.out.begin(), table.out.end(), '\n'));
  EXPECT_EQ(lines, bubbles + 2);
  EXPECT_TRUE(table.out.substr(0, table.out.find('\n')).ends_with("#  interior  entrances  seed  sectors"))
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
      for (std::string word; words >> word;) row += (row.empty() ? "" : " ") + word;
      rows.push_back(row);
    }
    return rows;
  };
  const Outcome all = run({"-m6", "-e2", kSampleSwitch, "--format", "table"});
  const Outcome one = run({"-m6", "-e2", kSampleSwitch, "--format", "table", "--bubble", "2"});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::vector<std::string> allRows = lines(all.out);
  // Row 0 is the heading, row 1 bubble 1 and row 2 bubble 2. With three rows, row 2 would be the
  // closing count instead of a bubble, hence at least four.
  ASSERT_GE(allRows.size(), 4u);
  EXPECT_EQ(lines(one.out), (std::vector<std::string>{allRows[0], allRows[2], "1 bubble"}));
}

TEST_F(ProgramTest, JsonParsesAndHoldsEveryBubble) {
  if (!onPath("python3")) GTEST_SKIP() << "python3 is not installed; JSON not checked";
  const Outcome raw = run({"-m6", "-e2", kSampleSwitch});
  const fs::path json = dir_ / "out.json";
  const Outcome tool = run({"-m6", "-e2", kSampleSwitch, "--format=json", "--output", json});
  ASSERT_EQ(tool.status, 0) << tool.err;
  EXPECT_EQ(tool.out, "");
  const auto bubbles = std::count(raw.out.begin(), raw.out.end(), ';');
  // The script exits with 0 only if the list holds as many bubbles as the raw text has ";", the
  // limit from -e2 shows up as 2, and each bubble's sector list is as long as its interior and
  // entrances together.
  const std::string check =
      "python3 -c \"import json,sys; d=json.load(sys.stdin); "
      "assert len(d['bubbles']) == " + std::to_string(bubbles) +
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
  // This check stands before the skip, so the start of the DOT text is tested even where Graphviz
  // is absent.
  EXPECT_TRUE(readFile(dot).starts_with("digraph bubbles {"));
  if (!onPath("dot")) GTEST_SKIP() << "Graphviz's dot is not installed; DOT not checked";
#if defined(_WIN32)
  // CreateProcess does not search PATH for a program passed as its first argument, so dot is given
  // by the full name from `pathOf`.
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
  EXPECT_NE(tool.out.find("<svg"), std::string::npos);
}

TEST_F(ProgramTest, PicturesWithoutGraphvizSaySoClearly) {
  // PATH is set to the test's own directory, which holds no dot program, so the error comes up
  // whether or not Graphviz is installed.
  const Outcome tool = run({"-m6", kSampleSwitch, "--format", "png", "--output", dir_ / "x.png"},
                           {"PATH=" + dir_.string()});
  EXPECT_EQ(tool.status, 1);
  EXPECT_EQ(tool.err,
            "bubble-finder: --format png needs Graphviz's dot program, which is not on PATH; "
            "install Graphviz (on Debian: apt-get install graphviz) or use --format dot\n");
}

TEST_F(ProgramTest, EdgeListIsTheHostsRecordsWithItsLargestSectorAsCount) {
  // A ring 1..120 and a pocket 121..126 behind sector 50, reached only
  // through it: seed 50 with the ring outside takes in the pocket alone.
  std::string edges = "# ring and pocket\n";
  // `s % 120 + 1` is the next sector of the ring, and 1 after 120, which closes it. A line of the
  // list is a warp in one direction, so each pair is written both ways: "120 1" and "1 120".
  for (int s = 1; s <= 120; ++s) {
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
  EXPECT_NE(tool.out.find("\"switches\": [\"-n126\"]"), std::string::npos) << tool.out;
  EXPECT_NE(tool.out.find("\"sectors\": [50, 121, 122, 123, 124, 125, 126]"), std::string::npos)
      << tool.out;
}

TEST_F(ProgramTest, TheDocumentedPocketIsFound) {
  // The pocket 13..16 behind sector 5 of the ring 1..12: seed 5 with 4 and
  // 6 outside takes in 13, then 14 and 16 (which warp into 13), then 15.
  const Outcome tool = run({"--edges", POCKET_EDGES, "-m3", "-x6"});
  ASSERT_EQ(tool.status, 0) << tool.err;
  EXPECT_EQ(tool.out, " 4:5:5:13:14:16:15;\n");
}

TEST_F(ProgramTest, BadEdgeListLinesAreNamedAndNothingRuns) {
  writeFile(dir_ / "map.txt", "1 2\n1 x\n\n3 70000\n");
  const fs::path store = dir_ / "store.bsf";
  const Outcome tool = run({"--edges", dir_ / "map.txt", "-b" + store.string()});
  EXPECT_EQ(tool.status, 1);
  EXPECT_EQ(tool.out, "");
  const std::string name = (dir_ / "map.txt").string();
  EXPECT_EQ(tool.err, name + ":2: \"x\" is not a sector number\n" + name +
                          ":4: sector 70000 is outside 1 to 65535\n");
  EXPECT_FALSE(fs::exists(store)) << "the library ran and wrote its -b file";

  std::string many;
  // Twelve bad lines give ten messages that name a line and one that counts the other 2, which
  // makes the 11 lines expected below.
  for (int i = 0; i < 12; ++i) many += "0 0\n";
  writeFile(dir_ / "many.txt", many);
  const Outcome flood = run({"--edges", dir_ / "many.txt"});
  EXPECT_EQ(flood.status, 1);
  EXPECT_EQ(std::count(flood.err.begin(), flood.err.end(), '\n'), 11);
  EXPECT_TRUE(flood.err.ends_with("\n" + (dir_ / "many.txt").string() + ": 2 more bad lines\n"))
      << flood.err;

  const Outcome missing = run({"--edges", dir_ / "none.txt"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "bubble-finder: cannot read edge list " + (dir_ / "none.txt").string() +
                ": No such file or directory\n");
}

TEST_F(ProgramTest, ExitStatusAndMessages) {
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
      {{"-q5"}, 1, "", "ERROR: Invalid parameter: -q\n"},
      {{"-m1", "-n200"}, 1, "", "ERROR: Invalid minimum number of sectors: 1\n"},
      {{"-cnone.bsf"}, 1, "", "ERROR: Bad sector data filename: none.bsf\n"},
      {{"-m6", "-c", "none.bsf"},
       1,
       "",
       "ERROR: Invalid parameter: no\nbubble-finder: a file name goes right behind its switch, "
       "without a blank: -cmap.bsf\n"},
      {{"--colour"}, 2, "", "bubble-finder: unknown option --colour\nTry 'bubble-finder --help'.\n"},
      {{"-m6", "-n100", "-x20"}, 0, " \n", ""},
      {{"-m6", "-n100", "-x20", "--format=dot", "--bubble=1"},
       1,
       "",
       "bubble-finder: there is no bubble 1; the result holds 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args.front());
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.status, c.status);
    // Output is compared by its start, so a case with "" there does not judge it. Standard error
    // has to match in full.
    EXPECT_TRUE(outcome.out.starts_with(c.out)) << outcome.out;
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace
}  // namespace bubblefinder::tools
