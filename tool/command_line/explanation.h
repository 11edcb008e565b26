// A line of explanation for a message of the library that names a value the
// user may never have typed, or that does not say why a file failed.
#ifndef BUBBLEFINDER_TOOL_EXPLANATION_H_
#define BUBBLEFINDER_TOOL_EXPLANATION_H_

#include <string>
#include <vector>

#include "base/settings.h"

namespace bubblefinder::tools {

// What the run was given and what it left.
struct FailedRun {
  std::vector<std::string> switches;  // as passed to the library
  std::string addedSectorCount;       // the "-n" switch the tool added for an edge list, or empty
  SearchSettings settings;            // in force after the run
  std::string addedMaxSectors;        // the "-x" switch it added for a small list, or empty
};

// The one line that explains the library's message, or empty when the
// message says all there is to say. For the bubble check: the settings it
// compared, where each came from (a switch, the default, a sector file's
// header or the tool for an edge list) and the rule they broke. For a file:
// the system's reason, or what is wrong with its header. For an unknown
// switch: that a file name goes right behind its switch.
std::string explainFailure(const std::string& libraryMessage, const FailedRun& run);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_EXPLANATION_H_
