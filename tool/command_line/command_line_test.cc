/*
 * Checks the command line parser by handing it argument lists and comparing the options it fills,
 * or the text of its error. Besides lists that parse, the cases cover mistakes in the tool's own
 * options and arguments that the library would take for something else. The last tests hold the
 * help text to the size of a screen, and the manual page and completion script, read from the
 * source tree, to the help text. The tests share no state.
 */
#include "command_line/command_line.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

// The pointers in argv point into args, which lives only until this returns, so the result must
// own its strings. The first entry fills the program's place. No null pointer closes the array:
// the parser has to stop at argc.
CommandLine parse(std::vector<std::string> args) {
  std::vector<const char*> argv = {"bubble-finder"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineTest, LongOptionsAreTheToolsAndTheRestGoesToTheLibrary) {
  const CommandLine line = parse({"-m6", "--format", "json", "/E2", "--output=out.json", "--edges",
                                  "map.txt", "-cmap.bsf", "--", "--format", "x"});
  ASSERT_EQ(line.error, "");
  // The library's entries keep their order although the tool's options stood between them. The
  // lone "--" is dropped, and the "--format" behind it lands here unread, so the format stays
  // json.
  EXPECT_EQ(line.options.switches,
            (std::vector<std::string>{"-m6", "/E2", "-cmap.bsf", "--format", "x"}));
  EXPECT_EQ(line.options.format, OutputFormat::kJson);
  EXPECT_EQ(line.options.outputPath, "out.json");
  EXPECT_EQ(line.options.edgesPaths, std::vector<std::string>{"map.txt"});
  EXPECT_EQ(line.options.bubble, 0u);
  EXPECT_EQ(parse({"--format=dot", "--bubble", "12"}).options.bubble, 12u);
  const CommandLine more =
      parse({"--format=csv", "--sector=65535", "--limit", "3", "--strict", "--quiet"});
  ASSERT_EQ(more.error, "");
  // 65535 is the largest value the 16-bit field holds. 65536 would wrap to 0, which means all
  // sectors, so the mistakes below include it.
  EXPECT_EQ(more.options.sector, 65535);
  EXPECT_EQ(more.options.limit, 3u);
  EXPECT_TRUE(more.options.strict);
  EXPECT_TRUE(more.options.quiet);
  EXPECT_FALSE(line.options.help);
}

TEST(CommandLineTest, EveryFormatHasItsName) {
  for (const char* name : {"raw", "table", "json", "csv", "summary", "dot", "svg", "png"}) {
    const CommandLine line = parse({std::string("--format=") + name});
    ASSERT_EQ(line.error, "") << name;
    EXPECT_EQ(formatName(line.options.format), name);
  }
  EXPECT_EQ(parse({}).options.format, OutputFormat::kRaw);
}

TEST(CommandLineTest, MistakesInTheToolsOptionsAreNamed) {
  // Whole messages are compared, so new wording in the parser needs the same change here. Raw is
  // refused beside --bubble and --sector whether the format comes last or first, so the check
  // cannot depend on the order of the arguments.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frmat", "json"}, "unknown option --frmat"},
      {{"--format", "xml"},
       "unknown format \"xml\" (raw, table, json, csv, summary, dot, svg, png or html)"},
      {{"--format=JSON"},
       "unknown format \"JSON\" (raw, table, json, csv, summary, dot, svg, png or html)"},
      {{"-m6", "--output"}, "option --output needs a value"},
      {{"--edges="}, "option --edges needs a file name"},
      {{"--help=yes"}, "option --help takes no value"},
      {{"--format=table", "--bubble", "0"}, "--bubble needs a bubble number from 1, not \"0\""},
      {{"--format=table", "--bubble=2x"}, "--bubble needs a bubble number from 1, not \"2x\""},
      {{"--format=table", "--bubble=2", "--bubble=3"},
       "--bubble is given twice; show one bubble, or all of them"},
      {{"--format=table", "--sector=0"},
       "--sector needs a sector number from 1 to 65535, not \"0\""},
      {{"--format=table", "--sector=65536"},
       "--sector needs a sector number from 1 to 65535, not \"65536\""},
      {{"--format=table", "--limit=-1"}, "--limit needs a number of bubbles from 1, not \"-1\""},
      {{"--quiet=yes"}, "option --quiet takes no value"},
      {{"--format=table", "--bubble=2", "--sector=3"},
       "--bubble picks one bubble by its number; it does not go with --sector or --limit"},
      {{"--bubble=2", "--format=raw"},
       "--bubble, --sector and --limit need a --format other than raw, which is the library's text "
       "whole"},
      {{"--format=raw", "--sector=2"},
       "--bubble, --sector and --limit need a --format other than raw, which is the library's text "
       "whole"},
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

TEST(CommandLineTest, SectorCountSwitchInEitherFormAndCase) {
  EXPECT_TRUE(givesSectorCount({"-m6", "-n2000"}));
  EXPECT_TRUE(givesSectorCount({"/N2000"}));
  EXPECT_TRUE(givesSectorCount({"-n"}));
  // Here the n stands inside a file name, lacks a dash or slash before it, or is absent. Only the
  // letter right behind the sign counts.
  EXPECT_FALSE(givesSectorCount({"-m6", "-cn.bsf", "n", "-"}));
}

TEST(CommandLineTest, AFileSwitchWithItsValueSetApartIsRefused) {
  // Whatever follows: a path the library would read as "/t", a tool option.
  for (const char* next : {"/tmp/big.bsf", "map.bsf", "-m6", "--format=json"}) {
    SCOPED_TRACE(next);
    const CommandLine line = parse({"-m6", "-c", next});
    EXPECT_EQ(line.error, std::string("-c is followed by \"") + next +
                              "\": a file name goes right behind its switch, without a blank, "
                              "as in -c" +
                              next);
  }
  EXPECT_EQ(parse({"/W", "x"}).error.substr(0, 3), "/W ");
  // The last argument may be a file switch without a file: the library
  // reads no file for it.
  EXPECT_EQ(parse({"-m6", "-c"}).error, "");
}

TEST(CommandLineTest, AnAbsolutePathInThePlaceOfASwitchIsRefused) {
  for (const char* path : {"/tmp/big.bsf", "/home/me/map.bsf", "/usr/x", "/opt/a/b", "/srv/m"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(parse({"-m6", path}).error,
              std::string("\"") + path +
                  "\" looks like a path, which the library would read as "
                  "the switch " +
                  std::string(path, 2) + "; a file name goes right behind its switch, as in -c" +
                  path);
  }
  // Switches that take their value: a relative path behind the "/" form.
  for (const char* entry : {"/wplots/a.txt", "/cmaps/a.bsf", "/m6", "/t", "/tX", "-t/x"}) {
    SCOPED_TRACE(entry);
    // "/wplots/a.txt" holds a second slash too, but -w takes a file name, so it reads as -w with
    // "plots/a.txt". "-t/x" begins with a dash and cannot be an absolute path.
    EXPECT_EQ(parse({entry}).error, "");
  }
}

TEST(CommandLineTest, AToolOptionWithOneDashIsRefused) {
  EXPECT_EQ(parse({"-m6", "-format", "json"}).error,
            "-format is not an option: the tool's options begin with two dashes, as in --format");
  EXPECT_EQ(parse({"-bubble=3"}).error,
            "-bubble=3 is not an option: the tool's options begin with two dashes, as in "
            "--bubble=3");
  EXPECT_EQ(parse({"-strict"}).error.substr(0, 24), "-strict is not an option");
  // The library's own switches, and anything after "--", pass.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-f"}, {"-formats"}, {"-s"}, {"--", "-strict"}}) {
    // "-formats" is one letter longer than an option's name and "-f" is a single letter, so
    // neither counts as an option with one dash. Behind "--" even "-strict" passes.
    EXPECT_EQ(parse(args).error, "") << args.back();
  }
}

TEST(CommandLineTest, OutputDashIsStandardOutput) {
  // "-" is stored as the empty path, so the options hold a single spelling for standard output.
  EXPECT_EQ(parse({"--output", "-"}).options.outputPath, "");
  EXPECT_EQ(parse({"--output=-"}).options.outputPath, "");
}

TEST(CommandLineTest, HelpFitsOneScreen) {
  std::istringstream help(usageText());
  size_t lines = 0;
  for (std::string line; std::getline(help, line); ++lines) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  // A screen is taken as 24 lines of 80 columns, so a new option has to fit into what is left of
  // them.
  EXPECT_LE(lines, 24u);
}

// A file that cannot be opened gives an empty string and no error, so a caller must check for that
// before it searches the text. SOURCE_DIR has to be defined by the build.
std::string sourceFile(const std::string& path) {
  std::ifstream in(std::string(SOURCE_DIR) + "/" + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CommandLineTest, TheManualPageAndTheCompletionKnowEveryOptionAndFormat) {
  const std::string help = usageText();
  // The manual page writes "-" as "\-".
  std::string manual = sourceFile("docs/man/bubble-finder.1");
  // Turns "\-\-format" into "--format", so that names taken from the help can be found. The font
  // marks "\fB" and "\fR" hold no hyphen and survive for the check of the formats.
  manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  const std::string completion = sourceFile("tool/completion/bubble-finder");
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(completion.empty());
  std::set<std::string> options;
  const std::regex option("--[a-z]+");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  // If the pattern found nothing in the help, the loop below would have nothing to check and the
  // test would pass; this floor prevents that.
  EXPECT_GE(options.size(), 10u);
  for (const std::string& name : options) {
    EXPECT_NE(manual.find(name), std::string::npos) << name << " is not in the manual page";
    EXPECT_NE(completion.find(name), std::string::npos) << name << " is not completed";
  }
  for (const char* format : {"raw", "table", "json", "csv", "summary", "dot", "svg", "png"}) {
    EXPECT_NE(manual.find(std::string("\\fB") + format + "\\fR"), std::string::npos) << format;
    EXPECT_NE(completion.find(format), std::string::npos) << format;
  }
}

}  // namespace
}  // namespace bubblefinder::tools
