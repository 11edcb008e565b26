// The library's one exported function.
#include <cstring>
#include <string>

#include "base/messages.h"
#include "bubblefinder/bubblefinder.h"
#include "entry/bubble_finder.h"

extern "C" BUBBLEFINDER_EXPORT void findPELKOBubbles(int argc, char** argv, const void* hostSectors,
                                                     char* resultBuffer) {
  const std::string text = bubblefinder::processBubbleFinder().run(argc, argv, hostSectors);
  // The buffer must have room for the whole text and its terminating null. With a null buffer the
  // run still happens and its text is dropped.
  if (resultBuffer != nullptr) std::memcpy(resultBuffer, text.c_str(), text.size() + 1);
}
