// A run of the library for a program that owns its process: switches, the
// sources that replace the host's records, threads and the caller's control,
// and the run read back as a Result.
#ifndef BUBBLEFINDER_INTERFACE_PROGRAM_RUN_H_
#define BUBBLEFINDER_INTERFACE_PROGRAM_RUN_H_

#include <string>
#include <vector>

#include "bubblefinder/finder.h"
#include "entry/bubble_finder.h"

namespace bubblefinder {

// What a run's Result holds beyond its bubbles' sectors and entrances. A
// caller that shows the bubbles its own way may go without the text, on a
// long result the largest thing a call makes, and without the interiors,
// which are the sectors that are not entrances: both are then left empty.
struct ResultParts {
  bool text = true;
  bool interiors = true;
};

// Performs one run of the switches on `finder`, as BubbleFinder::runWith()
// does, on `threads` threads (0: one per core) and with the finder's
// console, whose output it passes on unchanged. The search stops early on
// Control::cancel, when Control::progress answers false, and on the space
// bar of the finder's console. The run's message comes back as an Error
// with its code; running out of memory too. An exception thrown by
// Control::progress comes out once the run has ended.
// REQUIRES: switches hold no entry 0 (they are argv[1..]).
Expected<Result> runSwitches(BubbleFinder& finder, const std::vector<std::string>& switches,
                             BubbleFinder::Sources sources, unsigned threads,
                             const Control& control, ResultParts parts = {});

// Appends the piece of Result::text that tells of `bubble`: a caller that
// went without the text can write it piece by piece.
void appendResultText(std::string& out, const FoundBubble& bubble);

// The code of one of the library's messages.
ErrorCode codeOfMessage(const std::string& message);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_INTERFACE_PROGRAM_RUN_H_
