// KeyCheck: the search's check for the space bar, which polls the keyboard
// before the first seed and then about once a millisecond.
#ifndef BUBBLEFINDER_SEARCH_KEY_CHECK_H_
#define BUBBLEFINDER_SEARCH_KEY_CHECK_H_

#include <cstdint>

#include "platform/console.h"

namespace bubblefinder {

// A steady clock in nanoseconds.
using NanosecondClock = uint64_t (*)();
uint64_t steadyNanoseconds();

// Asked once before every seed, it polls the keys at the first ask and then
// only once a millisecond has passed since the last poll: polling a terminal
// costs a system call, several times what most seeds cost. So that an ask
// between polls costs no more than a count, the clock is read only every so
// many asks: a stride calibrated on the clock itself to a quarter of a
// millisecond, and never above kMaxStride asks, so that a few slow seeds
// after many fast ones cannot put the next reading off for long. It at most
// doubles from one reading to the next and shrinks at once when the seeds
// get slower. A space pressed during the search thus stops it within a few
// milliseconds.
// REQUIRES: the keys outlive the check.
class KeyCheck {
 public:
  static constexpr uint64_t kPollInterval = 1000000;  // ns
  static constexpr uint64_t kClockInterval = kPollInterval / 4;
  static constexpr uint64_t kMaxStride = 64;

  explicit KeyCheck(KeyWatch& keys, NanosecondClock now = steadyNanoseconds)
      : keys_(keys), now_(now) {}

  // Whether the space bar was pressed: the keys waiting before it are read
  // and dropped, and the input is flushed; those after it stay unread. When
  // no poll is due, false without looking.
  bool spacePressed() {
    if (--asksLeft_ != 0) return false;
    return readClock();
  }

 private:
  bool readClock();
  bool pollForSpace();

  KeyWatch& keys_;
  const NanosecondClock now_;
  // Asks until the clock is read next, and asks between two readings.
  uint64_t asksLeft_ = 1;
  uint64_t stride_ = 1;
  bool polled_ = false;
  uint64_t lastPoll_ = 0;
  uint64_t lastReading_ = 0;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_KEY_CHECK_H_
