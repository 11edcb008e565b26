/*
 * Writes the table in two passes: the first measures each cell to find the column widths, the
 * second makes the rows, possibly on several threads, and hands them to the sink in order. The
 * widths must be final before the heading goes out, as it is the first piece written. Measuring
 * and writing a cell have to agree on its length, or the columns shift.
 */
#include "formats/table_format.h"

#include <algorithm>
#include <array>

#include "base/sector_digits.h"
#include "formats/number_text.h"

namespace bubblefinder::tools {
namespace {

constexpr size_t kColumns = 5;
// The list of entrances, the one measured column that is left-aligned; the sectors after it are
// last in the row and need no width.
constexpr size_t kListColumn = kColumns - 1;

const std::array<std::string_view, kColumns> kHeadings = {"#", "interior", "entrance count", "seed",
                                                          "entered at"};

// The test keeps the unsigned subtraction from wrapping when the text is wider than the column.
void pad(std::string& out, size_t width, size_t used) {
  if (width > used) out.append(width - used, ' ');
}

// The widths of each column's cells in one bubble's row.
std::array<size_t, kColumns> cellWidths(const FoundBubble& bubble) {
  // In the order of kHeadings. A bubble without sectors has no seed to measure; its cell is a
  // dash, one character wide.
  return {decimalWidth(bubble.number), decimalWidth(bubble.interior),
          decimalWidth(bubble.entranceCount()),
          bubble.sectors.empty() ? 1 : decimalWidth(bubble.seed()), sectorsWidth(bubble.entrances)};
}

// Appends one number cell right-aligned in its column, and the gap after it.
void appendNumberCell(std::string& out, uint64_t value, size_t width) {
  pad(out, width, decimalWidth(value));
  appendNumber(out, value);
  out += "  ";
}

}  // namespace

bool writeTable(const ResultView& view, unsigned threads, const TextSink& sink) {
  // A column is at least as wide as its heading.
  std::array<size_t, kColumns> widths{};
  for (size_t c = 0; c < kColumns; ++c) widths[c] = kHeadings[c].size();
  for (const FoundBubble& bubble : view.bubbles) {
    const std::array<size_t, kColumns> cells = cellWidths(bubble);
    for (size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], cells[c]);
  }
  std::string heading;
  for (size_t c = 0; c < kColumns; ++c) {
    // Padding before the name aligns it right, over the numbers; padding after it aligns the list
    // column left.
    if (c != kListColumn) pad(heading, widths[c], kHeadings[c].size());
    heading += kHeadings[c];
    if (c == kListColumn) pad(heading, widths[c], kHeadings[c].size());
    heading += "  ";
  }
  heading += "sectors\n";

  // May run on several threads at once: it only reads the view and the widths, and writes to the
  // string it is given.
  const auto writeRow = [&view, &widths](size_t i, std::string& out) {
    const FoundBubble& bubble = view.bubbles[i];
    appendNumberCell(out, bubble.number, widths[0]);
    appendNumberCell(out, bubble.interior, widths[1]);
    appendNumberCell(out, bubble.entranceCount(), widths[2]);
    if (bubble.sectors.empty()) {
      pad(out, widths[3], 1);
      out += "-  ";
    } else {
      appendNumberCell(out, bubble.seed(), widths[3]);
    }
    // The list's length is the growth of the string from here, whatever the string held before.
    const size_t used = out.size();
    appendSectors(out, bubble.entrances, ',');
    pad(out, widths[kListColumn], out.size() - used);
    out += "  ";
    appendSectors(out, bubble.sectors, ' ');
    out += '\n';
  };
  std::string tail = view.shownLine + "\n";
  if (const std::string stop = view.stopLine(); !stop.empty()) tail += stop + "\n";
  // Stops at the first piece refused, so the tail never follows missing rows.
  return sink(heading) && writeItemsInOrder(view.bubbles.size(), threads, writeRow, sink) &&
         sink(tail);
}

std::string formatTable(const ResultView& view) {
  std::string out;
  writeTable(view, 1, appendingTo(out));
  return out;
}

}  // namespace bubblefinder::tools
