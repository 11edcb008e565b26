// A result view of two bubbles and a small map around one bubble, for the
// tests of the formats and the pictures.
#ifndef BUBBLEFINDER_TOOL_RESULT_VIEW_SAMPLES_H_
#define BUBBLEFINDER_TOOL_RESULT_VIEW_SAMPLES_H_

#include <cstdint>
#include <utility>

#include "formats/result_view.h"
#include "search/one_way_marks.h"
#include "sectors/sector_map.h"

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

// The bubble 1, 2, 3 (seed 1) on ten sectors: 4 beside it and 5 beyond 4,
// a one-way exit from 3 to 6 and a one-way entry from 7 into 2, the one-way
// warps marked. False when the map cannot be had.
inline bool buildSmallBubbleMap(SectorMap& map) {
  if (!map.resize(10)) return false;
  for (auto [from, to] : {std::pair{1, 2},
                          {2, 1},
                          {2, 3},
                          {3, 2},
                          {3, 1},
                          {1, 4},
                          {4, 1},
                          {4, 5},
                          {5, 4},
                          {3, 6},
                          {7, 2}}) {
    if (!map.addWarp(static_cast<uint16_t>(from), static_cast<uint16_t>(to))) return false;
  }
  markOneWayWarps(map, 10);
  return true;
}

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_RESULT_VIEW_SAMPLES_H_
