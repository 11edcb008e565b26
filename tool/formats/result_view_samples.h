// A result view of two bubbles, for the tests of the formats.
#ifndef BUBBLEFINDER_TOOL_RESULT_VIEW_SAMPLES_H_
#define BUBBLEFINDER_TOOL_RESULT_VIEW_SAMPLES_H_

#include "formats/result_view.h"

namespace bubblefinder::tools {

// Bubbles 3 and 5 of a result of six, chosen as those that hold sector 8,
// from a complete search of 1000 seeds.
inline ResultView twoBubbleView() {
  ResultView view;
  view.bubbles = {{3, 3, {120, 121, 122, 130}, {120}}, {5, 2, {7, 8, 9, 15}, {7, 15}}};
  view.total = 6;
  view.shownLine = "2 of 6 bubbles hold sector 8";
  view.outcome.searched = true;
  view.outcome.seeds = 1000;
  return view;
}

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_RESULT_VIEW_SAMPLES_H_
