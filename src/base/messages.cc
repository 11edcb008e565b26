/*
 * Turns a numeric code, plus a parameter or sector count where the wording needs one, into a
 * finished message through a switch that returns from each case. The builders share no mutable
 * state, and a code they don't list gets a general text, so the caller receives a non-empty string
 * for any integer. Parameters are appended at full length: shortening is a separate step,
 * echoOf(), which OptionError() does not call.
 */
#include "base/messages.h"

namespace bubblefinder {
namespace {

// Fallback of OptionError() and FileError(). BadSectorError() has a fallback text of its own,
// which a change here does not reach.
constexpr std::string_view kUnknownError = "ERROR: Unknown Bubble Finder Error";

// Joins a fixed prefix and a parameter; no format string is ever built from
// the parameter.
std::string withParameter(std::string_view prefix, std::string_view parameter) {
  std::string text;
  text.reserve(prefix.size() + parameter.size());
  text.append(prefix);
  text.append(parameter);
  return text;
}

}  // namespace

std::string OptionError(std::string_view parameter, int32_t code) {
  switch (code) {
    case kHelpShown: return "ERROR: Help Shown";
    case kInvalidMinSectors:
      return withParameter("ERROR: Invalid minimum number of sectors: ", parameter);
    case kInvalidMaxSectors:
      return withParameter("ERROR: Invalid maximum number of sectors: ", parameter);
    case kBadSectorDataFilename:
      return withParameter("ERROR: Bad sector data filename: ", parameter);
    case kBadReportFilename: return withParameter("ERROR: Bad report filename: ", parameter);
    case kInvalidSectorCount: return withParameter("ERROR: Invalid number of sectors: ", parameter);
    case kInvalidParameter: return withParameter("ERROR: Invalid parameter: ", parameter);
    case kInvalidMaxEntrances:
      return withParameter("ERROR: Invalid maximum number of entrances: ", parameter);
    case kInvalidEntranceMultiplier:
      return withParameter("ERROR: Invalid entrance multiplier: ", parameter);
    case kNoSectorDataFile: return "ERROR: No sector data file provided";
    case kDuplicateOption: return withParameter("ERROR: Duplicate option: ", parameter);
    case kInvalidMaxBubbles:
      return withParameter("ERROR: Invalid maximum number of bubbles: ", parameter);
    // Codes 8, 9 and 11 end here too: 8 and 9 have no enumerator, and kPlotDataUnopenable has no
    // case above.
    default: return std::string(kUnknownError);
  }
}

std::string BadSectorError(int32_t code, uint16_t totalSectors) {
  switch (code) {
    case kUnspecifiedBadSector: return "ERROR: Unspecified Bad Sector Error";
    case kExceedsSectorCount:
      return "ERROR: Exceeds number of sectors (" + std::to_string(totalSectors) + ")";
    case kNotValidInteger: return "ERROR: Not a valid integer";
    case kDuplicateSectorData: return "ERROR: Duplicate sector data";
    case kMalformedPlotData: return "ERROR: Malformed plot data";
    default: return "ERROR: Unknown Bad Sector Error";
  }
}

std::string FileError(int32_t code) {
  switch (code) {
    case kErrorReadingSectorFile: return "ERROR: Error reading sector file";
    case kErrorWritingReportFile: return "ERROR: Error writing to report file";
    case kErrorWritingBinaryFile: return "ERROR: Error writing to binary sector file";
    case kBinaryFileNotValid: return "ERROR: Specified binary file is not valid";
    case kTooManyWarps: return "ERROR: More than 6 warps for a given sector were found";
    default:
      // No operation passes another code; the general text is the honest one.
      return std::string(kUnknownError);
  }
}

// `limit` decides whether to cut, not where. With a limit of 257, a text of 257 characters comes
// back whole, while one of 258 becomes its first 200 and three dots, 203 in all.
std::string echoOf(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::string start(text.substr(0, kEchoedArgumentStart));
  start.append("...");
  return start;
}

std::string OutOfMemory() { return std::string(kOutOfMemoryText); }

}  // namespace bubblefinder
