/*
 * Makes one pass over the bubbles shown, gathering their interior sizes, their entrance counts and
 * the distinct sectors they hold, and then writes labelled lines followed by two histograms. The
 * lines on the choice, an early stop and a changed map are worded by the view. Labels are padded
 * by hand to one width, so a new line has to keep that column.
 */
#include "formats/summary_format.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace bubblefinder::tools {
namespace {

constexpr size_t kBarWidth = 30;
constexpr size_t kMostRows = 10;

// Right-aligns the text; one longer than the width is kept whole.
std::string padded(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// One row per value, or per range of values when there are more than ten,
// each with a bar as long as its count allows.
std::string histogram(const std::string& title, const std::vector<size_t>& values) {
  // There is no lowest or highest value to read from an empty list, so even the title is left out.
  if (values.empty()) return {};
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const size_t span = *high - *low + 1;
  // Rounded up so that at most ten rows result: values 1 to 40 span 40 and get a step of 4, while
  // a span of ten or less gets a step of 1.
  const size_t step = (span + kMostRows - 1) / kMostRows;
  // The map keeps the rows in rising order and holds only rows with a value, so empty ranges are
  // not printed.
  std::map<size_t, size_t> counts;
  for (size_t v : values) ++counts[(v - *low) / step];
  size_t most = 0;
  for (const auto& [row, count] : counts) most = std::max(most, count);

  std::string out = title + "\n";
  for (const auto& [row, count] : counts) {
    const size_t from = *low + row * step;
    // The last range may end above the highest value: 1 to 41 has a step of 5 and ends with 41-45.
    const std::string range = step == 1
                                  ? std::to_string(from)
                                  : std::to_string(from) + "-" + std::to_string(from + step - 1);
    // The fullest row gets 30 marks and the others their share, rounded down but at least one, so
    // that a count of 1 beside 40 still shows.
    const size_t bar = std::max<size_t>(1, count * kBarWidth / most);
    out += padded(range, 11) + "  " + std::string(bar, '#') + " " + std::to_string(count) + "\n";
  }
  return out;
}

std::string seconds(RunOutcome::Seconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", time.count());
  return text;
}

}  // namespace

std::string formatSummary(const ResultView& view) {
  std::vector<size_t> interiors;
  std::vector<size_t> entrances;
  // By sector number: whether a bubble shown holds it.
  std::vector<bool> covers(size_t{UINT16_MAX} + 1, false);
  size_t covered = 0;
  for (const FoundBubble& bubble : view.bubbles) {
    interiors.push_back(bubble.interior);
    entrances.push_back(bubble.entranceCount());
    for (const uint16_t s : bubble.sectors) {
      // A sector shared by several bubbles counts once.
      if (!covers[s]) ++covered;
      covers[s] = true;
    }
  }
  const RunOutcome& run = view.outcome;
  const uint32_t sectors = view.settings.totalSectors;
  char share[32];
  // A map of no sectors gives 0.0% instead of a division by zero.
  std::snprintf(share, sizeof share, " (%.1f%%)",
                sectors == 0 ? 0.0 : 100.0 * static_cast<double>(covered) / sectors);

  std::string out = "bubbles:         " + view.shownLine + "\n";
  out += "sectors covered: " + withSeparators(covered) + " of " + withSeparators(sectors) + share +
         "\n";
  // Tested first, since without a search there is no last seed to speak of.
  if (!run.searched) {
    out += "search:          none (-u)\n";
  } else if (run.complete()) {
    out += "search:          complete, all " + withSeparators(run.seeds) + " seeds\n";
  } else {
    out += "search:          not complete: " + view.stopLine() + "\n";
  }
  if (const std::string changed = view.changedMapLine(); !changed.empty()) {
    out += "map:             changed: " + changed + "\n";
  }
  out += "time:            loading " + seconds(run.loading) + ", search " + seconds(run.search) +
         ", filter " + seconds(run.filter) + "\n";
  out += "threads:         " + std::to_string(view.threads) + "\n";
  out += histogram("interior sectors:", interiors);
  out += histogram("entrances:", entrances);
  return out;
}

}  // namespace bubblefinder::tools
