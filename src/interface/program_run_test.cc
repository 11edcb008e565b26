#include "interface/program_run.h"

#include <gtest/gtest.h>

#include "base/messages.h"

namespace bubblefinder {
namespace {

// Every message that can end a run gives back the code it was made from,
// whatever its parameter holds.
TEST(ProgramRunTest, EveryMessageGivesItsCode) {
  for (const OptionCode code :
       {kHelpShown, kInvalidMinSectors, kInvalidMaxSectors, kBadSectorDataFilename,
        kInvalidSectorCount, kInvalidParameter, kInvalidMaxEntrances, kInvalidEntranceMultiplier,
        kPlotDataUnopenable, kDuplicateOption, kInvalidMaxBubbles}) {
    EXPECT_EQ(codeOfMessage(OptionError("-x: 12 (a)", code)), static_cast<ErrorCode>(code));
  }
  for (const BadSectorCode code : {kExceedsSectorCount, kNotValidInteger, kMalformedPlotData}) {
    EXPECT_EQ(codeOfMessage(BadSectorError(code, 777)), static_cast<ErrorCode>(code));
  }
  for (const FileCode code :
       {kErrorReadingSectorFile, kErrorWritingBinaryFile, kBinaryFileNotValid, kTooManyWarps}) {
    EXPECT_EQ(codeOfMessage(FileError(code)), static_cast<ErrorCode>(code));
  }
  EXPECT_EQ(codeOfMessage(FileError(kTooManyWarps) + ": sector 4 has 7"), ErrorCode::kTooManyWarps);
  EXPECT_EQ(codeOfMessage(OutOfMemory()), ErrorCode::kOutOfMemory);
}

}  // namespace
}  // namespace bubblefinder
