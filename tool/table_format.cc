/*
 * Builds the whole table as one string in two passes: all cells are turned into text first,
 * because a column's width depends on its longest cell, and only then are the lines joined. The
 * sector lists stay outside the measured cells.
 */
#include "table_format.h"

#include <algorithm>

namespace bubblefinder::tools {
namespace {

std::string rightAligned(const std::string& text, size_t width) {
  // The comparison keeps the unsigned subtraction from wrapping when the text is wider than the
  // column.
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string sectorList(const FoundBubble& bubble) {
  std::string list;
  for (uint16_t s : bubble.sectors) {
    if (!list.empty()) list += ' ';
    list += std::to_string(s);
  }
  return list;
}

}  // namespace

std::string formatTable(const std::vector<FoundBubble>& bubbles) {
  const std::vector<std::string> headings = {"#", "interior", "entrances", "seed"};
  std::vector<std::vector<std::string>> rows;
  for (const FoundBubble& bubble : bubbles) {
    // A bubble without sectors shows "-", and seed() is not called for it.
    rows.push_back({std::to_string(bubble.number), std::to_string(bubble.interior),
                    std::to_string(bubble.entranceCount()),
                    bubble.sectors.empty() ? "-" : std::to_string(bubble.seed())});
  }
  std::vector<size_t> widths;
  for (size_t c = 0; c < headings.size(); ++c) {
    size_t width = headings[c].size();
    for (const auto& row : rows) width = std::max(width, row[c].size());
    widths.push_back(width);
  }

  // The sector list comes last and unpadded, so its length affects no other column.
  auto line = [&](const std::vector<std::string>& cells, const std::string& sectors) {
    std::string text;
    for (size_t c = 0; c < cells.size(); ++c) text += rightAligned(cells[c], widths[c]) + "  ";
    return text + sectors + "\n";
  };
  std::string table = line(headings, "sectors");
  for (size_t i = 0; i < rows.size(); ++i) table += line(rows[i], sectorList(bubbles[i]));
  const size_t n = bubbles.size();
  table += std::to_string(n) + (n == 1 ? " bubble\n" : " bubbles\n");
  return table;
}

}  // namespace bubblefinder::tools
