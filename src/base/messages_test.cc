/*
 * Pins the exact wording of the messages, so a changed character, space or number in one fails a
 * test. Option codes run as a parameterized suite, one test per table row, while sector and file
 * codes are checked in plain tests. Codes are written as numbers rather than enumerators, so
 * renumbering an enumerator also shows up here. Each builder is also given codes it doesn't list,
 * to fix its fallback text.
 */
#include "base/messages.h"

#include <gtest/gtest.h>

namespace bubblefinder {
namespace {

struct OptionCase {
  int32_t code;
  const char* parameter;
  const char* text;
};

class OptionErrorTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionErrorTest, BuildsTheTextOfItsCode) {
  EXPECT_EQ(OptionError(GetParam().parameter, GetParam().code), GetParam().text);
}

// Codes 0 and 12 are given a parameter that must not show up in the text. An empty parameter, as
// for 2 and 6, leaves the prefix with its trailing space. The "%s" and "%d" for code 3 must come
// out unchanged, which would fail if the parameter were used as a format string.
INSTANTIATE_TEST_SUITE_P(
    Codes, OptionErrorTest,
    ::testing::Values(OptionCase{0, "ignored", "ERROR: Help Shown"},
                      OptionCase{1, "0", "ERROR: Invalid minimum number of sectors: 0"},
                      OptionCase{2, "", "ERROR: Invalid maximum number of sectors: "},
                      OptionCase{3, "a%sb%d.bin", "ERROR: Bad sector data filename: a%sb%d.bin"},
                      OptionCase{4, "r", "ERROR: Bad report filename: r"},
                      OptionCase{5, "65536", "ERROR: Invalid number of sectors: 65536"},
                      OptionCase{6, "", "ERROR: Invalid parameter: "},
                      OptionCase{7, "51", "ERROR: Invalid maximum number of entrances: 51"},
                      OptionCase{8, "x", "ERROR: Unknown Bubble Finder Error"},
                      OptionCase{9, "x", "ERROR: Unknown Bubble Finder Error"},
                      OptionCase{10, "1.5", "ERROR: Invalid entrance multiplier: 1.5"},
                      OptionCase{11, "x", "ERROR: Unknown Bubble Finder Error"},
                      OptionCase{12, "x", "ERROR: No sector data file provided"},
                      OptionCase{13, "/M6", "ERROR: Duplicate option: /M6"},
                      OptionCase{14, "0", "ERROR: Invalid maximum number of bubbles: 0"},
                      OptionCase{15, "x", "ERROR: Unknown Bubble Finder Error"},
                      OptionCase{-1, "x", "ERROR: Unknown Bubble Finder Error"}));

// The count 1000 goes into every call but may appear only in the text of 101. Codes 99 and 105 lie
// just outside the listed range of 100 to 104.
TEST(BadSectorErrorTest, CodesAndDefault) {
  EXPECT_EQ(BadSectorError(100, 1000), "ERROR: Unspecified Bad Sector Error");
  EXPECT_EQ(BadSectorError(101, 1000), "ERROR: Exceeds number of sectors (1000)");
  EXPECT_EQ(BadSectorError(102, 1000), "ERROR: Not a valid integer");
  EXPECT_EQ(BadSectorError(103, 1000), "ERROR: Duplicate sector data");
  EXPECT_EQ(BadSectorError(104, 1000), "ERROR: Malformed plot data");
  EXPECT_EQ(BadSectorError(99, 1000), "ERROR: Unknown Bad Sector Error");
  EXPECT_EQ(BadSectorError(105, 1000), "ERROR: Unknown Bad Sector Error");
}

// 200, one below the first listed code, takes the same fallback text as OptionError().
TEST(FileErrorTest, CodesAndDefault) {
  EXPECT_EQ(FileError(201), "ERROR: Error reading sector file");
  EXPECT_EQ(FileError(202), "ERROR: Error writing to report file");
  EXPECT_EQ(FileError(203), "ERROR: Error writing to binary sector file");
  EXPECT_EQ(FileError(204), "ERROR: Specified binary file is not valid");
  EXPECT_EQ(FileError(205), "ERROR: More than 6 warps for a given sector were found");
  EXPECT_EQ(FileError(200), "ERROR: Unknown Bubble Finder Error");
}

TEST(OutOfMemoryTest, HasNoErrorPrefix) { EXPECT_EQ(OutOfMemory(), "Out of Memory"); }

}  // namespace
}  // namespace bubblefinder
