// The switch reader and the bubble check.
#ifndef BUBBLEFINDER_ENTRY_SWITCHES_H_
#define BUBBLEFINDER_ENTRY_SWITCHES_H_

#include "base/settings.h"
#include "base/status.h"

namespace bubblefinder {

// Applies argv[1..argc-1] in order. Each switch stores its value in settings
// or options before its value is tested, so a rejected value stays in force.
// Ends at the first help switch, unknown switch, repeated switch or rejected
// value with its message. A null entry reads as an empty one.
Status applySwitches(int argc, const char* const* argv, SearchSettings& settings,
                     RunOptions& options);

// Tests the bubble settings against each other and the number of sectors.
Status checkBubbleSettings(const SearchSettings& settings);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_ENTRY_SWITCHES_H_
