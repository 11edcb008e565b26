// What the library makes of the values of the switches, set against what
// the user typed: a value it keeps only in part runs as another number.
#ifndef BUBBLEFINDER_TOOL_SWITCH_VALUES_H_
#define BUBBLEFINDER_TOOL_SWITCH_VALUES_H_

#include <string>
#include <vector>

namespace bubblefinder::tools {

// One warning for every switch that the library accepts but runs with
// another value than the one typed: a number that does not fit its setting
// ("-e300" keeps 8 bits and runs as 44, "-r-1" as 4294967295), text behind
// the number ("-m6x" runs as 6), text behind a switch that takes none
// ("-tX"), or a file switch without a file name. The
// switches are looked at as the library reads them, up to a help switch or
// one that it rejects, which it reports itself.
std::vector<std::string> valueWarnings(const std::vector<std::string>& switches);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_SWITCH_VALUES_H_
