/*
 * Streams the bubbles through appendResultText() between a leading space and a line end; the first
 * refused piece stops the rest.
 */
#include "formats/raw_format.h"

#include "interface/program_run.h"

namespace bubblefinder::tools {

bool writeRaw(const std::vector<bubblefinder::FoundBubble>& bubbles, unsigned threads,
              const TextSink& sink) {
  const auto writeBubble = [&bubbles](size_t i, std::string& out) {
    appendResultText(out, bubbles[i]);
  };
  return sink(" ") && writeItemsInOrder(bubbles.size(), threads, writeBubble, sink) && sink("\n");
}

}  // namespace bubblefinder::tools
