#include "formats/table_format.h"

#include <algorithm>

namespace bubblefinder::tools {
namespace {

std::string rightAligned(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string leftAligned(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string joined(const std::vector<uint16_t>& sectors, char separator) {
  std::string list;
  for (uint16_t s : sectors) {
    if (!list.empty()) list += separator;
    list += std::to_string(s);
  }
  return list;
}

}  // namespace

std::string formatTable(const ResultView& view) {
  const std::vector<std::string> headings = {"#", "interior", "entrance count", "seed",
                                             "entered at"};
  const size_t listColumn = headings.size() - 1;
  std::vector<std::vector<std::string>> rows;
  for (const FoundBubble& bubble : view.bubbles) {
    rows.push_back({std::to_string(bubble.number), std::to_string(bubble.interior),
                    std::to_string(bubble.entranceCount()),
                    bubble.sectors.empty() ? "-" : std::to_string(bubble.seed()),
                    joined(bubble.entrances, ',')});
  }
  std::vector<size_t> widths;
  for (size_t c = 0; c < headings.size(); ++c) {
    size_t width = headings[c].size();
    for (const auto& row : rows) width = std::max(width, row[c].size());
    widths.push_back(width);
  }

  auto line = [&](const std::vector<std::string>& cells, const std::string& sectors) {
    std::string text;
    for (size_t c = 0; c < cells.size(); ++c) {
      text +=
          (c == listColumn ? leftAligned(cells[c], widths[c]) : rightAligned(cells[c], widths[c])) +
          "  ";
    }
    return text + sectors + "\n";
  };
  std::string table = line(headings, "sectors");
  for (size_t i = 0; i < rows.size(); ++i)
    table += line(rows[i], joined(view.bubbles[i].sectors, ' '));
  table += view.shownLine + "\n";
  if (const std::string stop = view.stopLine(); !stop.empty()) table += stop + "\n";
  return table;
}

}  // namespace bubblefinder::tools
