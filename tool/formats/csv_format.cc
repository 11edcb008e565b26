#include "formats/csv_format.h"

namespace bubblefinder::tools {
namespace {

std::string spaced(const std::vector<uint16_t>& sectors) {
  std::string list;
  for (uint16_t s : sectors) list += (list.empty() ? "" : " ") + std::to_string(s);
  return list;
}

}  // namespace

std::string formatCsv(const ResultView& view) {
  std::string out = "number,interior,entrance_sectors,seed,sectors\r\n";
  for (const FoundBubble& bubble : view.bubbles) {
    out += std::to_string(bubble.number) + "," + std::to_string(bubble.interior) + "," +
           spaced(bubble.entrances) + "," +
           (bubble.sectors.empty() ? "" : std::to_string(bubble.seed())) + "," +
           spaced(bubble.sectors) + "\r\n";
  }
  return out;
}

}  // namespace bubblefinder::tools
