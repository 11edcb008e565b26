// The end of a program whose standard output nobody reads any more (the
// reader of its pipe quit, as `head` does once it has its lines).
//
// Such a program ends quietly, the way Unix tools such as cat and seq end:
// killed by SIGPIPE with its default action, which a shell reports as exit
// status 141 (128 + 13) and which `set -o pipefail` and a waiting parent
// see as what it is. A message would only reach a terminal the user already
// left, and another status would tell a script that something failed.
#ifndef BUBBLEFINDER_TOOL_GONE_READER_H_
#define BUBBLEFINDER_TOOL_GONE_READER_H_

namespace bubblefinder::tools {

// Whether the error of a failed write (an errno value) says that the reader
// of the stream is gone.
bool readerGone(int error);

// Ends the process by SIGPIPE with its default action, whatever action the
// process inherited; on Windows, which has no such signal, with exit status
// 141, the number a POSIX shell shows for it.
[[noreturn]] void endForGoneReader();

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_GONE_READER_H_
