#include "pictures/dot_graph.h"

#include <gtest/gtest.h>

#include "formats/result_view_samples.h"

namespace bubblefinder::tools {
namespace {

::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << part << "\" in:\n" << text;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The bubble 1, 2, 3 (seed 1) in this map:
//   1 <-> 2 <-> 3, 3 -> 1     inside: two two-way warps, one one-way
//   1 <-> 4, 4 <-> 5          4 just outside; 4 <-> 5 lies wholly outside
//   3 -> 6, 7 -> 2            a one-way exit to 6 and a one-way entry from 7
// 2 is entered from outside (by 7), so it is drawn as an entrance like the
// seed; 3 is not. 5 touches no sector of the bubble and is not drawn.
class DotGraphTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(buildSmallBubbleMap(map_)); }

  SectorMap map_;
};

TEST_F(DotGraphTest, DrawsTheBubbleItsEntrancesAndWhatLiesJustOutside) {
  const std::string dot = formatDot({{1, 1, {1, 2, 3}, {}}}, map_, false);
  EXPECT_TRUE(Contains(dot,
                       "subgraph cluster_1 {\n"
                       "    sortv=1; label=\"bubble 1: 1 interior sector, 2 entrances (seed 1)\";\n"
                       "    b1_1 [label=\"1\", shape=doublecircle, fillcolor=\"#f6b26b\"];\n"
                       "    b1_2 [label=\"2\", shape=doublecircle, fillcolor=\"#f6b26b\"];\n"
                       "    b1_3 [label=\"3\"];\n"
                       "  }\n"));
  for (int outside : {4, 6, 7}) {
    EXPECT_TRUE(Contains(dot, "  b1_" + std::to_string(outside) + " [label=\"" +
                                  std::to_string(outside) + "\", style=dashed"));
  }
  EXPECT_FALSE(Contains(dot, "b1_5"));

  EXPECT_TRUE(Contains(dot, "  b1_1 -> b1_2 [dir=none];\n"));
  EXPECT_TRUE(Contains(dot, "  b1_2 -> b1_3 [dir=none];\n"));
  EXPECT_TRUE(Contains(dot, "  b1_3 -> b1_1;\n"));
  EXPECT_TRUE(Contains(dot, "  b1_1 -> b1_4 [dir=none, color=gray70];\n"));
  EXPECT_TRUE(Contains(dot, "  b1_3 -> b1_6 [color=gray70];\n"));
  EXPECT_TRUE(Contains(dot, "  b1_7 -> b1_2 [color=gray70];\n"));
  // Each warp once: two-way pairs are not drawn from both ends.
  EXPECT_EQ(occurrences(dot, " -> b1_"), 6u);
  EXPECT_TRUE(dot.starts_with("digraph bubbles {\n"));
  EXPECT_TRUE(dot.ends_with("}\n"));
}

TEST_F(DotGraphTest, InOneWayEntryModeOnlyTwoWayWarpsFromOutsideMakeEntrances) {
  // 2 is entered from 7 by a one-way warp alone: in this mode it may be
  // interior. Sector 1 is the seed, whatever its warps.
  const std::string dot = formatDot({{1, 2, {1, 2, 3}, {}}}, map_, true);
  EXPECT_TRUE(Contains(dot, "    b1_2 [label=\"2\"];\n"));
  EXPECT_TRUE(Contains(dot, "    b1_1 [label=\"1\", shape=doublecircle"));
  EXPECT_TRUE(Contains(dot, "  b1_7 -> b1_2 [color=gray70];\n"));
}

TEST_F(DotGraphTest, BubblesSharingSectorsEachGetTheirOwnNodes) {
  const std::string dot = formatDot({{1, 1, {1, 2, 3}, {}}, {2, 2, {2, 3, 1}, {}}}, map_, false);
  EXPECT_TRUE(Contains(dot,
                       "subgraph cluster_2 {\n"
                       "    sortv=2; label=\"bubble 2: 2 interior sectors, 1 entrance (seed 2)\";\n"
                       "    b2_2 [label=\"2\", shape=doublecircle"));
  EXPECT_TRUE(Contains(dot, "  b2_2 -> b2_3 [dir=none];\n"));
  EXPECT_EQ(occurrences(dot, " -> b"), 12u);
}

TEST_F(DotGraphTest, AKeyAndAGridOfAboutTheSquareRootOfTheBubbles) {
  const std::string one = formatDot({{1, 1, {1, 2, 3}, {}}}, map_, false);
  EXPECT_TRUE(Contains(one, "bgcolor=white"));
  EXPECT_TRUE(Contains(one, "width=0.55, fixedsize=true"));
  EXPECT_TRUE(Contains(one, "packmode=\"array_tu2\""));
  EXPECT_TRUE(Contains(one, "subgraph cluster_legend {"));
  for (const char* entry :
       {"label=\"entrance\", shape=doublecircle", "label=\"interior\"",
        "label=\"outside\", style=dashed", "a line is a two-way warp", "an arrow a one-way warp",
        "key_entrance -> key_interior [dir=none]", "key_interior -> key_outside;"}) {
    EXPECT_TRUE(Contains(one, entry));
  }
  // The key and eleven bubbles: four columns.
  std::vector<FoundBubble> eleven;
  for (size_t n = 1; n <= 11; ++n) eleven.push_back({n, 1, {1, 2, 3}, {}});
  EXPECT_TRUE(Contains(formatDot(eleven, map_, false), "packmode=\"array_tu4\""));
}

TEST_F(DotGraphTest, ANoteHeadsThePicture) {
  const std::string dot = formatDot({{1, 1, {1, 2, 3}, {}}}, map_, false, "the search stopped");
  EXPECT_TRUE(Contains(dot, "\n  label=\"the search stopped\"; labelloc=t; fontsize=14;\n"));
  EXPECT_FALSE(Contains(formatDot({{1, 1, {1, 2, 3}, {}}}, map_, false), "labelloc"));
}

TEST_F(DotGraphTest, NoBubblesIsAnEmptyGraph) {
  EXPECT_EQ(occurrences(formatDot({}, map_, false), "subgraph"), 0u);
}

}  // namespace
}  // namespace bubblefinder::tools
