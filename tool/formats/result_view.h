// The result as the formats show it: the bubbles chosen by --bubble,
// --sector and --limit, what they are of the whole, and how the run went.
#ifndef BUBBLEFINDER_TOOL_RESULT_VIEW_H_
#define BUBBLEFINDER_TOOL_RESULT_VIEW_H_

#include <optional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "command_line/command_line.h"
#include "common/separators.h"
#include "formats/edge_list.h"
#include "formats/found_bubbles.h"
#include "run/run_watch.h"

namespace bubblefinder::tools {

struct ResultView {
  std::vector<FoundBubble> bubbles;  // the bubbles shown, numbered as in the whole result
  size_t total = 0;                  // the bubbles of the whole result
  std::string shownLine;             // "11 bubbles", "bubble 3 of 11", ...
  RunOutcome outcome;
  SearchSettings settings;            // in force after the run
  std::vector<std::string> switches;  // as passed to the library
  unsigned threads = 1;               // of the search
  // The map was changed on its way in (--drop-extra-warps): the warps
  // dropped in all, and how many each sector lost.
  size_t droppedWarps = 0;
  std::vector<SectorCount> droppedFrom;

  // "12 warps beyond the sixth of their sector dropped from 3 sectors", or
  // empty when the map is the one given.
  std::string changedMapLine() const;

  // How the search ended when it did not reach its last seed, else empty:
  // "the search stopped at seed 5,123 of 33,000: ...".
  std::string stopLine() const;
};

// The bubbles the options choose of the whole result, with the line that
// says so; or what is wrong with the choice (a bubble number beyond the
// result).
struct Choice {
  std::vector<FoundBubble> bubbles;
  std::string shownLine;
  std::string error;
};
Choice chooseBubbles(std::vector<FoundBubble> all, const ToolOptions& options);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_RESULT_VIEW_H_
