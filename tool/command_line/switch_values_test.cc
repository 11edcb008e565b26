/*
 * Pins the warnings of valueWarnings, one switch or short list at a time: the exact text where a
 * value runs as something else, silence where it runs as typed or the library rejects it, and the
 * point at which the scan stops.
 */
#include "command_line/switch_values.h"

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

TEST(SwitchValuesTest, ValuesTheLibraryKeepsOnlyInPartAreNamed) {
  // The values in force are remainders: 300 - 256 = 44, 70000 - 65536 = 4464, and 99999999999
  // leaves 59391 in its low 16 bits. In "-z3e" the "e" has no digits behind it, so it is no
  // exponent and the number ends before it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-e300",
       "-e300: the library keeps only the low 8 bits of the number, so the value in force is 44"},
      {"-n70000",
       "-n70000: the library keeps only the low 16 bits of the number, so the value in force is "
       "4464"},
      {"-r-1",
       "-r-1: the library keeps only the low 32 bits of the number, so the value in force is "
       "4294967295"},
      {"/X99999999999",
       "/X99999999999: the library keeps only the low 16 bits of the number, so the value in force "
       "is 59391"},
      {"-m6x",
       "-m6x: the library reads the number up to \"x\" and ignores the rest, so the value in force "
       "is 6"},
      {"-z2.5abc",
       "-z2.5abc: the library reads the number up to \"abc\" and ignores the rest, so the value in "
       "force is 2.5"},
      {"-z3e",
       "-z3e: the library reads the number up to \"e\" and ignores the rest, so the value in force "
       "is 3"},
      {"-c", "-c names no file, so the library reads no file for it"},
      {"-tX", "-tX: the library ignores \"X\" behind the switch"},
      {"/Full", "/Full: the library ignores \"ull\" behind the switch"},
  };
  for (const auto& [entry, warning] : cases) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(valueWarnings({entry}), std::vector<std::string>{warning});
  }
}

// Some of these look odd but are whole: "-e050" is 50, "-x 8" skips the blank and "-z2.5e1" is 25.
// Others are cut down to a value that is rejected: "-e256" and "-n65536" both keep 0.
TEST(SwitchValuesTest, WholeValuesAndValuesTheLibraryRejectsGetNoWarning) {
  // Rejected values get the library's own message instead.
  for (const char* entry :
       {"-e50",    "-e050",     "-m+6",  "-n65535", "-r4294967295", "-z2",     "-z1000",
        "-z2.5e1", "-x 8",      "-mabc", "-e256",   "-e51",         "-n65536", "-z1.5x",
        "-r0",     "-cmap.bsf", "-t",    "-u",      "-stext",       "-otext"}) {
    SCOPED_TRACE(entry);
    EXPECT_TRUE(valueWarnings({entry}).empty());
  }
}

TEST(SwitchValuesTest, TheLibrarysReadingEndsAtHelpAnUnknownOrARepeatedSwitch) {
  EXPECT_EQ(valueWarnings({"-e300", "-m6x"}).size(), 2u);
  // "-e2" gives no warning of its own, so a count of 0 proves that "-m6x" behind the stop was not
  // looked at. "-E2" stops the scan as a repeat of "-e2", since case does not matter.
  for (const char* stop : {"-h", "/?", "-q", "map.bsf", "-E2"}) {
    SCOPED_TRACE(stop);
    EXPECT_EQ(valueWarnings({"-e2", stop, "-m6x"}).size(), 0u);
  }
}

}  // namespace
}  // namespace bubblefinder::tools
