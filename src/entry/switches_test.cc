/*
 * Runs applySwitches and checkBubbleSettings over tables of inputs and compares the message and
 * the stored values with expected ones. A row of the switch tables gives the entries, the message
 * and a function that edits default records into the expected ones; apply() reads the entries into
 * fresh records, and the fields() overloads turn both sides into tuples that can be compared.
 * Single tests cover what the tables do not compare or would be clumsy to spell out: the seen
 * marks, a call with no entries, and very long entries. The last table fills the settings by hand
 * and calls the bubble check without the reader.
 */
#include "entry/switches.h"

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace bubblefinder {
namespace {

// Makes the settings comparable with one ==. The tuple holds copies, so it does not depend on s
// afterwards. A setting that is not listed here is not compared by the switch tables, so a new one
// has to be added to have its stored value checked.
auto fields(const SearchSettings& s) {
  return std::tuple(s.minSectors, s.maxSectors, s.totalSectors, s.maxEntrances,
                    s.entranceMultiplier, s.maxBubbles, s.singleNeighbourMode, s.exploredOnly,
                    s.oneWayEntryMode, s.preallocationMode);
}

// The seen marks are left out: rows that expect unchanged options would otherwise fail as soon as
// a switch is accepted. The marks show instead in the duplicate messages and in the tests that
// count them.
auto fields(const RunOptions& o) {
  return std::tuple(o.plotDataFile, o.binarySectorFile, o.sectorDataFile, o.searchEnabled);
}

// The outcome of reading one command line from the defaults.
struct Applied {
  std::string message;  // empty when every switch passed
  // Filled even when message is not empty, because a value is stored before it is tested.
  SearchSettings settings;
  RunOptions options;
};

// Puts a program name in front, since the reader starts at argv[1], and passes pointers into the
// strings of entries, which stay alive and unmodified for the whole call. Both records start from
// their defaults on each call, so no seen mark carries over from one row to the next.
Applied apply(const std::vector<std::string>& entries) {
  std::vector<const char*> argv = {"host"};
  for (const std::string& e : entries) argv.push_back(e.c_str());
  Applied out;
  const Status s =
      applySwitches(static_cast<int>(argv.size()), argv.data(), out.settings, out.options);
  if (!s.ok()) out.message = s.message();
  return out;
}

// The expectation is a plain function pointer, so the lambdas in the rows must not capture
// anything.
struct SwitchCase {
  std::vector<std::string> entries;
  std::string message;
  // Turns the defaults into the expected records.
  void (*expect)(SearchSettings&, RunOptions&);
};

// For rows that store nothing that is compared, and for those that store the default itself, such
// as -z2 or -m5.
void unchanged(SearchSettings&, RunOptions&) {}

class SwitchTableTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTableTest, StoresTestsAndReports) {
  const SwitchCase& c = GetParam();
  const Applied got = apply(c.entries);
  // Starting from the defaults means a row names just what differs, and a switch that also changed
  // some other compared field would fail the row.
  SearchSettings settings;
  RunOptions options;
  c.expect(settings, options);
  EXPECT_EQ(got.message, c.message);
  EXPECT_EQ(fields(got.settings), fields(settings));
  EXPECT_EQ(fields(got.options), fields(options));
}

using S = SearchSettings;
using O = RunOptions;

// Rows mix the two prefixes and both letter cases, which must act alike. -s and -o are accepted
// with or without a value and change none of the compared fields, so their rows expect the
// defaults.
INSTANTIATE_TEST_SUITE_P(
    Flags, SwitchTableTest,
    ::testing::Values(SwitchCase{{"-t"}, "", [](S& s, O&) { s.singleNeighbourMode = 1; }},
                      // The value of a flag is ignored: it can never switch the flag off.
                      SwitchCase{{"-tX"}, "", [](S& s, O&) { s.singleNeighbourMode = 1; }},
                      SwitchCase{{"/T0"}, "", [](S& s, O&) { s.singleNeighbourMode = 1; }},
                      SwitchCase{{"-u"}, "", [](S&, O& o) { o.searchEnabled = false; }},
                      SwitchCase{{"-A"}, "", [](S& s, O&) { s.exploredOnly = 1; }},
                      SwitchCase{{"/f"}, "", [](S& s, O&) { s.oneWayEntryMode = 1; }},
                      SwitchCase{{"-g"}, "", [](S& s, O&) { s.preallocationMode = 1; }},
                      SwitchCase{{"-shello", "-oworld"}, "", unchanged},
                      SwitchCase{{"-s", "-O"}, "", unchanged}));

// A number is first taken modulo 2^32, then cut to the width of its setting, and what is left is
// tested. So -e300 keeps 300 - 256 = 44, which is within 50 and passes, while -e256 keeps 0 and is
// refused. Text without digits reads as 0, leading spaces are skipped, and -1 becomes 4294967295.
// The message quotes the value as typed, not the number stored. A minimum of 1 passes here
// although checkBubbleSettings refuses it later.
INSTANTIATE_TEST_SUITE_P(
    Integers, SwitchTableTest,
    ::testing::Values(
        SwitchCase{{"-m8"}, "", [](S& s, O&) { s.minSectors = 8; }},
        SwitchCase{{"-M8"}, "", [](S& s, O&) { s.minSectors = 8; }},
        SwitchCase{{"/m8"}, "", [](S& s, O&) { s.minSectors = 8; }},
        SwitchCase{{"/M8"}, "", [](S& s, O&) { s.minSectors = 8; }},
        SwitchCase{{"-m0"},
                   "ERROR: Invalid minimum number of sectors: 0",
                   [](S& s, O&) { s.minSectors = 0; }},
        SwitchCase{{"-mabc"},
                   "ERROR: Invalid minimum number of sectors: abc",
                   [](S& s, O&) { s.minSectors = 0; }},
        SwitchCase{{"-m65537"}, "", [](S& s, O&) { s.minSectors = 1; }},
        SwitchCase{{"-x"},
                   "ERROR: Invalid maximum number of sectors: ",
                   [](S& s, O&) { s.maxSectors = 0; }},
        SwitchCase{{"-x 70000"}, "", [](S& s, O&) { s.maxSectors = 4464; }},  // 70000 - 65536
        SwitchCase{{"-n65535"}, "", [](S& s, O&) { s.totalSectors = 65535; }},
        SwitchCase{{"-n65536"},
                   "ERROR: Invalid number of sectors: 65536",
                   [](S& s, O&) { s.totalSectors = 0; }},
        SwitchCase{{"-e50"}, "", [](S& s, O&) { s.maxEntrances = 50; }},
        SwitchCase{{"-e51"},
                   "ERROR: Invalid maximum number of entrances: 51",
                   [](S& s, O&) { s.maxEntrances = 51; }},
        SwitchCase{{"-e0"},
                   "ERROR: Invalid maximum number of entrances: 0",
                   [](S& s, O&) { s.maxEntrances = 0; }},
        SwitchCase{{"-e256"},
                   "ERROR: Invalid maximum number of entrances: 256",
                   [](S& s, O&) { s.maxEntrances = 0; }},
        SwitchCase{{"-e300"}, "", [](S& s, O&) { s.maxEntrances = 44; }},
        SwitchCase{{"-r0"},
                   "ERROR: Invalid maximum number of bubbles: 0",
                   [](S& s, O&) { s.maxBubbles = 0; }},
        SwitchCase{{"-r4000000000"}, "", [](S& s, O&) { s.maxBubbles = 4000000000u; }},
        // Beyond 32 bits a number wraps modulo 2^32.
        SwitchCase{{"-r4294967297"}, "", [](S& s, O&) { s.maxBubbles = 1; }},
        SwitchCase{{"-r4294967296"},
                   "ERROR: Invalid maximum number of bubbles: 4294967296",
                   [](S& s, O&) { s.maxBubbles = 0; }},
        SwitchCase{{"-r-1"}, "", [](S& s, O&) { s.maxBubbles = 4294967295u; }},
        // 2^32 + 65536 wraps to 65536, whose low 16 bits are 0.
        SwitchCase{{"-n4295032832"}, "ERROR: Invalid number of sectors: 4295032832", [](S& s, O&) {
                     s.totalSectors = 0;
                   }}));

// Both ends of the range, 2 and 1000, are accepted. Floats just below 1000 and just above it lie
// about 0.00006 apart, so 1000.00001 is stored as exactly 1000; testing the stored float would let
// it through, which is why that row expects a refusal together with a stored 1000.
INSTANTIATE_TEST_SUITE_P(
    Multiplier, SwitchTableTest,
    ::testing::Values(SwitchCase{{"-z2"}, "", unchanged},
                      SwitchCase{{"-z1000"}, "", [](S& s, O&) { s.entranceMultiplier = 1000.0f; }},
                      SwitchCase{{"/Z2.5e2"}, "", [](S& s, O&) { s.entranceMultiplier = 250.0f; }},
                      SwitchCase{{"-z1.5"},
                                 "ERROR: Invalid entrance multiplier: 1.5",
                                 [](S& s, O&) { s.entranceMultiplier = 1.5f; }},
                      SwitchCase{{"-z1000.5"},
                                 "ERROR: Invalid entrance multiplier: 1000.5",
                                 [](S& s, O&) { s.entranceMultiplier = 1000.5f; }},
                      // The test is made in double precision: the stored float rounds to
                      // 1000 exactly, but the value is above it.
                      SwitchCase{{"-z1000.00001"},
                                 "ERROR: Invalid entrance multiplier: 1000.00001",
                                 [](S& s, O&) { s.entranceMultiplier = 1000.0f; }},
                      SwitchCase{{"-zabc"},
                                 "ERROR: Invalid entrance multiplier: abc",
                                 [](S& s, O&) { s.entranceMultiplier = 0.0f; }},
                      SwitchCase{
                          {"-z1e400"}, "ERROR: Invalid entrance multiplier: 1e400", [](S& s, O&) {
                            // 1e400 is beyond the range of a double and reads as infinity, which
                            // is stored like any other value and then refused.
                            s.entranceMultiplier = std::numeric_limits<float>::infinity();
                          }}));

// The name is everything after the prefix and the letter, unchanged: the space and the percent
// signs in the plot name must survive, which they would not if the text went through a
// printf-style format. A repeated file switch is refused under either prefix, and the first name
// stays.
INSTANTIATE_TEST_SUITE_P(
    FileNames, SwitchTableTest,
    ::testing::Values(SwitchCase{{"-bmap.bin", "/Cdata.bin", "-wplot %d%s.txt"},
                                 "",
                                 [](S&, O& o) {
                                   o.binarySectorFile = "map.bin";
                                   o.sectorDataFile = "data.bin";
                                   o.plotDataFile = "plot %d%s.txt";
                                 }},
                      // An empty name means no file, yet the switch has been seen.
                      SwitchCase{{"-c"}, "", unchanged},
                      SwitchCase{
                          {"-c", "-cdata.bin"}, "ERROR: Duplicate option: -cdata.bin", unchanged},
                      SwitchCase{{"-bfirst", "/bsecond"},
                                 "ERROR: Duplicate option: /bsecond",
                                 [](S&, O& o) { o.binarySectorFile = "first"; }}));

// Help ends the call with a failed status of its own, so a caller sees it the same way as an
// error. The message for an unknown switch quotes at most the first two characters of the entry:
// -quiet gives -q, --m8 gives --, and x is quoted whole. In the row with -h and -q, reading on
// would have produced the message for -q instead.
INSTANTIATE_TEST_SUITE_P(
    EndingEntries, SwitchTableTest,
    ::testing::Values(
        SwitchCase{{"-h"}, "ERROR: Help Shown", unchanged},
        SwitchCase{{"-hX"}, "ERROR: Help Shown", unchanged},
        SwitchCase{{"/H"}, "ERROR: Help Shown", unchanged},
        SwitchCase{{"-?"}, "ERROR: Help Shown", unchanged},
        SwitchCase{{"/?"}, "ERROR: Help Shown", unchanged},
        // What comes before an ending entry stays; what follows is not read.
        SwitchCase{{"-h", "-q"}, "ERROR: Help Shown", unchanged},
        SwitchCase{{"-m8", "-h", "-x9"}, "ERROR: Help Shown", [](S& s, O&) { s.minSectors = 8; }},
        SwitchCase{{"-m8", "-e51", "-x9"},
                   "ERROR: Invalid maximum number of entrances: 51",
                   [](S& s, O&) {
                     // 8 was accepted and 51 was stored before its test refused it. The maximum
                     // number of sectors keeps its default, since -x9 comes after the end.
                     s.minSectors = 8;
                     s.maxEntrances = 51;
                   }},
        SwitchCase{{"-quiet"}, "ERROR: Invalid parameter: -q", unchanged},
        SwitchCase{{"-q5"}, "ERROR: Invalid parameter: -q", unchanged},
        SwitchCase{{"x"}, "ERROR: Invalid parameter: x", unchanged},
        SwitchCase{{"-"}, "ERROR: Invalid parameter: -", unchanged},
        SwitchCase{{""}, "ERROR: Invalid parameter: ", unchanged},
        SwitchCase{{"m8"}, "ERROR: Invalid parameter: m8", unchanged},
        SwitchCase{{"--m8"}, "ERROR: Invalid parameter: --", unchanged},
        SwitchCase{{"\\m8"}, "ERROR: Invalid parameter: \\m", unchanged}));

// Both prefixes and both cases share one seen mark; the value of the repeated
// entry is not looked at, so the first value stays.
INSTANTIATE_TEST_SUITE_P(
    Duplicates, SwitchTableTest,
    ::testing::Values(
        SwitchCase{{"-m5", "/M6"}, "ERROR: Duplicate option: /M6", unchanged},
        SwitchCase{
            {"/m8", "-m0"}, "ERROR: Duplicate option: -m0", [](S& s, O&) { s.minSectors = 8; }},
        SwitchCase{
            {"-M8", "/m8"}, "ERROR: Duplicate option: /m8", [](S& s, O&) { s.minSectors = 8; }},
        SwitchCase{{"-t", "/T"},
                   "ERROR: Duplicate option: /T",
                   [](S& s, O&) { s.singleNeighbourMode = 1; }},
        SwitchCase{
            {"-u", "-U"}, "ERROR: Duplicate option: -U", [](S&, O& o) { o.searchEnabled = false; }},
        SwitchCase{{"-sa", "/Sb"}, "ERROR: Duplicate option: /Sb", unchanged},
        SwitchCase{{"-o", "-o"}, "ERROR: Duplicate option: -o", unchanged},
        // A rejected value sets no mark, but the call has ended already.
        SwitchCase{{"-x0", "-x9"}, "ERROR: Invalid maximum number of sectors: 0", [](S& s, O&) {
                     // The 0 of the refused entry remains, not the 9 that follows it.
                     s.maxSectors = 0;
                   }}));

// One entry for each value of Switch before kCount, each with an acceptable value.
TEST(SwitchesTest, EverySwitchOfTheTableTogetherPasses) {
  const Applied got = apply({"-t", "-u", "-a", "-f", "-g", "-m6", "-x60", "-z3", "-s", "-bb", "-cc",
                             "-ww", "-o", "-n2000", "-e2", "-r10"});
  EXPECT_EQ(got.message, "");
  // The size of the set follows kCount, so a switch added to the enum without an entry above
  // leaves its mark unset and fails here.
  EXPECT_EQ(got.options.seen.count(), got.options.seen.size());
}

// The array really holds an unknown switch at index 1. A reader that ignored argc would therefore
// report -q and fail the test, rather than read past the end of the array.
TEST(SwitchesTest, NoSwitchIsReadWithoutEntries) {
  for (int argc : {0, -1}) {
    SCOPED_TRACE(argc);
    const char* argv[] = {"host", "-q"};
    SearchSettings settings;
    RunOptions options;
    EXPECT_TRUE(applySwitches(argc, argv, settings, options).ok());
    EXPECT_EQ(options.seen.count(), 0u);
  }
}

// Values are taken whole, whatever their length; a message echoes only the
// start of an entry longer than a host may pass.
TEST(SwitchesTest, LongEntriesAreTakenWhole) {
  const std::string name(100000, 'n');
  EXPECT_EQ(apply({"-b" + name}).options.binarySectorFile, name);
  EXPECT_EQ(apply({"-s" + name}).message, "");
  EXPECT_EQ(apply({"-q" + name}).message, "ERROR: Invalid parameter: -q");
  // The echoed text is cut to 200 characters followed by dots. For a refused value that text is
  // the value without its switch, so all 200 come from the name.
  EXPECT_EQ(apply({"-m" + name}).message,
            "ERROR: Invalid minimum number of sectors: " + name.substr(0, 200) + "...");
  // For a duplicate the echoed text is the whole entry, so the two characters of -c count as well:
  // 2 + 198 = 200. The first -c carries no name but still sets the mark.
  EXPECT_EQ(apply({"-c", "-c" + name}).message,
            "ERROR: Duplicate option: -c" + name.substr(0, 198) + "...");
  // 10^99998 has 99998 factors of 2, so it is 0 modulo 2^32; one more gives 1.
  const std::string digits = "1" + std::string(99997, '0') + "1";
  // A reader that clamped at the largest 32-bit number would give 4294967295 here instead.
  EXPECT_EQ(apply({"-r" + digits}).settings.maxBubbles, 1u);
}

// The four settings that the rows vary; the others keep their defaults.
struct CheckCase {
  uint16_t minSectors;
  uint16_t maxSectors;
  uint16_t totalSectors;
  uint8_t maxEntrances;
  const char* message;  // empty when the settings pass
};

class BubbleCheckTest : public ::testing::TestWithParam<CheckCase> {};

// The settings are assigned directly, so a row can hold values that the switch reader would have
// refused, such as a minimum of 0.
TEST_P(BubbleCheckTest, TestsInOrder) {
  const CheckCase& c = GetParam();
  SearchSettings settings;
  settings.minSectors = c.minSectors;
  settings.maxSectors = c.maxSectors;
  settings.totalSectors = c.totalSectors;
  settings.maxEntrances = c.maxEntrances;
  const Status s = checkBubbleSettings(settings);
  // A passing status is turned into an empty text without asking it for a message, so passing and
  // failing rows share one comparison.
  EXPECT_EQ(s.ok() ? std::string() : s.message(), c.message);
}

// The maximum less the minimum must be at least the number of entrances: 6 - 5 = 1 is enough for
// one, 5 - 5 = 0 is not. The difference has to be signed: 5 - 60000 is -59995, but cut to 16
// unsigned bits it would be 5541 and pass. Next the minimum is tested, then the maximum against
// the number of sectors. With 10, 11 and 10 sectors, the first two tests pass and the maximum of
// 11 fails. Rows that break several rules at once fix this order through the message they expect.
INSTANTIATE_TEST_SUITE_P(
    Cases, BubbleCheckTest,
    ::testing::Values(
        CheckCase{5, 50, 1000, 1, ""},
        // Entrances first: 20 - 15 = 5 leaves no room for 10 entrances.
        CheckCase{15, 20, 1000, 10, "ERROR: Invalid maximum number of entrances: 10"},
        CheckCase{5, 6, 1000, 1, ""},
        CheckCase{5, 5, 1000, 1, "ERROR: Invalid maximum number of entrances: 1"},
        // A minimum above the maximum: the difference is negative, not wrapped.
        CheckCase{60, 50, 1000, 1, "ERROR: Invalid maximum number of entrances: 1"},
        CheckCase{60000, 5, 65535, 1, "ERROR: Invalid maximum number of entrances: 1"},
        CheckCase{1, 50, 1000, 1, "ERROR: Invalid minimum number of sectors: 1"},
        CheckCase{0, 50, 1000, 1, "ERROR: Invalid minimum number of sectors: 0"},
        // The minimum is tested against the number of sectors before the maximum.
        CheckCase{5, 50, 4, 1, "ERROR: Invalid minimum number of sectors: 5"},
        CheckCase{10, 11, 10, 1, "ERROR: Invalid maximum number of sectors: 11"},
        CheckCase{10, 11, 11, 1, ""},
        CheckCase{5, 1001, 1000, 1, "ERROR: Invalid maximum number of sectors: 1001"},
        CheckCase{5, 65535, 1000, 1, "ERROR: Invalid maximum number of sectors: 65535"},
        CheckCase{5, 1001, 1001, 1, ""}, CheckCase{5, 65535, 65535, 50, ""},
        // An entrance count of 0 left by a rejected switch passes.
        CheckCase{5, 50, 1000, 0, ""}));

}  // namespace
}  // namespace bubblefinder
