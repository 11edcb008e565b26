/*
 * Compares the text made on several threads with the same items written one after another, then
 * ends the work early in two ways: by a sink that refuses and by an item that throws.
 */
#include "formats/ordered_text.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace bubblefinder::tools {
namespace {

// Items of different lengths, so that runs take the threads different times.
void writeNumbered(size_t item, std::string& out) {
  out += std::to_string(item);
  // From 0 to 300 dots: item 9 gets 9 % 7 * 50 = 100.
  out.append(item % 7 * 50, '.');
  out += '\n';
}

std::string madeInOrder(size_t count) {
  std::string text;
  for (size_t item = 0; item < count; ++item) writeNumbered(item, text);
  return text;
}

TEST(OrderedTextTest, EveryThreadCountGivesTheItemsInOrder) {
  // No run at all, one item, one full run, a second run of a single item, and ten runs of which
  // the last holds 392 items.
  for (const size_t count : {size_t{0}, size_t{1}, kItemsPerRun, kItemsPerRun + 1, size_t{5000}}) {
    for (const unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(testing::Message() << count << " items, " << threads << " threads");
      std::string text;
      EXPECT_TRUE(writeItemsInOrder(count, threads, writeNumbered, appendingTo(text)));
      EXPECT_EQ(text, madeInOrder(count));
    }
  }
}

// A sink that refuses a piece ends the text: nothing after it is given.
TEST(OrderedTextTest, ARefusedPieceEndsTheText) {
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    size_t pieces = 0;
    std::string text;
    const bool written =
        writeItemsInOrder(5000, threads, writeNumbered, [&](std::string_view piece) {
          // The count needs no lock of its own, as the sink is called by one thread at a time. Two
          // runs, 1024 items, are taken before the refusal.
          if (++pieces == 3) return false;
          text += piece;
          return true;
        });
    EXPECT_FALSE(written);
    EXPECT_EQ(pieces, 3u);
    EXPECT_EQ(text, madeInOrder(2 * kItemsPerRun));
  }
}

TEST(OrderedTextTest, AnItemThatThrowsEndsTheWorkWithItsException) {
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    std::string text;
    const auto failing = [](size_t item, std::string& out) {
      if (item == 3000) throw std::bad_alloc();
      writeNumbered(item, out);
    };
    EXPECT_THROW(writeItemsInOrder(5000, threads, failing, appendingTo(text)), std::bad_alloc);
    // Item 3000 is in the run that starts at 2560, so at most the five runs before it are written.
    // Other threads may stop sooner, hence a bound and not an exact text.
    EXPECT_LE(text.size(), madeInOrder(3000).size());
  }
}

}  // namespace
}  // namespace bubblefinder::tools
