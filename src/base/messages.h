// Message builders: every problem the library reports is a numeric code that
// one of these turns into its one line of text. The builders only make text;
// the run decides what happens next.
#ifndef BUBBLEFINDER_BASE_MESSAGES_H_
#define BUBBLEFINDER_BASE_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bubblefinder {

// Codes of OptionError: switch, setting and file name problems.
enum OptionCode : int32_t {
  kHelpShown = 0,
  kInvalidMinSectors = 1,
  kInvalidMaxSectors = 2,
  kBadSectorDataFilename = 3,
  kBadReportFilename = 4,
  kInvalidSectorCount = 5,
  kInvalidParameter = 6,
  kInvalidMaxEntrances = 7,
  kInvalidEntranceMultiplier = 10,
  kPlotDataUnopenable = 11,
  kNoSectorDataFile = 12,
  kDuplicateOption = 13,
  kInvalidMaxBubbles = 14,
};

// Codes of BadSectorError: problems in sector data.
enum BadSectorCode : int32_t {
  kUnspecifiedBadSector = 100,
  kExceedsSectorCount = 101,
  kNotValidInteger = 102,
  kDuplicateSectorData = 103,
  kMalformedPlotData = 104,
};

// Codes of FileError: file and sector file content problems.
enum FileCode : int32_t {
  kErrorReadingSectorFile = 201,
  kErrorWritingReportFile = 202,
  kErrorWritingBinaryFile = 203,
  kBinaryFileNotValid = 204,
  kTooManyWarps = 205,
};

// The longest argument a host may pass, and the longest value behind its
// two-character switch.
inline constexpr size_t kMaxArgumentLength = 257;
inline constexpr size_t kMaxValueLength = 255;
// How much of a longer one a message echoes.
inline constexpr size_t kEchoedArgumentStart = 200;

// What a message echoes of an argument, or of the value in one: all of it
// within `limit` characters, else its first kEchoedArgumentStart characters
// and "...". Every message then fits the 1,024 bytes a host's message
// buffer is promised, whatever the host passed.
std::string echoOf(std::string_view text, size_t limit);

// The parameter is copied as text: a "%" in it is never interpreted.
std::string OptionError(std::string_view parameter, int32_t code);
// Code 101 names the number of sectors in force, passed as totalSectors.
std::string BadSectorError(int32_t code, uint16_t totalSectors);
std::string FileError(int32_t code);
std::string OutOfMemory();

inline constexpr std::string_view kOutOfMemoryText = "Out of Memory";

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_MESSAGES_H_
