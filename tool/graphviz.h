// Rendering dot text into a picture with Graphviz's dot program.
#ifndef BUBBLEFINDER_TOOL_GRAPHVIZ_H_
#define BUBBLEFINDER_TOOL_GRAPHVIZ_H_

#include <string>
#include <string_view>

namespace bubblefinder::tools {

// Whether an executable "dot" is on PATH, so that a run that is to be
// rendered can be refused before its search rather than after it.
bool dotOnPath();

// What the user is told when a picture is asked for and dot is missing.
std::string missingDotMessage(const std::string& format);

// Runs "dot -T<format>", found on PATH, on the text and lets it write the
// picture to `outputPath`, or to standard output when the path is empty.
// Returns an empty string on success, else what went wrong, in words for
// the user (a missing dot program is said as such).
std::string renderWithDot(std::string_view dotText, const std::string& format,
                          const std::string& outputPath);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_GRAPHVIZ_H_
