// The plot data reader: plotted courses from a text file become warps and
// explored flags of the map.
#ifndef BUBBLEFINDER_SECTORS_PLOT_DATA_H_
#define BUBBLEFINDER_SECTORS_PLOT_DATA_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/console.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// The longest line taken at once; the rest of a longer line is the next line.
inline constexpr size_t kMaxPlotLine = 254;
// The longest sector token of a course that is read as a sector.
inline constexpr size_t kMaxSectorToken = 31;

// Splits a line at runs of spaces and ">".
std::vector<std::string_view> splitPlotLine(std::string_view line);

// Reads every course from the start of `stream`, showing each course's
// origin and destination on the console.
// REQUIRES: map.count() == totalSectors
Status readPlotData(SectorMap& map, std::FILE* stream, uint16_t totalSectors, Console& console);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SECTORS_PLOT_DATA_H_
