/*
 * Checks how parseCommandLine splits the arguments between the tool and the library, and the small
 * helpers around it. Parsing cases go through parse, which builds an argv, and then look at either
 * the options or the error text; an empty error means success. The helpers givesSectorCount,
 * hintFor and usageText are called directly, the first two with switches as the library would get
 * them.
 */
#include "command_line.h"

#include <sstream>

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

// The program name fills argv[0], where parsing expects it. The other pointers borrow from `args`,
// which has to stay unchanged until the call is over.
CommandLine parse(std::vector<std::string> args) {
  std::vector<const char*> argv = {"bubble-finder"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineTest, LongOptionsAreTheToolsAndTheRestGoesToTheLibrary) {
  // Values come both behind a blank and behind "=". From "--" on, everything goes to the library,
  // so the second "--format" lands among the switches and leaves the format at json; the "--"
  // itself is dropped.
  const CommandLine line = parse({"-m6", "--format", "json", "/E2", "--output=out.json",
                                  "--edges", "map.txt", "-cmap.bsf", "--", "--format", "x"});
  ASSERT_EQ(line.error, "");
  EXPECT_EQ(line.options.switches,
            (std::vector<std::string>{"-m6", "/E2", "-cmap.bsf", "--format", "x"}));
  EXPECT_EQ(line.options.format, OutputFormat::kJson);
  EXPECT_EQ(line.options.outputPath, "out.json");
  EXPECT_EQ(line.options.edgesPath, "map.txt");
  // 0 stands for no --bubble given, which is why 0 is refused as a typed number.
  EXPECT_EQ(line.options.bubble, 0u);
  EXPECT_EQ(parse({"--format=dot", "--bubble", "12"}).options.bubble, 12u);
  EXPECT_FALSE(line.options.help);
}

// A round trip from name to value and back, so a format added to only one of the two directions
// fails here once its name is listed.
TEST(CommandLineTest, EveryFormatHasItsName) {
  for (const char* name : {"raw", "table", "json", "dot", "svg", "png"}) {
    const CommandLine line = parse({std::string("--format=") + name});
    ASSERT_EQ(line.error, "") << name;
    EXPECT_EQ(formatName(line.options.format), name);
  }
  EXPECT_EQ(parse({}).options.format, OutputFormat::kRaw);
}

TEST(CommandLineTest, MistakesInTheToolsOptionsAreNamed) {
  // Format names are case-sensitive, hence the error for "JSON". The last case gives no --format
  // at all: the default is raw, so --bubble alone is already a mistake.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frmat", "json"}, "unknown option --frmat"},
      {{"--format", "xml"}, "unknown format \"xml\" (raw, table, json, dot, svg or png)"},
      {{"--format=JSON"}, "unknown format \"JSON\" (raw, table, json, dot, svg or png)"},
      {{"-m6", "--output"}, "option --output needs a value"},
      {{"--edges="}, "option --edges needs a file name"},
      {{"--help=yes"}, "option --help takes no value"},
      {{"--format=table", "--bubble", "0"}, "--bubble needs a bubble number from 1, not \"0\""},
      {{"--format=table", "--bubble=2x"}, "--bubble needs a bubble number from 1, not \"2x\""},
      {{"--bubble=2"}, "--bubble needs a --format other than raw, which is the library's text whole"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(args.front());
    EXPECT_EQ(parse(args).error, error);
  }
}

TEST(CommandLineTest, HelpAndVersionAreFlags) {
  EXPECT_TRUE(parse({"-m6", "--help"}).options.help);
  EXPECT_TRUE(parse({"--version"}).options.version);
}

// Only the letter right behind "-" or "/" counts: the "n" in "-cn.bsf" belongs to a file name, a
// bare "n" has no prefix and "-" has no letter.
TEST(CommandLineTest, SectorCountSwitchInEitherFormAndCase) {
  EXPECT_TRUE(givesSectorCount({"-m6", "-n2000"}));
  EXPECT_TRUE(givesSectorCount({"/N2000"}));
  EXPECT_TRUE(givesSectorCount({"-n"}));
  EXPECT_FALSE(givesSectorCount({"-m6", "-cn.bsf", "n", "-"}));
}

// "sa" is how "sample.bsf" begins, and a bare "-c" stands before it, which together give the hint.
// "-q" is a wrong switch and not a stray file name, and the last message is not about an unknown
// parameter.
TEST(CommandLineTest, HintsAtAFileNameSetApartFromItsSwitch) {
  EXPECT_EQ(hintFor("ERROR: Invalid parameter: sa", {"-m6", "-c", "sample.bsf"}),
            "a file name goes right behind its switch, without a blank: -cmap.bsf");
  EXPECT_EQ(hintFor("ERROR: Invalid parameter: -q", {"-q"}), "");
  EXPECT_EQ(hintFor("ERROR: Bad sector data filename: ", {"-c"}), "");
}

// One screen is taken as 80 columns by 24 lines, so a new option may need another help line
// shortened or dropped.
TEST(CommandLineTest, HelpFitsOneScreen) {
  std::istringstream help(usageText());
  size_t lines = 0;
  for (std::string line; std::getline(help, line); ++lines) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  EXPECT_LE(lines, 24u);
}

}  // namespace
}  // namespace bubblefinder::tools
