// Rendering dot text into a picture with Graphviz's dot program.
#ifndef BUBBLEFINDER_TOOL_GRAPHVIZ_H_
#define BUBBLEFINDER_TOOL_GRAPHVIZ_H_

#include <string>
#include <string_view>
#include <vector>

namespace bubblefinder::tools {

// Whether an executable "dot" is on PATH, so that a run that is to be
// rendered can be refused before its search rather than after it.
bool dotOnPath();

// What the user is told when a picture is asked for and dot is missing.
std::string missingDotMessage(const std::string& format);

// What renderWithDot() answers when dot, writing to standard output, was
// ended because its reader went away.
inline constexpr std::string_view kDotReaderGone = "dot's reader went away";

// Runs "dot -T<format>", found on PATH, with the further arguments on the
// text and lets it write the picture to `outputPath`, or to standard output
// when the path is empty. Returns an empty string on success, else what went
// wrong, in words for the user (a missing dot program is said as such), or
// kDotReaderGone.
std::string renderWithDot(std::string_view dotText, const std::string& format,
                          const std::string& outputPath,
                          const std::vector<std::string>& arguments = {});

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_GRAPHVIZ_H_
