// Tests of the bubble-finder program as a user runs it: its output in each
// format on the sample map, its errors and its exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entry/bubble_finder.h"
#include "testing/fake_console.h"

extern char** environ;

namespace bubblefinder::tools {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a program with standard input from /dev/null and standard output and
// error into files, as when a user redirects them.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("bubble-finder-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome run(std::vector<std::string> args, std::vector<std::string> env = {},
              const std::string& program = BUBBLE_FINDER_PROGRAM) {
    const fs::path out = dir_ / "stdout";
    const fs::path err = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(out);
    outcome.err = readFile(err);
    return outcome;
  }

  // Runs a shell command line with the given standard input; its status.
  int shell(const std::string& command, const fs::path& input) {
    return std::system((command + " < '" + input.string() + "' > /dev/null 2>&1").c_str());
  }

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
  const auto bubbles = static_cast<size_t>(std::count(raw.out.begin(), raw.out.end(), ';'));
  const auto lines = static_cast<size_t>(std::count(table.out.begin(), table.out.end(), '\n'));
  EXPECT_EQ(lines, bubbles + 2);
  EXPECT_TRUE(table.out.substr(0, table.out.find('\n'))
                  .ends_with("#  interior  entrances  seed  entered at  sectors"))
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
  ASSERT_GE(allRows.size(), 4u);
  EXPECT_EQ(lines(one.out), (std::vector<std::string>{allRows[0], allRows[2], "bubble 2 of 11"}));
}

TEST_F(ProgramTest, JsonParsesAndHoldsEveryBubble) {
  if (!onPath("python3")) GTEST_SKIP() << "python3 is not installed; JSON not checked";
  const Outcome raw = run({"-m6", "-e2", kSampleSwitch});
  const fs::path json = dir_ / "out.json";
  const Outcome tool = run({"-m6", "-e2", kSampleSwitch, "--format=json", "--output", json});
  ASSERT_EQ(tool.status, 0) << tool.err;
  EXPECT_EQ(tool.out, "");
  const auto bubbles = std::count(raw.out.begin(), raw.out.end(), ';');
  const std::string check =
      "python3 -c \"import json,sys; d=json.load(sys.stdin); "
      "assert len(d['bubbles']) == " + std::to_string(bubbles) +
      "; assert d['settings']['maxEntrances'] == 2; "
      "assert all(len(b['sectors']) == b['interior'] + b['entranceCount'] for b in d['bubbles'])\"";
  EXPECT_EQ(shell(check, json), 0) << readFile(json);
}

TEST_F(ProgramTest, DotIsAcceptedByGraphviz) {
  const fs::path dot = dir_ / "out.dot";
  const Outcome tool = run({"-m6", "-e2", kSampleSwitch, "--format", "dot", "--output", dot});
  ASSERT_EQ(tool.status, 0) << tool.err;
  EXPECT_TRUE(readFile(dot).starts_with("digraph bubbles {"));
  if (!onPath("dot")) GTEST_SKIP() << "Graphviz's dot is not installed; DOT not checked";
  EXPECT_EQ(shell("dot -Tsvg", dot), 0) << readFile(dot);
}

TEST_F(ProgramTest, SvgIsRenderedByGraphviz) {
  if (!onPath("dot")) GTEST_SKIP() << "Graphviz's dot is not installed; SVG not rendered";
  const Outcome tool = run({"-m12", kSampleSwitch, "--format", "svg"});
  ASSERT_EQ(tool.status, 0) << tool.err;
  EXPECT_NE(tool.out.find("<svg"), std::string::npos);
}

TEST_F(ProgramTest, PicturesWithoutGraphvizSaySoClearly) {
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
  EXPECT_NE(tool.out.find("\"entrances\":[50],\"sectors\":[50,121,122,123,124,125,126]"),
            std::string::npos)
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
    EXPECT_TRUE(outcome.out.starts_with(c.out)) << outcome.out;
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace
}  // namespace bubblefinder::tools
