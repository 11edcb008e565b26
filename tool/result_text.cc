#include "result_text.h"

#include <charconv>

namespace bubblefinder::tools {
namespace {

// The numbers of one bubble text without its ";": "N:S1:...:Sk".
std::optional<std::vector<uint32_t>> numbersOf(std::string_view text) {
  std::vector<uint32_t> numbers;
  const char* at = text.data();
  const char* end = at + text.size();
  while (true) {
    uint32_t value = 0;
    auto [stop, error] = std::from_chars(at, end, value);
    if (error != std::errc() || stop == at) return std::nullopt;
    numbers.push_back(value);
    if (stop == end) return numbers;
    if (*stop != ':') return std::nullopt;
    at = stop + 1;
  }
}

// A bubble with exactly one entrance writes its seed twice: N, S1, S1, then
// the N interior sectors. Any other bubble writes N and its sectors once, and
// a bubble's sectors are distinct, so a repeated first sector tells the two
// shapes apart where the counts alone (N + 2 numbers behind N) do not.
std::optional<FoundBubble> bubbleOf(const std::vector<uint32_t>& numbers) {
  FoundBubble bubble;
  bubble.interior = numbers[0];
  size_t first = 1;
  if (numbers.size() == bubble.interior + 3 && numbers[1] == numbers[2]) first = 2;
  if (numbers.size() - first < bubble.interior) return std::nullopt;
  for (size_t i = first; i < numbers.size(); ++i) {
    if (numbers[i] == 0 || numbers[i] > UINT16_MAX) return std::nullopt;
    bubble.sectors.push_back(static_cast<uint16_t>(numbers[i]));
  }
  return bubble;
}

}  // namespace

std::optional<std::vector<FoundBubble>> parseResultText(std::string_view text) {
  if (text.empty() || text.front() != ' ') return std::nullopt;
  text.remove_prefix(1);
  std::vector<FoundBubble> bubbles;
  while (!text.empty()) {
    const size_t end = text.find(';');
    if (end == std::string_view::npos) return std::nullopt;
    const std::optional<std::vector<uint32_t>> numbers = numbersOf(text.substr(0, end));
    if (!numbers) return std::nullopt;
    std::optional<FoundBubble> bubble = bubbleOf(*numbers);
    if (!bubble) return std::nullopt;
    bubble->number = bubbles.size() + 1;
    bubbles.push_back(std::move(*bubble));
    text.remove_prefix(end + 1);
  }
  return bubbles;
}

}  // namespace bubblefinder::tools
