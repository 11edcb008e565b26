/*
 * Builds everything from the switches to the total as one string through the JSON library, then
 * streams the bubbles to the sink as text put together by hand, and last closes the array and the
 * object. The keys keep the order in which they are added, since the object type is the ordered
 * one.
 */
#include "formats/json_format.h"

#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

#include "formats/number_text.h"

namespace bubblefinder::tools {
namespace {

using Json = nlohmann::ordered_json;

// An indent of -1 keeps the value on one line. The library's default handler would throw on bytes
// that are not UTF-8; this one replaces them.
std::string text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The float as the shortest decimal that reads back as it, so that 2.1 is
// written 2.1 and not as the double nearest the float.
double shortest(float value) {
  // For 2.1f the digits are "2.1", read back as the double nearest 2.1. Widening the float itself
  // would print 2.0999999046325684.
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  double result = 0;
  std::from_chars(buffer.data(), end, result);
  return result;
}

Json settingsObject(const SearchSettings& s) {
  // Comparing a mode with 0 makes it true or false in the JSON instead of a number.
  return {{"minSectors", s.minSectors},
          {"maxSectors", s.maxSectors},
          {"totalSectors", s.totalSectors},
          {"maxEntrances", s.maxEntrances},
          {"entranceMultiplier", shortest(s.entranceMultiplier)},
          {"maxBubbles", s.maxBubbles},
          {"singleNeighbourMode", s.singleNeighbourMode != 0},
          {"exploredOnly", s.exploredOnly != 0},
          {"oneWayEntryMode", s.oneWayEntryMode != 0},
          {"preallocationMode", s.preallocationMode != 0}};
}

// The bubble as one JSON object, written as the JSON library would write
// it, without a value made for each of its numbers.
void appendBubbleObject(std::string& out, const FoundBubble& bubble) {
  out += "{\"number\":";
  appendNumber(out, bubble.number);
  out += ",\"interior\":";
  appendNumber(out, bubble.interior);
  out += ",\"entranceCount\":";
  appendNumber(out, bubble.entranceCount());
  out += ",\"seed\":";
  // A bubble without sectors has no seed to give; null keeps the key in place and the text valid.
  if (bubble.sectors.empty()) {
    out += "null";
  } else {
    appendNumber(out, bubble.seed());
  }
  out += ",\"entrances\":[";
  appendSectors(out, bubble.entrances, ',');
  out += "],\"sectors\":[";
  appendSectors(out, bubble.sectors, ',');
  out += "]}";
}

// "name": value, as one line of the top object.
std::string member(const std::string& name, const Json& value) {
  // The comma is always written, so another member must follow: "bubbles", opened by the caller,
  // comes last.
  return "  " + text(name) + ": " + text(value) + ",\n";
}

}  // namespace

bool writeJson(const ResultView& view, unsigned threads, const TextSink& sink) {
  std::string head = "{\n" + member("switches", view.switches) +
                     member("settings", settingsObject(view.settings)) +
                     member("complete", view.outcome.complete());
  if (!view.outcome.complete()) {
    head += member("stoppedBy", view.outcome.stoppedBy == StopCause::kKey ? "key" : "maxBubbles");
    head += member("lastSeed", view.outcome.lastSeed);
  }
  if (view.droppedWarps != 0) {
    Json from = Json::array();
    for (const SectorCount& sector : view.droppedFrom) {
      from.push_back({{"sector", sector.sector}, {"warps", sector.warps}});
    }
    head += member("changedMap", {{"droppedWarps", view.droppedWarps}, {"droppedFrom", from}});
  }
  head += member("seeds", view.outcome.seeds) + member("total", view.total) + "  \"bubbles\": [";
  const auto writeBubble = [&view](size_t i, std::string& out) {
    // The separator goes before an item, not after it, so a thread needs only the item's index to
    // place it.
    out += i == 0 ? "\n    " : ",\n    ";
    appendBubbleObject(out, view.bubbles[i]);
  };
  // A refused piece skips all that follow. With no bubbles the bracket closes at once, giving [].
  return sink(head) && writeItemsInOrder(view.bubbles.size(), threads, writeBubble, sink) &&
         sink(view.bubbles.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

std::string formatJson(const ResultView& view) {
  std::string out;
  writeJson(view, 1, appendingTo(out));
  return out;
}

}  // namespace bubblefinder::tools
