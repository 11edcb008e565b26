// The summary format: what a result holds at a glance.
#ifndef BUBBLEFINDER_TOOL_SUMMARY_FORMAT_H_
#define BUBBLEFINDER_TOOL_SUMMARY_FORMAT_H_

#include <string>

#include "formats/result_view.h"

namespace bubblefinder::tools {

// The bubbles shown, their interior sizes and entrance counts as small
// histograms, the sectors they cover of the map, whether the search ran to
// its last seed, and the time of each phase of the run.
std::string formatSummary(const ResultView& view);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_SUMMARY_FORMAT_H_
