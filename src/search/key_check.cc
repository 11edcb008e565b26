#include "search/key_check.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace bubblefinder {
namespace {

constexpr int kSpaceBar = 32;

}  // namespace

uint64_t steadyNanoseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

bool KeyCheck::readClock() {
  const uint64_t now = now_();
  if (polled_) {
    // The stride that would have taken a quarter of a millisecond at the pace
    // of the last one, at most twice the last.
    const uint64_t took = std::max<uint64_t>(now - lastReading_, 1);
    stride_ =
        std::clamp<uint64_t>(stride_ * kClockInterval / took, 1, std::min(2 * stride_, kMaxStride));
  }
  lastReading_ = now;
  asksLeft_ = stride_;
  if (polled_ && now - lastPoll_ < kPollInterval) return false;
  polled_ = true;
  lastPoll_ = now;
  return pollForSpace();
}

bool KeyCheck::pollForSpace() {
  while (const std::optional<int> key = keys_.pollKey()) {
    if (*key == kSpaceBar) {
      keys_.flushInput();
      return true;
    }
  }
  return false;
}

}  // namespace bubblefinder
