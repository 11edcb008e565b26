/*
 * Turns a result view into CSV text, with formatCsv() running writeCsv() on one thread into a
 * string.
 */
#include "formats/csv_format.h"

#include "formats/number_text.h"

namespace bubblefinder::tools {

bool writeCsv(const ResultView& view, unsigned threads, const TextSink& sink) {
  const auto writeRow = [&view](size_t i, std::string& out) {
    const FoundBubble& bubble = view.bubbles[i];
    appendNumber(out, bubble.number);
    out += ',';
    appendNumber(out, bubble.interior);
    out += ',';
    appendSectors(out, bubble.entrances, ' ');
    out += ',';
    // seed() needs a non-empty sector list; a bubble without sectors leaves this field empty but
    // keeps its comma.
    if (!bubble.sectors.empty()) appendNumber(out, bubble.seed());
    out += ',';
    appendSectors(out, bubble.sectors, ' ');
    out += "\r\n";
  };
  // If the sink refuses the header, no row is made.
  return sink("number,interior,entrance_sectors,seed,sectors\r\n") &&
         writeItemsInOrder(view.bubbles.size(), threads, writeRow, sink);
}

std::string formatCsv(const ResultView& view) {
  std::string out;
  writeCsv(view, 1, appendingTo(out));
  return out;
}

}  // namespace bubblefinder::tools
