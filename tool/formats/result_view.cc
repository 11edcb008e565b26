/*
 * Turns the options and the run's figures into the bubbles to show and the sentences that describe
 * them. A bubble number takes precedence over a sector, and a limit cuts the list only after the
 * sector has filtered it. The two line builders return an empty string when there is nothing to
 * report, so that callers can leave the line out.
 */
#include "formats/result_view.h"

#include <algorithm>

namespace bubblefinder::tools {
namespace {

std::string bubbles(size_t n) { return withSeparators(n) + (n == 1 ? " bubble" : " bubbles"); }

// The -r that would have let a search that filled its list at `seed` go on
// to its last seed, were bubbles found at the same rate: the list's size
// scaled to every seed, rounded up to two significant digits.
uint64_t neededMaxBubbles(uint32_t maxBubbles, uint32_t seed, uint32_t seeds) {
  // The 64-bit product cannot overflow, and a seed of 0 counts as 1 to keep the division defined.
  // 1,024 bubbles at seed 5,123 of 33,000 give 6,597.
  const uint64_t scaled =
      (uint64_t{maxBubbles} * seeds + std::max(seed, 1u) - 1) / std::max(seed, 1u);
  // Finds the power of ten that leaves two digits: 6,597 stops at unit 100 and rounds up to 6,600.
  uint64_t unit = 1;
  while (scaled / unit >= 100) unit *= 10;
  // One more than the present size is the least that helps: 1 bubble at seed 1,000 of 1,000 scales
  // to 1, and 2 is returned.
  return std::max<uint64_t>((scaled + unit - 1) / unit * unit, uint64_t{maxBubbles} + 1);
}

}  // namespace

std::string ResultView::stopLine() const {
  if (outcome.complete()) return {};
  const std::string cause = outcome.stoppedBy == StopCause::kKey
                                ? "the space bar was pressed"
                                : "the list of found bubbles was full at " +
                                      withSeparators(settings.maxBubbles) +
                                      " (at that rate all seeds need about -r" +
                                      std::to_string(neededMaxBubbles(
                                          settings.maxBubbles, outcome.lastSeed, outcome.seeds)) +
                                      ")";
  return "the search stopped at seed " + withSeparators(outcome.lastSeed) + " of " +
         withSeparators(outcome.seeds) + ": " + cause + "; the result is not complete";
}

std::string ResultView::changedMapLine() const {
  if (droppedWarps == 0) return {};
  return withSeparators(droppedWarps) + (droppedWarps == 1 ? " warp" : " warps") +
         " beyond the sixth of their sector dropped from " + withSeparators(droppedFrom.size()) +
         (droppedFrom.size() == 1 ? " sector" : " sectors");
}

Choice chooseBubbles(std::vector<FoundBubble> all, const ToolOptions& options) {
  Choice choice;
  // Counted before the list is moved from.
  const size_t total = all.size();
  if (options.bubble != 0) {
    if (options.bubble > total) {
      choice.error = "there is no bubble " + std::to_string(options.bubble) +
                     "; the result holds " + std::to_string(total);
      return choice;
    }
    // Numbers count from 1, so bubble 3 is at index 2; 0 means that no number was given.
    choice.bubbles.push_back(std::move(all[options.bubble - 1]));
    choice.shownLine = "bubble " + withSeparators(options.bubble) + " of " + withSeparators(total);
    return choice;
  }
  if (options.sector == 0) {
    choice.bubbles = std::move(all);
  } else {
    for (FoundBubble& bubble : all) {
      if (std::find(bubble.sectors.begin(), bubble.sectors.end(), options.sector) !=
          bubble.sectors.end()) {
        choice.bubbles.push_back(std::move(bubble));
      }
    }
  }
  // The count before the cut, which the line still reports when a limit applies.
  const size_t chosen = choice.bubbles.size();
  // A limit of 0, or one not below the count, changes neither the list nor the line.
  const bool limited = options.limit != 0 && options.limit < chosen;
  if (limited) choice.bubbles.resize(options.limit);
  const std::string first = limited ? "the first " + withSeparators(options.limit) + " of " : "";
  if (options.sector == 0) {
    choice.shownLine = first + bubbles(total);
  } else {
    const std::string sector = "sector " + std::to_string(options.sector);
    // With a limit of 2 and three of four bubbles holding sector 6, this reads "the first 2 of the
    // 3 of 4 bubbles that hold sector 6".
    choice.shownLine = limited ? first + "the " + withSeparators(chosen) + " of " + bubbles(total) +
                                     " that hold " + sector
                               : withSeparators(chosen) + " of " + bubbles(total) +
                                     (chosen == 1 ? " holds " : " hold ") + sector;
  }
  return choice;
}

}  // namespace bubblefinder::tools
