#include "formats/json_format.h"

#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

namespace bubblefinder::tools {
namespace {

using Json = nlohmann::ordered_json;

std::string text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The float as the shortest decimal that reads back as it, so that 2.1 is
// written 2.1 and not as the double nearest the float.
double shortest(float value) {
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  double result = 0;
  std::from_chars(buffer.data(), end, result);
  return result;
}

Json settingsObject(const SearchSettings& s) {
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

Json bubbleObject(const FoundBubble& bubble) {
  return {{"number", bubble.number},
          {"interior", bubble.interior},
          {"entranceCount", bubble.entranceCount()},
          {"seed", bubble.sectors.empty() ? Json() : Json(bubble.seed())},
          {"entrances", bubble.entrances},
          {"sectors", bubble.sectors}};
}

// "name": value, as one line of the top object.
std::string member(const std::string& name, const Json& value) {
  return "  " + text(name) + ": " + text(value) + ",\n";
}

}  // namespace

std::string formatJson(const ResultView& view) {
  std::string out = "{\n" + member("switches", view.switches) +
                    member("settings", settingsObject(view.settings)) +
                    member("complete", view.outcome.complete());
  if (!view.outcome.complete()) {
    out += member("stoppedBy", view.outcome.stoppedBy == StopCause::kKey ? "key" : "maxBubbles");
    out += member("lastSeed", view.outcome.lastSeed);
  }
  if (view.droppedWarps != 0) {
    Json from = Json::array();
    for (const SectorCount& sector : view.droppedFrom) {
      from.push_back({{"sector", sector.sector}, {"warps", sector.warps}});
    }
    out += member("changedMap", {{"droppedWarps", view.droppedWarps}, {"droppedFrom", from}});
  }
  out += member("seeds", view.outcome.seeds) + member("total", view.total) + "  \"bubbles\": [";
  for (size_t i = 0; i < view.bubbles.size(); ++i) {
    out += (i == 0 ? "\n    " : ",\n    ") + text(bubbleObject(view.bubbles[i]));
  }
  return out + (view.bubbles.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace bubblefinder::tools
