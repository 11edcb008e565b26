/*
 * Builds the JSON text by joining strings, without a document tree. formatJson() lays out the
 * outer object and puts each bubble on a line of its own, while the helpers return finished
 * fragments for arrays, settings and bubbles. Free text, here the switches, has to pass through
 * jsonString(); numbers, flags and the fixed key names need no escaping. The functions share no
 * state.
 */
#include "json_format.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace bubblefinder::tools {
namespace {

template <typename Items, typename Format>
std::string jsonArray(const Items& items, Format format) {
  // A length above 1 means that an item already follows the bracket. This needs formatted items
  // that are never empty, which holds here: even an empty switch becomes two quotes.
  std::string out = "[";
  for (const auto& item : items) {
    if (out.size() > 1) out += ", ";
    out += format(item);
  }
  return out + "]";
}

std::string sectorArray(const std::vector<uint16_t>& sectors) {
  return jsonArray(sectors, [](uint16_t s) { return std::to_string(s); });
}

// The shortest text that reads back as the same float.
std::string floatText(float value) {
  // to_chars() writes no terminating zero, so the string is cut at the returned end. 2.5f gives
  // 2.5, where std::to_string would give 2.500000.
  std::array<char, 32> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string(buffer.data(), end) : "null";
}

std::string flag(uint8_t value) { return value != 0 ? "true" : "false"; }

std::string settingsObject(const SearchSettings& s) {
  return "{\"minSectors\": " + std::to_string(s.minSectors) +
         ", \"maxSectors\": " + std::to_string(s.maxSectors) +
         ", \"totalSectors\": " + std::to_string(s.totalSectors) +
         ", \"maxEntrances\": " + std::to_string(s.maxEntrances) +
         ", \"entranceMultiplier\": " + floatText(s.entranceMultiplier) +
         ", \"maxBubbles\": " + std::to_string(s.maxBubbles) +
         ", \"singleNeighbourMode\": " + flag(s.singleNeighbourMode) +
         ", \"exploredOnly\": " + flag(s.exploredOnly) +
         ", \"oneWayEntryMode\": " + flag(s.oneWayEntryMode) +
         ", \"preallocationMode\": " + flag(s.preallocationMode) + "}";
}

std::string bubbleObject(const FoundBubble& bubble) {
  // Entrances are listed only when there is a single one, which is then the seed. Sectors 7, 8, 9,
  // 12, 15 with interior 3 have two entrances, so the field is null.
  const bool named = bubble.entranceCount() == 1;
  return "{\"number\": " + std::to_string(bubble.number) +
         ", \"interior\": " + std::to_string(bubble.interior) +
         ", \"entranceCount\": " + std::to_string(bubble.entranceCount()) +
         ", \"seed\": " + (bubble.sectors.empty() ? "null" : std::to_string(bubble.seed())) +
         ", \"entrances\": " + (named ? sectorArray({bubble.seed()}) : "null") +
         ", \"sectors\": " + sectorArray(bubble.sectors) + "}";
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
        // and be escaped as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          std::array<char, 8> escape{};
          std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
          out += escape.data();
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string formatJson(const std::vector<FoundBubble>& bubbles, const SearchSettings& settings,
                       const std::vector<std::string>& switches) {
  std::string out = "{\n  \"switches\": " +
                    jsonArray(switches, [](const std::string& s) { return jsonString(s); }) +
                    ",\n  \"settings\": " + settingsObject(settings) + ",\n  \"bubbles\": [";
  // The separator goes before each bubble, so no comma trails the last. With no bubbles the
  // bracket closes at once, giving [].
  for (size_t i = 0; i < bubbles.size(); ++i) {
    out += (i == 0 ? "\n    " : ",\n    ") + bubbleObject(bubbles[i]);
  }
  return out + (bubbles.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace bubblefinder::tools
